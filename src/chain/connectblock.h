#ifndef SOLVENAR_CHAIN_CONNECTBLOCK_H
#define SOLVENAR_CHAIN_CONNECTBLOCK_H

// Connecting a block enters its transactions into the transaction index (each gets a record of
// where it lies, each output it spends is marked as spent by it) and enforces the consensus rules
// that need the spent outputs. Disconnecting undoes exactly that.
//
// All three run inside a database transaction that the caller opened on the handle, with cs_main
// held. A false result leaves the transaction open for the caller to abort. None of them changes
// the in-memory block index; the caller repairs the links after its commit.

#include "chain/block.h"
#include "chain/chainstate.h"
#include "chain/txdb.h"
#include "script/transaction.h"

#include <cstdint>

class CBlockIndexEntry;

// Blocks stamped at or after this time have their pay-to-script-hash inputs evaluated; blocks
// stamped strictly after it may not re-create a transaction that still has unspent outputs.
inline constexpr uint32_t P2SH_SWITCH_TIME = 1349049600;

// Connects the block of the entry (already in mapBlockIndex, with its file and position set):
// runs CheckBlock again (unless fBlockChecked: the caller has just run it on this very block),
// checks the signature-operation limit, every transaction's inputs, the
// re-creation rule and the coinbase against the reward, writes the changed index records and the
// parent's record with its next hash, and offers every transaction to the registered wallets.
// Every refusal of its own is logged. A sigop violation adds 100 to block.nPenalty.
bool ConnectBlock(const CBlock& block, CTxDB& txdb, CBlockIndexEntry* pindex, bool fBlockChecked = false)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

// Disconnects the block of the entry: its transactions from the last to the first, then clears the
// parent's next hash.
bool DisconnectBlock(const CBlock& block, CTxDB& txdb, CBlockIndexEntry* pindex);

// Marks the outputs that the transaction spends as unspent again and erases its own record; false
// when a record cannot be read, written or erased.
bool DisconnectInputs(const CTransaction& tx, CTxDB& txdb);

#endif // SOLVENAR_CHAIN_CONNECTBLOCK_H
