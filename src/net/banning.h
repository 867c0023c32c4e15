// The ban table: addresses (without port) that misbehaved, each with the time until which it is
// banned. Entries are added or extended and never removed while the program runs; an entry whose
// time has passed no longer bans. The table is the network state's (net/netstate.h).
#ifndef SOLVENAR_NET_BANNING_H
#define SOLVENAR_NET_BANNING_H

#include "net/netaddress.h"

#include <cstdint>

// Bans the address until nBanUntil (seconds since 1970) unless it is banned until later already.
// Takes cs_setBanned, a leaf lock.
void BanAddress(const CNetAddr& addr, int64_t nBanUntil);

// Whether the address is banned at the current time (GetUnixTime). Takes cs_setBanned.
bool IsAddressBanned(const CNetAddr& addr);

// The time until which the address is banned; 0 when it has no entry. Takes cs_setBanned.
int64_t GetBanEndTime(const CNetAddr& addr);

#endif // SOLVENAR_NET_BANNING_H
