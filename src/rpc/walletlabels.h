#ifndef SOLVENAR_RPC_WALLETLABELS_H
#define SOLVENAR_RPC_WALLETLABELS_H

// The commands that hand out receiving addresses and tie addresses to accounts through the
// address book: getnewaddress, getaccountaddress, setaccount, getaccount and
// getaddressesbyaccount. They run under the dispatcher's cs_main and pwalletMain->cs_wallet.

#include "rpc/jsonvalue.h"

CJsonValue getnewaddress(const CJsonArray& params, bool fHelp);
CJsonValue getaccountaddress(const CJsonArray& params, bool fHelp);
CJsonValue setaccount(const CJsonArray& params, bool fHelp);
CJsonValue getaccount(const CJsonArray& params, bool fHelp);
CJsonValue getaddressesbyaccount(const CJsonArray& params, bool fHelp);

#endif // SOLVENAR_RPC_WALLETLABELS_H
