#ifndef SOLVENAR_UTIL_TIME_H
#define SOLVENAR_UTIL_TIME_H

#include <atomic>
#include <cstdint>

// Correction added to the local clock by GetNetworkTime (seconds); set by the time-sample tracker.
extern std::atomic<int64_t> nNetworkTimeOffset;

// Wall clock in seconds since 1970 (UTC), or the override when one is set.
int64_t GetUnixTime();
// Sets the value GetUnixTime returns; 0 clears the override.
void SetTimeOverride(int64_t nTime);
// Wall clock in milliseconds since 1970 (UTC); ignores the override.
int64_t GetUnixTimeMillis();
// GetUnixTime plus nNetworkTimeOffset.
int64_t GetNetworkTime();

#endif // SOLVENAR_UTIL_TIME_H
