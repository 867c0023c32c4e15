#include "net/invasktimes.h"

int64_t CInvAskTimes::Get(const CInv& inv) const
{
    auto mi = mapTimes.find(inv);
    return mi == mapTimes.end() ? 0 : mi->second->first;
}

void CInvAskTimes::Set(const CInv& inv, int64_t nTime)
{
    auto mi = mapTimes.find(inv);
    if (mi != mapTimes.end()) {
        mapByTime.erase(mi->second);
        mi->second = mapByTime.emplace(nTime, inv);
        return;
    }
    while (!mapByTime.empty() && mapTimes.size() >= nMaxEntries) {
        mapTimes.erase(mapByTime.begin()->second);
        mapByTime.erase(mapByTime.begin());
    }
    mapTimes.emplace(inv, mapByTime.emplace(nTime, inv));
}

void CInvAskTimes::Erase(const CInv& inv)
{
    auto mi = mapTimes.find(inv);
    if (mi == mapTimes.end()) return;
    mapByTime.erase(mi->second);
    mapTimes.erase(mi);
}

void CInvAskTimes::Clear()
{
    mapTimes.clear();
    mapByTime.clear();
}
