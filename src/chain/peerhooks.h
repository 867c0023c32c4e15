#ifndef SOLVENAR_CHAIN_PEERHOOKS_H
#define SOLVENAR_CHAIN_PEERHOOKS_H

// What block processing asks of the peers. The chain does not know the network library: the
// network layer implements CPeerHooks and installs it at start-up; with none installed the
// requests go nowhere. Every member is called with cs_main held.

#include "util/uint256.h"

#include <cstdint>

// A connected peer; defined by the network layer. The chain only passes the pointer on.
class CPeerNode;
class CBlockIndexEntry;

class CPeerHooks
{
public:
    virtual ~CPeerHooks() = default;

    // Sends the peer a "getblocks" request for the chain from pindexBegin up to hashEnd (unless
    // that was the last request sent to it).
    virtual void SendGetBlocks(CPeerNode* pfrom, const CBlockIndexEntry* pindexBegin,
                               const uint256& hashEnd) = 0;

    // Adds misbehaviour points to the peer's score; the peer is banned at the threshold.
    virtual void RecordMisbehavior(CPeerNode* pfrom, int nPoints) = 0;

    // Announces the new tip hashBlock at nBestHeight: under the peer-list lock, queues a block
    // inventory entry to every peer for which PeerWantsTipAnnouncement holds (with the peer's
    // starting height), unless the peer is known to have it.
    virtual void AnnounceNewTip(const uint256& hashBlock, int32_t nBestHeight, int32_t nBlockEstimate) = 0;
};

// The installed hooks, not owned; null when none.
void SetPeerHooks(CPeerHooks* phooks);
CPeerHooks* GetPeerHooks();

// Whether a peer that announced nPeerStartingHeight (-1 when it never did) is told of a new tip at
// nBestHeight: not while the tip is 2000 or more blocks below the peer's starting height, and for a
// peer without one, only above nBlockEstimate (the last checkpoint's height). The starting height
// is the peer's own claim, so the threshold is computed in 64 bits: any value is lowered by 2000.
inline bool PeerWantsTipAnnouncement(int32_t nPeerStartingHeight, int32_t nBestHeight, int32_t nBlockEstimate)
{
    const int64_t nThreshold =
        nPeerStartingHeight != -1 ? int64_t(nPeerStartingHeight) - 2000 : int64_t(nBlockEstimate);
    return nBestHeight > nThreshold;
}

#endif // SOLVENAR_CHAIN_PEERHOOKS_H
