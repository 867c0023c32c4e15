#ifndef SOLVENAR_RPC_RAWTRANSACTION_H
#define SOLVENAR_RPC_RAWTRANSACTION_H

// The commands that work with transactions in their raw hex form, without the wallet choosing
// coins or signing: build one from given inputs and outputs, describe one, find one by hash, and
// submit one to the memory pool and the peers. They run under cs_main and the main wallet's lock,
// held by the dispatcher.

#include "chain/chainstate.h"
#include "rpc/jsonvalue.h"

CJsonValue createrawtransaction(const CJsonArray& params, bool fHelp);
CJsonValue decoderawtransaction(const CJsonArray& params, bool fHelp) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);
CJsonValue getrawtransaction(const CJsonArray& params, bool fHelp) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);
CJsonValue sendrawtransaction(const CJsonArray& params, bool fHelp);

#endif // SOLVENAR_RPC_RAWTRANSACTION_H
