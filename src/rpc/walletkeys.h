#ifndef SOLVENAR_RPC_WALLETKEYS_H
#define SOLVENAR_RPC_WALLETKEYS_H

// Single private keys in and out of the wallet as secret-key text (CBase58Secret): showing the key
// of one of the wallet's addresses, and adding a key under a label with a rescan of the whole
// chain for its transactions.

#include "rpc/jsonvalue.h"

CJsonValue dumpprivkey(const CJsonArray& params, bool fHelp);
CJsonValue importprivkey(const CJsonArray& params, bool fHelp);

#endif // SOLVENAR_RPC_WALLETKEYS_H
