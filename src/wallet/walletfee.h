#ifndef SOLVENAR_WALLET_WALLETFEE_H
#define SOLVENAR_WALLET_WALLETFEE_H

// The fee rule for the transactions the wallet builds. The memory pool applies its own rule when
// the transaction is committed; a transaction that meets this one meets the pool's.

#include <cstdint>

class CTransaction;

// A transaction of this size or more is refused.
inline constexpr unsigned int MAX_WALLET_TX_SIZE = 100000;
// Only smaller transactions can go without the base fee.
inline constexpr unsigned int FREE_TX_SIZE_LIMIT = 10000;
// Priority per byte above which a small transaction may go without the base fee.
inline constexpr double FREE_PRIORITY_THRESHOLD = 57600000000.0;
// Change below this (one coin) is given to the fee while the fee is below it too.
inline constexpr int64_t SMALL_CHANGE_LIMIT = 100000000;

// The user's fee for nBytes: nTransactionFee per started 1000 bytes.
int64_t GetPayFee(unsigned int nBytes);

// The wallet's minimum fee for tx of nBytes with the given priority (sum of value x depth of the
// coins spent): one coin per started 1000 bytes, nothing for a transaction under 10,000 bytes
// whose priority per byte is above the threshold, one coin more per output below one coin
// (negative values included), at most 10^18.
int64_t GetWalletMinimumFee(const CTransaction& tx, unsigned int nBytes, double dPriority);

#endif // SOLVENAR_WALLET_WALLETFEE_H
