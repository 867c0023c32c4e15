#ifndef SOLVENAR_CHAIN_PROCESSBLOCK_H
#define SOLVENAR_CHAIN_PROCESSBLOCK_H

// The way into the chain for every block, whether it came from a peer, the miner, the mining
// commands or an import: duplicates are dropped, the block is checked, parked as an orphan while
// its parent is unknown, or accepted, stored and indexed; the orphans waiting for it follow. The
// caller holds cs_main.

#include "chain/chainstate.h"
#include "util/uint256.h"

class CBlock;
class CPeerNode;

// True when the block was accepted or stored as an orphan. pfrom is the sending peer, null for a
// block that came from elsewhere; it is asked for missing blocks and charged for blocks that claim
// too little work since the last checkpoint (through the installed CPeerHooks). Other refusals
// leave their points in the block's nPenalty.
bool ProcessBlock(CPeerNode* pfrom, const CBlock* pblock) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);
// The same for a caller that has the block's hash already: hash is pblock->GetHash().
bool ProcessBlock(CPeerNode* pfrom, const CBlock* pblock, const uint256& hash) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

// The checks that need the parent (target, time, finality, checkpoints, disk space), then the
// block is written to a block file and indexed, which may move the tip; a new tip is announced to
// the peers. The block has passed CheckBlock (ProcessBlock's, for an orphan before it was kept).
bool AcceptBlock(const CBlock& block) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);
// The same with the block's hash, block.GetHash(), already known.
bool AcceptBlock(const CBlock& block, const uint256& hash) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

#endif // SOLVENAR_CHAIN_PROCESSBLOCK_H
