#ifndef SOLVENAR_RPC_MAINWALLETVIEW_H
#define SOLVENAR_RPC_MAINWALLETVIEW_H

// The RPC layer's view of a loaded CWallet: start-up makes one for the main wallet and sets
// pRPCWalletView to it before the server starts.

#include "rpc/walletview.h"

class CWallet;

class CMainWalletView : public CRPCWalletView
{
public:
    explicit CMainWalletView(CWallet& walletIn) : wallet(walletIn) {}

    CRecursiveMutex& WalletLock() override;
    int WalletVersion() override;
    int64_t Balance() override;
    int64_t KeyPoolOldestTime() override;
    int64_t KeyPoolSize() override;
    bool IsEncrypted() override;
    // The sending code that owns the fee and the smallest counted output is not built yet: until
    // it is, their defaults (no fee, 1,000,000 base units).
    int64_t TransactionFee() override;
    int64_t MinimumInput() override;

private:
    CWallet& wallet;
};

#endif // SOLVENAR_RPC_MAINWALLETVIEW_H
