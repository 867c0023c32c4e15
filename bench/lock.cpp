// The cost of a named lock with the lock-order checker off (as the node runs) and on (as the tests
// run), alone and as the second of two held locks.
#include "util/lockorder.h"
#include "util/sync.h"

#include <benchmark/benchmark.h>

namespace {

void LockAlone(benchmark::State& state)
{
    EnableLockOrderChecking(state.range(0) != 0);
    CRecursiveMutex cs;
    for (auto _ : state) {
        LOCK(cs);
        benchmark::DoNotOptimize(&cs);
    }
    EnableLockOrderChecking(false);
}
BENCHMARK(LockAlone)->Arg(0)->Arg(1);

void LockUnderAnother(benchmark::State& state)
{
    EnableLockOrderChecking(state.range(0) != 0);
    CRecursiveMutex cs_main, cs_wallet;
    for (auto _ : state) {
        LOCK(cs_main);
        LOCK(cs_wallet);
        benchmark::DoNotOptimize(&cs_wallet);
    }
    EnableLockOrderChecking(false);
}
BENCHMARK(LockUnderAnother)->Arg(0)->Arg(1);

} // namespace
