#include "init/chainstateowner.h"

#include "chain/chainstate.h"

#include <memory>

namespace {

// Destroyed as the process ends, which frees the index entries.
struct CNodeChainStateOwner
{
    std::unique_ptr<CChainState> pstate;

    ~CNodeChainStateOwner()
    {
        if (!pstate) return;
        InstallChainState(nullptr);
        pstate.reset();
    }
} nodeChainState;

} // namespace

void CreateNodeChainState()
{
    if (nodeChainState.pstate) return;
    nodeChainState.pstate = std::make_unique<CChainState>();
    InstallChainState(nodeChainState.pstate.get());
}
