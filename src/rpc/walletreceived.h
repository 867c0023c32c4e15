#ifndef SOLVENAR_RPC_WALLETRECEIVED_H
#define SOLVENAR_RPC_WALLETRECEIVED_H

// The received-amount commands: what an address or an account received in transactions at least
// minconf deep, and the lists of those totals over the address book. Mined coins never count.
// They walk every wallet transaction on each call and change nothing; they run under the
// dispatcher's cs_main and pwalletMain->cs_wallet.

#include "rpc/jsonvalue.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"

CJsonValue getreceivedbyaddress(const CJsonArray& params, bool fHelp)
    EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet);
CJsonValue getreceivedbyaccount(const CJsonArray& params, bool fHelp)
    EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet);
CJsonValue listreceivedbyaddress(const CJsonArray& params, bool fHelp)
    EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet);
CJsonValue listreceivedbyaccount(const CJsonArray& params, bool fHelp)
    EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet);

#endif // SOLVENAR_RPC_WALLETRECEIVED_H
