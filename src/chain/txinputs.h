#ifndef SOLVENAR_CHAIN_TXINPUTS_H
#define SOLVENAR_CHAIN_TXINPUTS_H

// The contextual checks of a transaction's inputs: every spent output must exist, be unspent, be
// spendable at this height and be unlocked by the input's script, and the transaction may not pay
// out more than it takes in. FetchInputs gathers the spent transactions, ConnectInputs checks the
// spends and records them.
//
// Three callers use them: connecting a block (fForBlock), building a block template (fForMiner)
// and admitting a transaction to the memory pool (neither flag). All of them hold cs_main.

#include "chain/blockfile.h"
#include "chain/chainstate.h"
#include "chain/txdb.h"
#include "script/transaction.h"
#include "util/uint256.h"

#include <cstdint>
#include <map>
#include <utility>

class CBlockIndexEntry;

// A coinbase may be spent from the block this many heights above its own.
inline constexpr int COINBASE_SPEND_DEPTH = 30;

// The spent transactions of the inputs: hash -> (its index record, the transaction). One entry per
// distinct spent transaction.
typedef std::map<uint256, std::pair<CTxIndexRecord, CTransaction>> FetchedInputMap;

// Index records changed by the block being connected (or the template being built) and not yet
// written to the database. Created empty for each block by its owner, who writes it out at the end.
typedef std::map<uint256, CTxIndexRecord> PendingTxIndexMap;

// The position that stands for the memory pool: a record at it belongs to a pool transaction, a
// spend recorded as it is a spend by a pool transaction.
inline CDiskTxPos MemPoolTxPos()
{
    return CDiskTxPos(1, 1, 1);
}

// Gathers the record and the transaction of every output the inputs spend into inputsRet (entries
// already there stay and are not fetched again). With fForBlock or fForMiner the pending map is
// looked at first and a missing index record fails; without them a parent may come from the
// memory pool. True when every spent transaction was found and every spent output index is in
// range. A false result with fInputsInvalid clear means missing inputs; with it set the
// transaction is invalid (and its nPenalty grew by 100).
bool FetchInputs(const CTransaction& tx, CTxDB& txdb, const PendingTxIndexMap& mapPending, bool fForBlock,
                 bool fForMiner, FetchedInputMap& inputsRet, bool& fInputsInvalid);

// Checks the spends against the fetched inputs: output index, coinbase maturity (measured against
// pindexAt, which may be null), value ranges, double spends, signatures (skipped for a block while
// the best height is below the last checkpoint) and value in >= value out. Each spend is recorded
// as posSpender in the copy of the inputs, and with fForBlock or fForMiner in the pending map
// under the spent hash; the caller's inputs are never changed. Failures that the sender is charged
// for add 100 to tx.nPenalty.
bool ConnectInputs(const CTransaction& tx, FetchedInputMap inputs, PendingTxIndexMap& mapPending,
                   const CDiskTxPos& posSpender, const CBlockIndexEntry* pindexAt, bool fForBlock,
                   bool fForMiner, bool fCheckP2SH) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

#endif // SOLVENAR_CHAIN_TXINPUTS_H
