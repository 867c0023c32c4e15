// Which peer the block download waits on. A peer is asked for blocks ("getblocks" from the tip)
// when its "version" shows more blocks than this node has and no other peer is delivering: the
// peer asked last delivers while a block came from it (or it was asked) less than
// BLOCK_DOWNLOAD_STALL_SECONDS ago and this node is still below the height it showed. Once it
// stalls, the next peer that shows more blocks is asked, the one asked longest ago (or never)
// first. Everything here runs with cs_main held, which guards the state (kept in the network state,
// net/netstate.h).
#ifndef SOLVENAR_NET_BLOCKSYNC_H
#define SOLVENAR_NET_BLOCKSYNC_H

#include "chain/chainstate.h"

#include <cstdint>

class CPeerNode;

// Seconds the peer asked for blocks may go without delivering one before another is asked.
inline constexpr int64_t BLOCK_DOWNLOAD_STALL_SECONDS = 20;

// Asks the peer for the blocks after the tip and makes it the peer the download waits on.
void AskPeerForBlocks(CPeerNode* pnode) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

// Whether the peer asked last still delivers (see above).
bool BlockDownloadIsDelivering() EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

// Whether the peer is one to ask for blocks: a full node past its handshake, not one-shot, not of
// version 60000 or 60001, not being dropped, whose "version" showed more blocks than the tip has.
bool PeerShowsMoreBlocks(const CPeerNode* pnode) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

// Called on each sending pass over the peer: asks it when the download stalls and it is the
// next in turn. True when it asked.
bool AskPeerForBlocksIfStalled(CPeerNode* pnode) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

// A block from the peer was accepted (or kept as an orphan).
void NoteBlockDelivered(const CPeerNode* pnode) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

#endif // SOLVENAR_NET_BLOCKSYNC_H
