#ifndef SOLVENAR_WALLET_DERIVEROUNDS_H
#define SOLVENAR_WALLET_DERIVEROUNDS_H

// Tuning of the rounds with which a passphrase key is derived, so that one derivation takes about
// 100 milliseconds on the machine that sets the passphrase.

#include <cstdint>

// The fewest rounds a passphrase key is ever derived with.
inline constexpr unsigned int MIN_DERIVE_ROUNDS = 25000;
// The most: a clock that did not advance or was set back fakes an infinitely fast machine, and the
// derivation that follows must not stall.
inline constexpr unsigned int MAX_DERIVE_ROUNDS = 400 * MIN_DERIVE_ROUNDS;

// The rounds that take 100 ms, estimated from nRounds having taken nMillis (a time below 1 ms
// counts as 1 ms), within the bounds above.
unsigned int EstimateDeriveRounds(double nRounds, int64_t nMillis);
// The mean of nRounds and the estimate from its measurement, within the bounds above.
unsigned int AverageDeriveRounds(unsigned int nRounds, int64_t nMillis);

#endif // SOLVENAR_WALLET_DERIVEROUNDS_H
