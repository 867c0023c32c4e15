#ifndef SOLVENAR_BENCH_BENCHNETSTATE_H
#define SOLVENAR_BENCH_BENCHNETSTATE_H

// The network state of a benchmark program: one is installed before the benchmarks run and lasts
// until the program ends; a benchmark that needs an empty one builds a fresh one in its place.

#include "net/netstate.h"

#include <memory>

namespace bench {

inline std::unique_ptr<CNetState>& NetStateHolder()
{
    static std::unique_ptr<CNetState> pstate;
    return pstate;
}

// Replaces the installed state with a freshly built one (the peers the old one listed are the
// benchmark's to free).
inline void StartFreshNetState()
{
    InstallNetState(nullptr);
    NetStateHolder() = std::make_unique<CNetState>();
    InstallNetState(NetStateHolder().get());
}

inline const bool fNetStateInstalled = (StartFreshNetState(), true);

} // namespace bench

#endif // SOLVENAR_BENCH_BENCHNETSTATE_H
