// Writing one wallet transaction to its wallet's file.

#include "wallet/wallet.h"
#include "wallet/walletdb.h"
#include "wallet/wallettx.h"

bool CWalletTx::WriteToWalletFile() const
{
    CWalletDB walletdb(pwalletOwner->strFileName, "r+");
    return walletdb.WriteTxRecord(GetHash(), *this);
}
