/*
 * Bans and ban queries meet in one shared map, and each function holds cs_setBanned from its
 * lookup until it has read or written the entry.
 */
#include "net/banning.h"

#include "net/netstate.h"
#include "util/sync.h"
#include "util/time.h"

void BanAddress(const CNetAddr& addr, int64_t nBanUntil)
{
    LOCK(NetState().cs_setBanned);
    // With 500 stored, a ban until 300 leaves 500.
    int64_t& nEntry = NetState().setBanned[addr];
    if (nEntry < nBanUntil) nEntry = nBanUntil;
}

bool IsAddressBanned(const CNetAddr& addr)
{
    LOCK(NetState().cs_setBanned);
    auto mi = NetState().setBanned.find(addr);
    return mi != NetState().setBanned.end() && GetUnixTime() < mi->second;
}

int64_t GetBanEndTime(const CNetAddr& addr)
{
    LOCK(NetState().cs_setBanned);
    auto mi = NetState().setBanned.find(addr);
    return mi == NetState().setBanned.end() ? 0 : mi->second;
}
