#!/usr/bin/env bash
# Installs what is missing of the Debian 12 packages that building and testing Solvenar needs.
# (clang and its runtime libraries build the libFuzzer targets: scripts/fuzz.sh; qt6-l10n-tools
# holds lrelease and lupdate, which compile and refresh the translations of src/qt/locale;
# fonts-comic-neue is the window's font where its first choice is not installed.)
# Quiet and quick when everything is there; runs apt-get update only when something is missing.
set -euo pipefail

packages=(
  cmake g++ ninja-build ccache pkg-config
  libssl-dev libdb++-dev
  libboost-dev libboost-thread-dev libboost-filesystem-dev libboost-program-options-dev
  libboost-iostreams-dev
  libminiupnpc-dev libqrencode-dev rapidjson-dev
  qt6-base-dev qt6-tools-dev qt6-l10n-tools xvfb xauth libx11-dev fonts-comic-neue
  libgtest-dev libgmock-dev libbenchmark-dev python3
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  SUDO=sudo
else
  SUDO=
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
