#ifndef SOLVENAR_BENCH_BENCHCHAINSTATE_H
#define SOLVENAR_BENCH_BENCHCHAINSTATE_H

// The chain state of a benchmark program: one is installed before the benchmarks run and lasts
// until the program ends; a benchmark that needs an empty one builds a fresh one in its place.

#include "chain/chainstate.h"

#include <memory>

namespace bench {

inline std::unique_ptr<CChainState>& ChainStateHolder()
{
    static std::unique_ptr<CChainState> pstate;
    return pstate;
}

// Replaces the installed state with a freshly built one.
inline void StartFreshChainState()
{
    InstallChainState(nullptr);
    ChainStateHolder() = std::make_unique<CChainState>();
    InstallChainState(ChainStateHolder().get());
}

inline const bool fChainStateInstalled = (StartFreshChainState(), true);

} // namespace bench

#endif // SOLVENAR_BENCH_BENCHCHAINSTATE_H
