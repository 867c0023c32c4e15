#!/usr/bin/env bash
# Installs what is missing of the Debian 12 packages that building and testing Solvenar needs.
# (clang and its runtime libraries build the libFuzzer targets: scripts/fuzz.sh; qt6-l10n-tools
# holds lrelease and lupdate, which compile and refresh the translations of src/qt/locale;
# qt6-translations-l10n holds the toolkit's own catalogues (qtbase_de.qm ...), which translate its
# standard buttons and dialogs (Yes, Cancel, Show Details...) in the window's language; locales
# gives the comma-decimal de_DE.UTF-8 locale under which the tests check that numbers and amounts
# convert the same in every locale; iproute2 brings up the loopback of the tests' own network
# namespace: scripts/loopback-only.sh; fonts-comic-neue is the window's font where its first choice
# is not installed; fonts-dejavu-core holds DejaVu Sans Mono, the first family of amounts and of the
# help box's option table.)
# Quiet and quick when everything is there; runs apt-get update only when something is missing.
set -euo pipefail

packages=(
  cmake g++ ninja-build ccache pkg-config
  libssl-dev libdb++-dev
  libboost-dev libboost-thread-dev libboost-filesystem-dev libboost-program-options-dev
  libboost-iostreams-dev
  libminiupnpc-dev libqrencode-dev rapidjson-dev
  qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n xvfb xauth libx11-dev fonts-comic-neue fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev python3
  clang libclang-rt-14-dev
  locales iproute2
)

# Generates the test locale when it is missing (after the packages, which bring localedef).
ensure_test_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  local sudo=
  [[ $(id -u) -ne 0 ]] && sudo=sudo
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 >/dev/null 2>&1 || true
}

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if [[ ${#missing[@]} -eq 0 ]]; then
  ensure_test_locale
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  SUDO=sudo
else
  SUDO=
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
ensure_test_locale
