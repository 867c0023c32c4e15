#include "init/netstateowner.h"

#include "net/netstate.h"
#include "net/sockethandler.h"

namespace {

// The state CreateNodeNetState made; installed from then until DestroyNodeNetState. Not freed at
// the end of the process: a thread that outlived the shutdown may still read it, and the exit
// cleanup of the sockets walks its peers after the static destructors have run.
CNetState* pstateOwned = nullptr;

} // namespace

void CreateNodeNetState()
{
    if (HasNetState()) return;
    pstateOwned = new CNetState();
    InstallNetState(pstateOwned);
}

void DestroyNodeNetState()
{
    if (pstateOwned == nullptr) return;
    ReleaseNetworkAfterThreads();
    CNetState* pinstalled = InstallNetState(nullptr);
    // Someone else's state installed over this one stays where it is.
    if (pinstalled != pstateOwned) InstallNetState(pinstalled);
    delete pstateOwned;
    pstateOwned = nullptr;
}
