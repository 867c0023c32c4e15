#!/usr/bin/env bash
# Kills a node with SIGKILL at random moments of a block import and of a stream of wallet sends,
# restarts it each time and checks that its chain is a prefix of the fixture chain and that no
# transaction whose send had returned is lost. 100 rounds unless given another count:
#   scripts/crash-recovery.sh [rounds]
# CRASH_RECOVERY_SEED=<n> repeats the random moments of an earlier run (each run prints its seed).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
rounds=${1:-100}
if [[ ! "$rounds" =~ ^[0-9]+$ ]] || (( rounds < 2 )); then
  echo "usage: $0 [rounds (at least 2)]" >&2
  exit 2
fi
BUILD_DIR=$build bash "$root/scripts/build.sh"
export SOLVENARD=$build/src/init/solvenard
export CRASH_RECOVERY_ROUNDS=$rounds
exec python3 "$root/tests/functional/crash_recovery_test.py"
