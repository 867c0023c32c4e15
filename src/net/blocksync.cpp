#include "net/blocksync.h"

#include "chain/blockindex.h"
#include "net/peernode.h"
#include "util/log.h"
#include "util/sync.h"
#include "util/time.h"

namespace {

// The peer the download waits on, by its id (0: none asked yet), when it was asked or last
// delivered a block, and the height its "version" showed. Guarded by cs_main.
uint64_t nDownloadPeerId = 0;
int64_t nLastDownloadProgress = 0;
int nDownloadTargetHeight = -1;
// Hands out the order in which peers were asked. Guarded by cs_main.
uint64_t nLastAskOrder = 0;

} // namespace

void AskPeerForBlocks(CPeerNode* pnode)
{
    pnode->SendGetBlocks(ChainState().pindexTip, uint256());
    pnode->nBlocksAskedOrder = ++nLastAskOrder;
    nDownloadPeerId = pnode->nPeerId;
    nLastDownloadProgress = GetUnixTime();
    nDownloadTargetHeight = pnode->nStartingHeight;
}

bool BlockDownloadIsDelivering()
{
    if (nDownloadPeerId == 0 || ChainState().nBestHeight >= nDownloadTargetHeight) return false;
    const int64_t nSilence = GetUnixTime() - nLastDownloadProgress;
    // A clock set back counts as silence from now on.
    if (nSilence < 0) nLastDownloadProgress = GetUnixTime();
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
    if (pnode->nPeerId == nDownloadPeerId || !PeerShowsMoreBlocks(pnode) || BlockDownloadIsDelivering())
        return false;
    {
        // Only the peer asked longest ago (or never) among those to ask, the first listed of them.
        LOCK(cs_vNodes);
        bool fListedBefore = true;
        for (const CPeerNode* pother : vNodes) {
            if (pother == pnode) {
                fListedBefore = false;
                continue;
            }
            if (pother->nPeerId == nDownloadPeerId || !PeerShowsMoreBlocks(pother)) continue;
            if (pother->nBlocksAskedOrder < pnode->nBlocksAskedOrder ||
                (fListedBefore && pother->nBlocksAskedOrder == pnode->nBlocksAskedOrder))
                return false;
        }
    }
    if (nDownloadPeerId != 0 && ChainState().nBestHeight < nDownloadTargetHeight)
        WriteDebugLog("no block from the peer asked for blocks in %d seconds, asking %s\n",
                      static_cast<int>(GetUnixTime() - nLastDownloadProgress), pnode->strAddrText.c_str());
    AskPeerForBlocks(pnode);
    return true;
}

void NoteBlockDelivered(const CPeerNode* pnode)
{
    if (pnode->nPeerId == nDownloadPeerId) nLastDownloadProgress = GetUnixTime();
}

void ResetBlockDownloadState()
{
    nDownloadPeerId = 0;
    nLastDownloadProgress = 0;
    nDownloadTargetHeight = -1;
    nLastAskOrder = 0;
}
