#include "init/chainstateowner.h"

#include "chain/chainstate.h"

namespace {

// The state CreateNodeChainState made; installed from then until DestroyNodeChainState. Not freed
// at the end of the process: a thread that outlived the shutdown may still ask about the chain.
CChainState* pstateOwned = nullptr;

} // namespace

void CreateNodeChainState()
{
    if (pstateOwned) return;
    pstateOwned = new CChainState();
    InstallChainState(pstateOwned);
}

void DestroyNodeChainState()
{
    if (pstateOwned == nullptr) return;
    CChainState* pinstalled = InstallChainState(nullptr);
    // Someone else's state installed over this one stays where it is.
    if (pinstalled != pstateOwned) InstallChainState(pinstalled);
    delete pstateOwned;
    pstateOwned = nullptr;
}
