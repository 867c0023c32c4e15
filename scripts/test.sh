#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Exits with ctest's code.
#   --sanitize  builds in build-sanitize/ (or $BUILD_DIR) with AddressSanitizer and
#               UndefinedBehaviorSanitizer and runs the tests there.
#   --unit      runs the unit tests only, without the process tests of tests/functional.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sanitize=0
ctest_args=()
for arg in "$@"; do
  case "$arg" in
    --sanitize) sanitize=1 ;;
    --unit) ctest_args+=(--exclude-regex '^Functional\.') ;;
    *) echo "usage: $0 [--sanitize] [--unit]" >&2; exit 2 ;;
  esac
done
if [[ $sanitize -eq 1 ]]; then
  build=${BUILD_DIR:-$root/build-sanitize}
  export CMAKE_EXTRA_ARGS="-DSOLVENAR_SANITIZE=ON -DSOLVENAR_BUILD_BENCH=OFF"
  # Leaks are reported too (but for the system libraries in the suppressions file); a failed check
  # or undefined behaviour stops the test at once. No strict string checks: they take a bounded
  # strndup of the keyboard library under the X display tests for an overflow.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan-suppressions.txt}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
else
  build=${BUILD_DIR:-$root/build}
fi
bash "$root/scripts/setup-deps.sh"
BUILD_DIR=$build bash "$root/scripts/build.sh"
cd "$build"
set +e
ctest --output-on-failure -j"$(nproc)" "${ctest_args[@]}"
exit $?
