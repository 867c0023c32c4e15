// CInvAskTimes: when each item was last scheduled or requested from any peer.
#ifndef SOLVENAR_NET_INVASKTIMES_H
#define SOLVENAR_NET_INVASKTIMES_H

#include "net/invhasher.h"
#include "net/protocol.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>

// Most items whose request times are kept.
inline constexpr size_t MAX_INV_ASK_TIMES = 50000;

// Item -> the latest time (microseconds) it was scheduled or requested from any peer, so that an
// item announced by several peers is asked from one peer at a time. Peers may announce items that
// never come, so the table is bounded: when it is full, the entry of the earliest time makes room
// for a new one (an entry older than the two-minute request spacing changes nothing anyway). The
// items are found through a hash table, whose hash peers cannot steer.
class CInvAskTimes
{
public:
    explicit CInvAskTimes(size_t nMaxEntriesIn = MAX_INV_ASK_TIMES) : nMaxEntries(nMaxEntriesIn) {}

    // The item's time; 0 when it has none.
    int64_t Get(const CInv& inv) const;
    void Set(const CInv& inv, int64_t nTime);
    // Sets the item's time to fnTime(its time, 0 when it has none) with a single lookup of the
    // item, and returns the new time.
    template <typename F> int64_t Update(const CInv& inv, F fnTime)
    {
        auto mi = mapTimes.find(inv);
        if (mi == mapTimes.end()) {
            const int64_t nTime = fnTime(int64_t(0));
            Insert(inv, nTime);
            return nTime;
        }
        const int64_t nTime = fnTime(mi->second->first);
        Retime(mi, nTime);
        return nTime;
    }
    void Erase(const CInv& inv);
    bool Has(const CInv& inv) const { return mapTimes.count(inv) != 0; }
    size_t Size() const { return mapTimes.size(); }

private:
    using ByTime = std::multimap<int64_t, CInv>;

    using ByItem = std::unordered_map<CInv, ByTime::iterator, CSaltedInvHasher, CSameInv>;

    size_t nMaxEntries;
    ByItem mapTimes;
    ByTime mapByTime;

    // A new item; when the table is full, the nodes of the earliest entry are taken over for it,
    // so that a full table allocates nothing.
    void Insert(const CInv& inv, int64_t nTime);
    // Moves an item to another time, its node kept.
    void Retime(ByItem::iterator mi, int64_t nTime);
};

#endif // SOLVENAR_NET_INVASKTIMES_H
