#ifndef SOLVENAR_WALLET_WALLETSETTINGS_H
#define SOLVENAR_WALLET_WALLETSETTINGS_H

// Process-wide wallet settings that start-up, the JSON-RPC commands and the graphical options set.

#include <atomic>
#include <cstdint>

// The user's fee per started 1000 bytes of a transaction the wallet builds, in base units
// (default 0; "-paytxfee", "settxfee").
extern std::atomic<int64_t> nTransactionFee;

// The smallest output value the wallet counts as a coin of its own, in base units (default
// 1,000,000; "-mininput", "setmininput"). A smaller output neither makes a transaction concern the
// wallet nor is offered to coin selection.
extern std::atomic<int64_t> nMinimumInput;

inline constexpr int64_t DEFAULT_MINIMUM_INPUT = 1000000;

#endif // SOLVENAR_WALLET_WALLETSETTINGS_H
