#ifndef SOLVENAR_RPC_WALLETSEND_H
#define SOLVENAR_RPC_WALLETSEND_H

// The commands that move value: paying an address from the wallet as a whole or on behalf of an
// account, paying several addresses in one transaction, moving value
// between accounts inside the wallet, and the two settings every later payment uses (the fee
// rate and the smallest output counted as a coin).

#include "rpc/jsonvalue.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"

#include <string>

class CAccountEntry;
class CWalletDB;
class CWalletTx;

// Sets mapTxInfo[strKey] from the optional text parameter nIndex: only when it is given, not
// null and not empty; another JSON type throws the accessor's type error.
void SetOptionalTxText(const CJsonArray& params, size_t nIndex, CWalletTx& wtx, const std::string& strKey);

// The write of one accounting entry of move. A seam: tests replace it to make a write fail.
extern bool (*pfnWriteMoveEntry)(CWalletDB& walletdb, const CAccountEntry& entry);

CJsonValue sendtoaddress(const CJsonArray& params, bool fHelp);
CJsonValue sendfrom(const CJsonArray& params, bool fHelp) EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet);
// Duplicates are found by address (version and payload), among every member of the object,
// repeated names included.
CJsonValue sendmany(const CJsonArray& params, bool fHelp) EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet);
CJsonValue movecmd(const CJsonArray& params, bool fHelp) EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet);
CJsonValue settxfee(const CJsonArray& params, bool fHelp);
CJsonValue setmininput(const CJsonArray& params, bool fHelp);

#endif // SOLVENAR_RPC_WALLETSEND_H
