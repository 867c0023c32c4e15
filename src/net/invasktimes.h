// CInvAskTimes: when each item was last scheduled or requested from any peer.
#ifndef SOLVENAR_NET_INVASKTIMES_H
#define SOLVENAR_NET_INVASKTIMES_H

#include "net/protocol.h"

#include <cstddef>
#include <cstdint>
#include <map>

// Most items whose request times are kept.
inline constexpr size_t MAX_INV_ASK_TIMES = 50000;

// Item -> the latest time (microseconds) it was scheduled or requested from any peer, so that an
// item announced by several peers is asked from one peer at a time. Peers may announce items that
// never come, so the table is bounded: when it is full, the entry of the earliest time makes room
// for a new one (an entry older than the two-minute request spacing changes nothing anyway).
class CInvAskTimes
{
public:
    explicit CInvAskTimes(size_t nMaxEntriesIn = MAX_INV_ASK_TIMES) : nMaxEntries(nMaxEntriesIn) {}

    // The item's time; 0 when it has none.
    int64_t Get(const CInv& inv) const;
    void Set(const CInv& inv, int64_t nTime);
    void Erase(const CInv& inv);
    bool Has(const CInv& inv) const { return mapTimes.count(inv) != 0; }
    size_t Size() const { return mapTimes.size(); }
    void Clear();

private:
    using ByTime = std::multimap<int64_t, CInv>;

    size_t nMaxEntries;
    std::map<CInv, ByTime::iterator> mapTimes;
    ByTime mapByTime;
};

#endif // SOLVENAR_NET_INVASKTIMES_H
