#ifndef SOLVENAR_CHAIN_BESTCHAIN_H
#define SOLVENAR_CHAIN_BESTCHAIN_H

// The best chain: the branch of the block index whose tip has the most work. These operations add
// a stored block to the index and move the tip: onto the genesis block, one block forward, or
// across a fork by a reorganisation inside one database transaction. All are called with cs_main
// held; none takes it.

#include "chain/chainstate.h"
#include "util/uint256.h"

#include <cstdint>
#include <string>

class CBlock;
class CBlockIndexEntry;
class CTxDB;

// Indexes a block just written to block file nFile at nBlockPos, stores its record, and makes it
// the tip when its chain has more work than the tip's. False when the block is indexed already,
// when its record cannot be stored, or when it was to become the tip and could not. With
// fBlockChecked the caller has run CheckBlock on this very block, and connecting it onto the tip
// does not run it again.
bool AddToBlockIndex(const CBlock& block, uint32_t nFile, uint32_t nBlockPos, bool fBlockChecked = false) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);
// The same with the block's hash, block.GetHash(), already known.
bool AddToBlockIndex(const CBlock& block, const uint256& hash, uint32_t nFile, uint32_t nBlockPos,
                     bool fBlockChecked = false) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

// Makes pindexNew (the entry of the block) the tip and publishes it. When a reorganisation
// succeeds but a block above its switch point then fails to connect, the last block connected
// becomes the tip and the result is still true.
bool SetBestChain(const CBlock& block, CTxDB& txdb, CBlockIndexEntry* pindexNew) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

// Connects the block, whose parent is the last block connected, in the transaction that the
// caller began, and commits. On failure the transaction is aborted and the chain recorded invalid.
bool SetBestChainInner(const CBlock& block, CTxDB& txdb, CBlockIndexEntry* pindexNew) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

// Switches the best chain to end at pindexNew, inside the transaction that the caller began: it
// commits it on success and leaves it open (for the caller to abort) on failure. The tip globals
// are left to the caller.
bool Reorganize(CTxDB& txdb, CBlockIndexEntry* pindexNew) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

// Records that the chain ending at pindexNew failed to connect.
void InvalidChainFound(CBlockIndexEntry* pindexNew) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

// The -blocknotify command for a new tip: every "%s" replaced by the block hash in hex; nothing
// else of the text is interpreted.
std::string FormatBlockNotifyCommand(const std::string& strCommand, const uint256& hashBlock);

#endif // SOLVENAR_CHAIN_BESTCHAIN_H
