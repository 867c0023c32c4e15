/*
 * Builds the network state and keeps the process's one pointer to the installed state, which
 * NetState() checks on each call. The pointer is plain and does not own the state.
 */
#include "net/netstate.h"

#include "net/netpeerhooks.h"
#include "util/check.h"
#include "util/random.h"
#include "util/time.h"

#include <netdb.h>

namespace {
CNetState* pstateInstalled = nullptr;
} // namespace

CNetState::CNetState()
    : timeSamples(200, 0), resolver{getaddrinfo, freeaddrinfo}, hashAddrRelaySalt(GetRandomUint256()),
      hashTxTrickleSalt(GetRandomUint256()), peerHooks(MakeNetPeerHooks())
{
}

CNetState::~CNetState() = default;

void NetStateMissing()
{
    AlwaysAssertFailed("a network state is installed", __FILE__, __LINE__);
}

CNetState& NetState()
{
    if (pstateInstalled == nullptr) NetStateMissing();
    return *pstateInstalled;
}

bool HasNetState()
{
    return pstateInstalled != nullptr;
}

CNetState* InstallNetState(CNetState* pstate)
{
    CNetState* pprevious = pstateInstalled;
    pstateInstalled = pstate;
    // The network clock reads its offset through this pointer, so it has to move together with the
    // state; otherwise it could still point into a destroyed one.
    InstallNetworkTimeOffset(pstate ? &pstate->nTimeOffset : nullptr);
    return pprevious;
}
