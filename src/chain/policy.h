#ifndef SOLVENAR_CHAIN_POLICY_H
#define SOLVENAR_CHAIN_POLICY_H

// What this node keeps and relays of loose transactions beyond the consensus rules: standard forms,
// standard inputs, and the minimum fee. None of it decides whether a block is valid.

#include "script/transaction.h"
#include "util/strencodings.h"

#include <cstdint>

// One coin: the fee unit of every started 1000 bytes, and the value below which an output costs one
// more such unit.
inline constexpr int64_t MIN_TX_FEE = COIN_UNITS;
inline constexpr int64_t SMALL_OUTPUT_VALUE = COIN_UNITS;

// Largest signature script of a standard input, in bytes.
inline constexpr unsigned int MAX_STANDARD_SCRIPTSIG_SIZE = 500;

// Standard forms of the transaction alone: version at most 1, push-only signature scripts of at
// most 500 bytes, standard output scripts.
bool IsStandardTx(const CTransaction& tx);

// Whether input nIn spends prevOut in a standard way: a standard output script (or a standard
// redeem script behind a pay-to-script-hash output), and a signature script that leaves exactly as
// many items as that template expects.
bool IsStandardInput(const CTransaction& tx, unsigned int nIn, const CTxOut& prevOut);

// Every input of tx spends a standard output in a standard way. inputs are the fetched inputs (a map
// from transaction hash to a pair whose second is the spent transaction), which must hold every
// spent transaction. A coinbase, and a transaction without inputs, pass.
template <typename InputMap> bool HasStandardInputs(const CTransaction& tx, const InputMap& inputs)
{
    if (tx.IsCoinbase()) return true;
    for (unsigned int i = 0; i < tx.vin.size(); i++) {
        if (!IsStandardInput(tx, i, tx.GetOutputFor(tx.vin[i], inputs))) return false;
    }
    return true;
}

// The fee tx must pay to be relayed or mined, in base units. nBlockSize is the size of the block the
// transaction is to join (1 for "no block", as the wallet asks; the memory pool asks with 1000);
// fAllowFree lets a small transaction go without a fee. Never outside the money range.
int64_t ComputeMinimumFee(const CTransaction& tx, unsigned int nBlockSize = 1, bool fAllowFree = true);

#endif // SOLVENAR_CHAIN_POLICY_H
