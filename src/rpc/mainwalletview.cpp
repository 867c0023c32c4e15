#include "rpc/mainwalletview.h"

#include "wallet/wallet.h"

CRecursiveMutex& CMainWalletView::WalletLock()
{
    return wallet.cs_wallet;
}

int CMainWalletView::WalletVersion()
{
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
    return static_cast<int64_t>(wallet.setKeyPool.size());
}

bool CMainWalletView::IsEncrypted()
{
    return wallet.IsEncrypted();
}

int64_t CMainWalletView::TransactionFee()
{
    return 0;
}

int64_t CMainWalletView::MinimumInput()
{
    return 1000000;
}
