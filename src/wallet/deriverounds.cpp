/*
 * Scales a round count by the time it took and clamps the result, working in double until the
 * clamp has bounded it.
 */
#include "wallet/deriverounds.h"

#include <algorithm>

namespace {
// The time one derivation should take, in milliseconds.
constexpr double TARGET_DERIVE_MILLIS = 100.0;

unsigned int ClampRounds(double nRounds)
{
    // Written as a negation so that NaN also ends at the minimum.
    if (!(nRounds >= MIN_DERIVE_ROUNDS)) return MIN_DERIVE_ROUNDS;
    if (nRounds > MAX_DERIVE_ROUNDS) return MAX_DERIVE_ROUNDS;
    return (unsigned int)nRounds;
}

double RoundsForTarget(double nRounds, int64_t nMillis)
{
    // 50000 rounds in 200 ms give 25000; AverageDeriveRounds then returns 37500.
    return nRounds * (TARGET_DERIVE_MILLIS / (double)std::max<int64_t>(nMillis, 1));
}
} // namespace

unsigned int EstimateDeriveRounds(double nRounds, int64_t nMillis)
{
    return ClampRounds(RoundsForTarget(nRounds, nMillis));
}

unsigned int AverageDeriveRounds(unsigned int nRounds, int64_t nMillis)
{
    return ClampRounds(((double)nRounds + RoundsForTarget(nRounds, nMillis)) / 2);
}
