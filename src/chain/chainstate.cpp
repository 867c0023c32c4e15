#include "chain/chainstate.h"

#include "chain/status.h"
#include "util/check.h"

namespace chainstate_detail {
CChainState* pstateInstalled = nullptr;
} // namespace chainstate_detail

using chainstate_detail::pstateInstalled;

CChainState::CChainState() : bnTipWork(), bnBestInvalidWork(0), cPeerHeightFilter(5, 0) {}

// The index frees its entries itself.
CChainState::~CChainState() = default;

void CChainState::ClearBlockIndex()
{
    mapBlockIndex.Clear();
}

void ChainStateMissing()
{
    AlwaysAssertFailed("a chain state is installed", __FILE__, __LINE__);
}

bool HasChainState()
{
    return pstateInstalled != nullptr;
}

CChainState* InstallChainState(CChainState* pstate)
{
    CChainState* pprevious = pstateInstalled;
    pstateInstalled = pstate;
    // Another state has another tip: what was cached from the old one no longer holds.
    NoteTipOrInvalidWorkChanged();
    return pprevious;
}
