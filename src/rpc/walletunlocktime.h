#ifndef SOLVENAR_RPC_WALLETUNLOCKTIME_H
#define SOLVENAR_RPC_WALLETUNLOCKTIME_H

// The deadline of the current timed unlock of the wallet, which walletpassphrase sets and
// walletlock and the relock at the deadline clear.

#include "util/sync.h"

#include <cstdint>

// Milliseconds since 1970; 0 while no timed unlock runs. Guarded by cs_nWalletUnlockTime, taken
// after cs_main and cs_wallet.
extern int64_t nWalletUnlockTime;
extern CRecursiveMutex cs_nWalletUnlockTime;

#endif // SOLVENAR_RPC_WALLETUNLOCKTIME_H
