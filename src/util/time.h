#ifndef SOLVENAR_UTIL_TIME_H
#define SOLVENAR_UTIL_TIME_H

#include <atomic>
#include <cstdint>

// Wall clock in seconds since 1970 (UTC), or the override when one is set.
int64_t GetUnixTime();
// Sets the value GetUnixTime returns; 0 clears the override.
void SetTimeOverride(int64_t nTime);
// Wall clock in milliseconds since 1970 (UTC); ignores the override.
int64_t GetUnixTimeMillis();

// The network's correction of the local clock (seconds), which GetNetworkTime adds. Its owner is
// whoever measures it (the network state, from its peers' clock samples: net/timedata.h); it is
// installed here so that the layers below the network read the adjusted clock without knowing who
// sets it. Reading it takes no lock.
//
// Makes *pnOffset the installed correction (null: none, a correction of 0) and returns the one
// installed before. The caller keeps it alive while it is installed; no other thread may read the
// network time across the switch.
const std::atomic<int64_t>* InstallNetworkTimeOffset(const std::atomic<int64_t>* pnOffset);
// The installed correction; 0 when none is installed.
int64_t GetNetworkTimeOffset();
// GetUnixTime plus GetNetworkTimeOffset().
int64_t GetNetworkTime();

#endif // SOLVENAR_UTIL_TIME_H
