#!/usr/bin/env bash
# Configures (once) and builds Solvenar in build/ (or $BUILD_DIR) with Ninja. With arguments it
# builds only those targets (the ones the configured build defines): run.sh builds just the programs
# it may start; without, everything (the test programs and benchmarks too).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} ${CMAKE_EXTRA_ARGS:-} >/dev/null
fi
targets=()
if [[ $# -gt 0 ]]; then
  # A build without Qt has no window program: what it does not define is left out.
  defined=$(cmake --build "$build" --target help)
  for target in "$@"; do
    grep -q "^${target}: " <<<"$defined" && targets+=("$target")
  done
  if [[ ${#targets[@]} -eq 0 ]]; then
    echo "build.sh: none of the targets $* is defined in $build" >&2
    exit 1
  fi
  targets=(--target "${targets[@]}")
fi
cmake --build "$build" "${targets[@]}" -- -j"${BUILD_JOBS:-$(nproc)}"
