/*
 * Keeps two linked indexes: mapTimes finds an item and points to its node in mapByTime, which is
 * sorted by time and so has the entry to evict at its front. Both must change together.
 */
#include "net/invasktimes.h"

int64_t CInvAskTimes::Get(const CInv& inv) const
{
    auto mi = mapTimes.find(inv);
    return mi == mapTimes.end() ? 0 : mi->second->first;
}

void CInvAskTimes::Set(const CInv& inv, int64_t nTime)
{
    Update(inv, [nTime](int64_t) { return nTime; });
}

void CInvAskTimes::Retime(ByItem::iterator mi, int64_t nTime)
{
    // A key may change only while its node is outside the map, or the sort order would break.
    auto nodeTime = mapByTime.extract(mi->second);
    nodeTime.key() = nTime;
    mi->second = mapByTime.insert(std::move(nodeTime));
}

// The item must not be in the table yet; Update checks that.
void CInvAskTimes::Insert(const CInv& inv, int64_t nTime)
{
    while (!mapByTime.empty() && mapTimes.size() > nMaxEntries) {
        mapTimes.erase(mapByTime.begin()->second);
        mapByTime.erase(mapByTime.begin());
    }
    if (!mapByTime.empty() && mapTimes.size() == nMaxEntries) {
        // With room for 2 and A at 10, B at 20, adding C at 30 reuses A's nodes. A's item must be
        // looked up before mapped() is overwritten.
        auto nodeTime = mapByTime.extract(mapByTime.begin());
        auto nodeItem = mapTimes.extract(nodeTime.mapped());
        nodeTime.key() = nTime;
        nodeTime.mapped() = inv;
        nodeItem.key() = inv;
        nodeItem.mapped() = mapByTime.insert(std::move(nodeTime));
        mapTimes.insert(std::move(nodeItem));
        return;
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
