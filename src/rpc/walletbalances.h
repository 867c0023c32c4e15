#ifndef SOLVENAR_RPC_WALLETBALANCES_H
#define SOLVENAR_RPC_WALLETBALANCES_H

// The balance commands: getbalance (the wallet's, the total of every account, or one account's)
// and listaccounts (every account's). They walk every wallet transaction on each call and change
// nothing; they run under the dispatcher's cs_main and pwalletMain->cs_wallet.

#include "rpc/jsonvalue.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"

CJsonValue getbalance(const CJsonArray& params, bool fHelp) EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet);
CJsonValue listaccounts(const CJsonArray& params, bool fHelp)
    EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet);

#endif // SOLVENAR_RPC_WALLETBALANCES_H
