#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Exits with ctest's code.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bash "$root/scripts/setup-deps.sh"
BUILD_DIR=$build bash "$root/scripts/build.sh"
cd "$build"
set +e
ctest --output-on-failure -j"$(nproc)"
exit $?
