#!/usr/bin/env bash
# Runs the whole suite again and again while every core is also kept busy, to catch the tests that
# fail only on a loaded machine (a test must wait for its condition, never for a fixed time).
#   scripts/stress-tests.sh [rounds]    (default 20 rounds)
# Builds in build/ (or $BUILD_DIR) first, then runs CTest's whole run each round, on loopback only
# (scripts/loopback-only.sh), with STRESS_LOAD busy processes beside it (default: one a core) that
# end with the script. STRESS_CTEST_ARGS adds arguments to ctest (e.g. "-E ^Functional\."). Each
# round's output goes to <build>/stress/round-N.log; the end lists every test that failed, with
# its rounds. Exits 0 when no round failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
rounds=${1:-20}
[[ "$rounds" =~ ^[0-9]+$ && "$rounds" -gt 0 ]] || { echo "usage: $0 [rounds]" >&2; exit 2; }
load=${STRESS_LOAD:-$(nproc)}
read -r -a ctest_extra <<< "${STRESS_CTEST_ARGS:-}"

BUILD_DIR=$build bash "$root/scripts/build.sh"
mkdir -p "$build/stress"

busy=()
stop_load() {
  local pid
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
  busy=()
}
trap stop_load EXIT
trap 'exit 130' INT TERM
for ((i = 0; i < load; i++)); do
  bash -c 'while :; do :; done' &
  busy+=($!)
done
echo "$load busy processes beside the suite; $rounds rounds"

declare -A failures=()
failed_rounds=0
for ((round = 1; round <= rounds; round++)); do
  log=$build/stress/round-$round.log
  start=$SECONDS
  if (cd "$build" && "$root/scripts/loopback-only.sh" ctest --output-on-failure -j"$(nproc)" "${ctest_extra[@]}") \
      > "$log" 2>&1; then
    echo "round $round: passed ($((SECONDS - start)) s)"
  else
    failed_rounds=$((failed_rounds + 1))
    names=$(sed -n '/The following tests FAILED:/,$p' "$log" | sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) .*/\1/p')
    echo "round $round: FAILED ($((SECONDS - start)) s): $(echo $names)"
    for name in $names; do failures[$name]+=" $round"; done
  fi
done

stop_load
if [[ $failed_rounds -eq 0 ]]; then
  echo "all $rounds rounds passed"
  exit 0
fi
echo "$failed_rounds of $rounds rounds failed; tests that failed (rounds):"
for name in "${!failures[@]}"; do echo "  $name:${failures[$name]}"; done | sort
exit 1
