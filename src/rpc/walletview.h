#ifndef SOLVENAR_RPC_WALLETVIEW_H
#define SOLVENAR_RPC_WALLETVIEW_H

// What the RPC layer needs of the main wallet: its lock, which every command runs under after
// cs_main, and the figures that getinfo shows. Start-up installs the view of the main wallet once
// the wallet is loaded, before the server starts, and removes it at shutdown after the server has
// stopped.

#include "util/sync.h"

#include <cstdint>

class CRPCWalletView
{
public:
    virtual ~CRPCWalletView() = default;

    // The wallet's cs_wallet.
    virtual CRecursiveMutex& WalletLock() = 0;

    // The figures of getinfo, read with cs_main and WalletLock() held.
    virtual int WalletVersion() = 0;
    virtual int64_t Balance() = 0;
    // Reserves and returns the oldest pool key (refilling the pool first when unlocked); the
    // current time when the pool is empty.
    virtual int64_t KeyPoolOldestTime() = 0;
    virtual int64_t KeyPoolSize() = 0;
    virtual bool IsEncrypted() = 0;
    // The user's fee per started 1000 bytes, and the smallest output value the wallet counts.
    virtual int64_t TransactionFee() = 0;
    virtual int64_t MinimumInput() = 0;
};

// The main wallet's view; null while there is none (commands then run under cs_main alone and
// getinfo leaves out the wallet's figures).
extern CRPCWalletView* pRPCWalletView;

#endif // SOLVENAR_RPC_WALLETVIEW_H
