/*
 * Keeps one peer at a time as the source of missing blocks and moves on when it goes quiet.
 * AskPeerForBlocks records the peer, the time and the target height in the network state,
 * NoteBlockDelivered renews the time, and AskPeerForBlocksIfStalled lets another peer take over
 * once BlockDownloadIsDelivering returns false.
 */
#include "net/blocksync.h"

#include "chain/blockindex.h"
#include "net/netstate.h"
#include "net/peernode.h"
#include "util/log.h"
#include "util/sync.h"
#include "util/time.h"

void AskPeerForBlocks(CPeerNode* pnode)
{
    pnode->SendGetBlocks(ChainState().pindexTip, uint256());
    pnode->nBlocksAskedOrder = ++NetState().nLastAskOrder;
    NetState().nDownloadPeerId = pnode->nPeerId;
    NetState().nLastDownloadProgress = GetUnixTime();
    NetState().nDownloadTargetHeight = pnode->nStartingHeight;
}

bool BlockDownloadIsDelivering()
{
    // With no source, or its target height reached, the answer is false at once, so a peer showing
    // more blocks need not wait out the stall time.
    if (NetState().nDownloadPeerId == 0 || ChainState().nBestHeight >= NetState().nDownloadTargetHeight) return false;
    const int64_t nSilence = GetUnixTime() - NetState().nLastDownloadProgress;
    // A clock set back counts as silence from now on.
    if (nSilence < 0) NetState().nLastDownloadProgress = GetUnixTime();
    return nSilence < BLOCK_DOWNLOAD_STALL_SECONDS;
}

bool PeerShowsMoreBlocks(const CPeerNode* pnode)
{
    const int nVersion = pnode->nVersion;
    return pnode->fVersionDone && !pnode->fDisconnectRequested && !pnode->fLightClient && !pnode->fOneShot &&
           nVersion != 60000 && nVersion != 60001 && pnode->nStartingHeight > ChainState().nBestHeight;
}

bool AskPeerForBlocksIfStalled(CPeerNode* pnode)
{
    if (pnode->nPeerId == NetState().nDownloadPeerId || !PeerShowsMoreBlocks(pnode) || BlockDownloadIsDelivering())
        return false;
    {
        // Only the peer asked longest ago (or never) among those to ask, the first listed of them.
        LOCK(NetState().cs_vNodes);
        bool fListedBefore = true;
        for (const CPeerNode* pother : NetState().vNodes) {
            if (pother == pnode) {
                fListedBefore = false;
                continue;
            }
            if (pother->nPeerId == NetState().nDownloadPeerId || !PeerShowsMoreBlocks(pother)) continue;
            // With orders 5, 3, 3 in list order, only the second peer passes: the first sees a
            // smaller order, the third an equal one listed before it.
            if (pother->nBlocksAskedOrder < pnode->nBlocksAskedOrder ||
                (fListedBefore && pother->nBlocksAskedOrder == pnode->nBlocksAskedOrder))
                return false;
        }
    }
    // Logged only when an unfinished download changes hands; a first request or a reached target
    // is no stall.
    if (NetState().nDownloadPeerId != 0 && ChainState().nBestHeight < NetState().nDownloadTargetHeight)
        WriteDebugLog("no block from the peer asked for blocks in %d seconds, asking %s\n",
                      static_cast<int>(GetUnixTime() - NetState().nLastDownloadProgress), pnode->strAddrText.c_str());
    AskPeerForBlocks(pnode);
    return true;
}

void NoteBlockDelivered(const CPeerNode* pnode)
{
    if (pnode->nPeerId == NetState().nDownloadPeerId) NetState().nLastDownloadProgress = GetUnixTime();
}
