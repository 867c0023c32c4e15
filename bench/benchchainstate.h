#ifndef SOLVENAR_BENCH_BENCHCHAINSTATE_H
#define SOLVENAR_BENCH_BENCHCHAINSTATE_H

// The chain state of a benchmark program: one is installed before the benchmarks run and lasts
// until the program ends; a benchmark that needs an empty one builds a fresh one in its place.

#include "chain/chainstate.h"
#include "db/dbenv.h"

#include <boost/filesystem.hpp>

#include <memory>
#include <vector>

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

// A fresh chain state, the databases closed and the data directory emptied (the debug log too).
inline void StartInAnEmptyDataDirectory(const boost::filesystem::path& dir)
{
    StartFreshChainState();
    bitdb.CloseEnvironment();
    bitdb.mapFileRefCount.clear();
    bitdb.mapOpenDb.clear();
    std::vector<boost::filesystem::path> vRemove;
    for (boost::filesystem::directory_iterator it(dir), end; it != end; ++it)
        vRemove.push_back(it->path());
    for (const boost::filesystem::path& p : vRemove)
        boost::filesystem::remove_all(p);
}

} // namespace bench

#endif // SOLVENAR_BENCH_BENCHCHAINSTATE_H
