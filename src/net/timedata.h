#ifndef SOLVENAR_NET_TIMEDATA_H
#define SOLVENAR_NET_TIMEDATA_H

#include "net/netaddress.h"

#include <cstdint>

// Takes the clock difference a peer reported in its "version" message. Each address (whatever its
// port) counts once in the life of the state. At the 5th, 7th, ... 199th held value (the initial
// 0 included) the median becomes the state's clock offset, which GetNetworkTime adds (util/time.h),
// when it is below 35 minutes; otherwise the offset is 0 and, when no peer is within 5 minutes of
// the local clock, the user is warned once. The samples and the offset are the network state's
// (net/netstate.h).
void AddTimeSample(const CNetAddr& addr, int64_t nPeerTime);

#endif // SOLVENAR_NET_TIMEDATA_H
