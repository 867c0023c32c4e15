#ifndef SOLVENAR_INIT_WALLETFEES_H
#define SOLVENAR_INIT_WALLETFEES_H

// The wallet's two user settings in base units: the fee paid per started 1000 bytes of a
// transaction the wallet builds (-paytxfee, default 0) and the smallest output value that coin
// selection uses (-mininput, default 1,000,000). They belong to the wallet's transaction building;
// until that lands they are kept here, where start-up sets them and the main wallet's RPC view
// reports them. When the wallet layer defines them, this file goes and its users include the
// wallet's header instead.

#include <atomic>
#include <cstdint>

inline constexpr int64_t DEFAULT_MIN_INPUT_VALUE = 1000000;

extern std::atomic<int64_t> nUserTxFee;
extern std::atomic<int64_t> nMinInputValue;

#endif // SOLVENAR_INIT_WALLETFEES_H
