#!/usr/bin/env bash
# Installs what is missing of the Debian 12 packages that building and testing Solvenar needs.
# (clang and its runtime libraries build the libFuzzer targets: scripts/fuzz.sh; qt6-l10n-tools
# holds lrelease and lupdate, which compile and refresh the translations of src/qt/locale; iproute2
# brings up the loopback of the tests' own network namespace; locales makes de_DE.UTF-8, the
# comma-decimal locale the GUI tests run under once.)
# Quiet and quick when everything is there; runs apt-get update only when something is missing.
set -euo pipefail

packages=(
  cmake g++ ninja-build ccache pkg-config
  libssl-dev libdb++-dev
  libboost-dev libboost-thread-dev libboost-filesystem-dev libboost-program-options-dev
  libboost-iostreams-dev
  libminiupnpc-dev libqrencode-dev rapidjson-dev
  qt6-base-dev qt6-tools-dev qt6-l10n-tools xvfb xauth libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev python3
  clang libclang-rt-14-dev
  iproute2 locales
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if [[ $(id -u) -ne 0 ]]; then
  SUDO=sudo
else
  SUDO=
fi
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The German locale, generated once.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "Generating the de_DE.UTF-8 locale"
  $SUDO sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -qx 'de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
