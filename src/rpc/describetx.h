#ifndef SOLVENAR_RPC_DESCRIBETX_H
#define SOLVENAR_RPC_DESCRIBETX_H

// The JSON descriptions of a transaction and of an output script that the raw-transaction
// commands return. Members are appended in the order clients see them.

#include "chain/chainstate.h"
#include "rpc/jsonvalue.h"
#include "util/uint256.h"

class CScript;
class CTransaction;

// Appends "asm" and "hex" of the script and then, for a standard script, "reqSigs", "type" and
// "addresses" (one address per destination, in script order); for any other script only "type"
// "nonstandard". entry must be an object.
void DescribeScriptPubKey(const CScript& scriptPubKey, CJsonValue& entry);

// Appends "txid", "version", "locktime", "vin" and "vout" of the transaction and, when hashBlock
// is not zero, "blockhash"; when that block is in the block index also "confirmations" (0 off the
// main chain) and, on the main chain, "time". A transaction is a coinbase as a whole: only a
// single input with a null outpoint is described by "coinbase". entry must be an object. The
// caller holds cs_main.
void DescribeTransaction(const CTransaction& tx, const uint256& hashBlock, CJsonValue& entry) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

#endif // SOLVENAR_RPC_DESCRIBETX_H
