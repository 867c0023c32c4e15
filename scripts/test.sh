#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Exits 0 when all passed.
#   --sanitize  builds in build-sanitize/ (or $BUILD_DIR) with AddressSanitizer and
#               UndefinedBehaviorSanitizer and runs the tests there.
#   --unit      runs the unit tests only, without the process tests of tests/functional.
# The tests run where they can reach nothing but loopback (scripts/loopback-only.sh): CTest's run,
# one test a process; then (but with --sanitize) each test program once more as a whole in a
# shuffled order (scripts/run-programs-whole.py), beside the GUI tests and the window's process
# tests again under a comma-decimal locale (de_DE.UTF-8), and (but with --sanitize) beside those
# runs clang's thread-safety analysis over src/qt, tests and bench (scripts/thread-safety-check.py).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sanitize=0
unit=0
ctest_args=()
for arg in "$@"; do
  case "$arg" in
    --sanitize) sanitize=1 ;;
    --unit) unit=1; ctest_args+=(--exclude-regex '^Functional\.') ;;
    *) echo "usage: $0 [--sanitize] [--unit]" >&2; exit 2 ;;
  esac
done
if [[ $sanitize -eq 1 ]]; then
  build=${BUILD_DIR:-$root/build-sanitize}
  export CMAKE_EXTRA_ARGS="-DSOLVENAR_SANITIZE=ON -DSOLVENAR_BUILD_BENCH=OFF"
  # Leaks are reported too (but for the system libraries in the suppressions file, whose use is
  # not reported: the process tests read the programs' own stderr); a failed check or undefined
  # behaviour stops the test at once. No strict string checks: they take a bounded strndup of the
  # keyboard library under the X display tests for an overflow.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
else
  build=${BUILD_DIR:-$root/build}
fi

if [[ -z "${SOLVENAR_TESTS_ON_LOOPBACK:-}" ]]; then
  bash "$root/scripts/setup-deps.sh"
  BUILD_DIR=$build bash "$root/scripts/build.sh"
  # The rest of this script again, on loopback only.
  SOLVENAR_TESTS_ON_LOOPBACK=1 BUILD_DIR=$build exec "$root/scripts/loopback-only.sh" bash "$0" "$@"
fi

cd "$build"
set +e
status=0
# Each phase ends with one line of its duration, for the time the whole run takes.
phase_start=$SECONDS
phase_done() { echo "test.sh: $1 took $((SECONDS - phase_start)) s"; phase_start=$SECONDS; }
ctest --output-on-failure -j"$(nproc)" "${ctest_args[@]}" || status=1
phase_done "CTest's run"
if [[ $sanitize -eq 0 ]]; then
  # The whole runs (a few long programs, a processor each) go beside the GUI run under de_DE.UTF-8
  # (many short tests), which fills the processors they leave; their lines follow that run's.
  python3 "$root/scripts/run-programs-whole.py" "$build" > whole-runs.txt 2>&1 &
  whole_pid=$!
  # So does, at a lower priority, the thread-safety analysis of what the clang build of
  # scripts/fuzz.sh leaves out (the window, the tests, the benchmarks): a syntax-only pass with this
  # build's flags, in which a lock duty broken fails the run.
  nice -n 10 python3 "$root/scripts/thread-safety-check.py" "$build" > thread-safety-check.txt 2>&1 &
  tsa_pid=$!
  if [[ -x tests/qt/test_qt ]]; then
    echo "The GUI tests under LANG=de_DE.UTF-8:"
    suites=$(QT_QPA_PLATFORM=offscreen tests/qt/test_qt --gtest_list_tests | sed -n 's/^\([A-Za-z0-9_]*\)\.$/\1/p' | paste -sd'|')
    regex="^(${suites})\\."
    [[ $unit -eq 0 ]] && regex="${regex}|^Functional\\.gui_entry_test$"
    LANG=de_DE.UTF-8 LC_ALL='' LC_NUMERIC='' ctest --output-on-failure -j"$(nproc)" -R "$regex" || status=1
    phase_done "the de_DE.UTF-8 run"
  fi
  wait "$whole_pid" || status=1
  echo "Each test program run whole, in a shuffled order:"
  cat whole-runs.txt
  phase_done "the rest of the whole shuffled runs"
  wait "$tsa_pid" || status=1
  echo "The thread-safety analysis of src/qt, tests and bench:"
  cat thread-safety-check.txt
  phase_done "the rest of the thread-safety check"
fi
exit $status
