/*
 * Answers the RPC layer's questions about the wallet by passing them on to the wrapped CWallet,
 * except for the fee and the smallest input, which come from variables outside it. The two methods
 * that read wallet fields directly take cs_wallet first.
 */
#include "rpc/mainwalletview.h"

#include "wallet/wallet.h"
#include "wallet/walletsettings.h"

CRecursiveMutex& CMainWalletView::WalletLock()
{
    return wallet.cs_wallet;
}

int CMainWalletView::WalletVersion()
{
    // getinfo holds the lock already; taking it again costs nothing and states the duty.
    LOCK(wallet.cs_wallet);
    return wallet.nCurrentVersion;
}

int64_t CMainWalletView::Balance()
{
    return wallet.GetBalance();
}

int64_t CMainWalletView::KeyPoolOldestTime()
{
    return wallet.GetKeyPoolOldestTime();
}

int64_t CMainWalletView::KeyPoolSize()
{
    LOCK(wallet.cs_wallet);
    // Counts the keys still in the pool; widened because JSON integers here are 64-bit.
    return static_cast<int64_t>(wallet.setKeyPool.size());
}

bool CMainWalletView::IsEncrypted()
{
    return wallet.IsEncrypted();
}

int64_t CMainWalletView::TransactionFee()
{
    return nTransactionFee;
}

int64_t CMainWalletView::MinimumInput()
{
    return nMinimumInput;
}
