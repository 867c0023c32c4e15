#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ (or $BUILD_DIR) and runs them.
# The runs reach nothing but loopback (scripts/loopback-only.sh).
#   scripts/fuzz.sh                 builds, then runs every target briefly and every saved crash
#                                   input once (CTest, FUZZ_SECONDS seconds a target, default 5)
#   scripts/fuzz.sh --build        only builds
#   scripts/fuzz.sh <name> [args]   builds, then runs build-fuzz/tests/fuzz/fuzz_<name> on a
#                                   corpus of its own in build-fuzz/corpus/<name>, seeded from
#                                   tests/fuzz/corpus/<name>, with libFuzzer's arguments
#                                   (e.g. -max_total_time=600); crashes land in the current folder
# Names: transaction block script processmessage messageframing peersfile walletload json http
# base58.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-fuzz}
bash "$root/scripts/setup-deps.sh"
# The clang build also runs the thread-safety analysis: a lock duty broken is a build error.
tsa_flags="-Wthread-safety -Werror=thread-safety"
if [[ ! -f "$build/build.ninja" ]] ||
  ! grep -qx "CMAKE_CXX_FLAGS:STRING=$tsa_flags" "$build/CMakeCache.txt"; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSOLVENAR_FUZZ=ON -DSOLVENAR_BUILD_TESTS=OFF -DSOLVENAR_BUILD_BENCH=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DFUZZ_SECONDS="${FUZZ_SECONDS:-5}" \
    -DCMAKE_CXX_FLAGS="$tsa_flags" >/dev/null
fi
cmake --build "$build" -- -j"${BUILD_JOBS:-$(nproc)}"
# Leaks of a process that ends by exiting are no concern of a single input.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
[[ "${1:-}" == "--build" ]] && exit 0
# The targets run where they can reach nothing but loopback.
if [[ $# -eq 0 ]]; then
  cd "$build"
  exec "$root/scripts/loopback-only.sh" ctest --output-on-failure -j"${FUZZ_JOBS:-$(nproc)}"
fi
name=$1
shift
corpus=$build/corpus/$name
mkdir -p "$corpus"
exec "$root/scripts/loopback-only.sh" "$build/tests/fuzz/fuzz_$name" "$@" "$corpus" "$root/tests/fuzz/corpus/$name"
