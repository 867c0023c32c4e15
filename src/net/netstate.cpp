#include "net/netstate.h"

#include "util/check.h"

namespace netstate_detail {
CNetState* pstateInstalled = nullptr;
} // namespace netstate_detail

using netstate_detail::pstateInstalled;

CNetState::CNetState() : timeSamples(200, 0) {}

CNetState::~CNetState() = default;

void NetStateMissing()
{
    AlwaysAssertFailed("a network state is installed", __FILE__, __LINE__);
}

bool HasNetState()
{
    return pstateInstalled != nullptr;
}

CNetState* InstallNetState(CNetState* pstate)
{
    CNetState* pprevious = pstateInstalled;
    pstateInstalled = pstate;
    return pprevious;
}
