/*
 * Carries block processing's requests over to the peers: two hooks forward to a single peer, and
 * the third walks the peer list to announce a new tip. The network state owns the hooks object
 * while the chain holds a plain pointer to it, so the hooks have to be uninstalled before that
 * state is destroyed.
 */
#include "net/netpeerhooks.h"

#include "chain/chainstate.h"
#include "chain/peerhooks.h"
#include "net/netstate.h"
#include "net/peernode.h"
#include "util/sync.h"

namespace {

class CNetPeerHooks : public CPeerHooks
{
public:
    // With cs_main held, as every member of the hooks is called.
    void SendGetBlocks(CPeerNode* pfrom, const CBlockIndexEntry* pindexBegin, const uint256& hashEnd) override
        EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main)
    {
        if (pfrom) pfrom->SendGetBlocks(pindexBegin, hashEnd);
    }

    void RecordMisbehavior(CPeerNode* pfrom, int nPoints) override
    {
        if (pfrom) pfrom->RecordMisbehavior(nPoints);
    }

    void AnnounceNewTip(const uint256& hashBlock, int32_t nBestHeight, int32_t nBlockEstimate) override
    {
        // Held for the whole walk, so the list cannot change under the loop.
        LOCK(NetState().cs_vNodes);
        for (CPeerNode* pnode : NetState().vNodes) {
            if (PeerWantsTipAnnouncement(pnode->nStartingHeight, nBestHeight, nBlockEstimate))
                pnode->QueueInventory(CInv(INV_TYPE_BLOCK, hashBlock));
        }
    }
};

} // namespace

std::unique_ptr<CPeerHooks> MakeNetPeerHooks()
{
    return std::make_unique<CNetPeerHooks>();
}

void InstallPeerHooks()
{
    SetPeerHooks(NetState().peerHooks.get());
}

void UninstallPeerHooks()
{
    // Hooks that somebody else has installed in the meantime stay in place.
    if (GetPeerHooks() == NetState().peerHooks.get()) SetPeerHooks(nullptr);
}
