/*
 * Defines the relock deadline, initially 0 for none pending, and its mutex.
 */
#include "rpc/walletunlocktime.h"

int64_t nWalletUnlockTime = 0;
CRecursiveMutex cs_nWalletUnlockTime;
