#ifndef SOLVENAR_RPC_WALLETLABELS_H
#define SOLVENAR_RPC_WALLETLABELS_H

// The commands that hand out receiving addresses and tie addresses to accounts through the
// address book: getnewaddress, getaccountaddress, setaccount, getaccount and
// getaddressesbyaccount. They run under the dispatcher's cs_main and pwalletMain->cs_wallet.

#include "rpc/jsonvalue.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"

CJsonValue getnewaddress(const CJsonArray& params, bool fHelp)
    EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet);
CJsonValue getaccountaddress(const CJsonArray& params, bool fHelp)
    EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet);
CJsonValue setaccount(const CJsonArray& params, bool fHelp) EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet);
CJsonValue getaccount(const CJsonArray& params, bool fHelp) EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet);
CJsonValue getaddressesbyaccount(const CJsonArray& params, bool fHelp)
    EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet);

#endif // SOLVENAR_RPC_WALLETLABELS_H
