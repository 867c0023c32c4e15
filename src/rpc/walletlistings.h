#ifndef SOLVENAR_RPC_WALLETLISTINGS_H
#define SOLVENAR_RPC_WALLETLISTINGS_H

// The wallet's history: listtransactions (the newest listing entries of one account or of all,
// paged, oldest first), gettransaction (one wallet transaction) and listsinceblock (what lies
// above a block or in no main-chain block, and the block to ask from next time). They run under
// the dispatcher's cs_main and pwalletMain->cs_wallet and change nothing.

#include "chain/chainstate.h"
#include "rpc/jsonvalue.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"

CJsonValue listtransactions(const CJsonArray& params, bool fHelp)
    EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet);
CJsonValue gettransaction(const CJsonArray& params, bool fHelp)
    EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet);
CJsonValue listsinceblock(const CJsonArray& params, bool fHelp)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main, pwalletMain->cs_wallet);

#endif // SOLVENAR_RPC_WALLETLISTINGS_H
