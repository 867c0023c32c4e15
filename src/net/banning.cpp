#include "net/banning.h"

#include "util/sync.h"
#include "util/time.h"

#include <map>

namespace {

CRecursiveMutex cs_setBanned;
std::map<CNetAddr, int64_t> setBanned;

} // namespace

void BanAddress(const CNetAddr& addr, int64_t nBanUntil)
{
    LOCK(cs_setBanned);
    int64_t& nEntry = setBanned[addr];
    if (nEntry < nBanUntil) nEntry = nBanUntil;
}

bool IsAddressBanned(const CNetAddr& addr)
{
    LOCK(cs_setBanned);
    auto mi = setBanned.find(addr);
    return mi != setBanned.end() && GetUnixTime() < mi->second;
}

int64_t GetBanEndTime(const CNetAddr& addr)
{
    LOCK(cs_setBanned);
    auto mi = setBanned.find(addr);
    return mi == setBanned.end() ? 0 : mi->second;
}

void ClearBanTable()
{
    LOCK(cs_setBanned);
    setBanned.clear();
}
