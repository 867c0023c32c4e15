// Writing one wallet transaction to its wallet's file.

#include "wallet/wallet.h"
#include "wallet/wallettx.h"

bool CWalletTx::WriteToWalletFile() const
{
    AssertLockHeld(pwalletOwner->cs_wallet);
    return pwalletOwner->WriteWalletTxRecord(*this);
}
