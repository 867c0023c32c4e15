// CBoundedInvSet: the inventory entries a peer is known to have, bounded so that the memory the
// relay state of one peer takes stays fixed however much is relayed.
#ifndef SOLVENAR_NET_BOUNDEDINVSET_H
#define SOLVENAR_NET_BOUNDEDINVSET_H

#include "net/protocol.h"

#include <cstddef>
#include <deque>
#include <set>

// An ordered set with a queue of the same entries in insertion order and a maximum size (0 means
// unbounded). A new entry that would pass the maximum first pushes out the oldest one.
class CBoundedInvSet
{
public:
    explicit CBoundedInvSet(size_t nMaxSizeIn = 0) : nMaxSize(nMaxSizeIn) {}

    // Inserts the entry; true when it was new. A present entry changes nothing (not even its age).
    bool insert(const CInv& inv)
    {
        if (setEntries.count(inv)) return false;
        if (nMaxSize != 0 && queueEntries.size() >= nMaxSize) {
            setEntries.erase(queueEntries.front());
            queueEntries.pop_front();
        }
        setEntries.insert(inv);
        queueEntries.push_back(inv);
        return true;
    }

    bool contains(const CInv& inv) const { return setEntries.count(inv) != 0; }
    size_t size() const { return setEntries.size(); }
    size_t max_size() const { return nMaxSize; }

    // A new maximum drops the oldest entries until at most that many remain.
    void set_max_size(size_t nMaxSizeIn)
    {
        nMaxSize = nMaxSizeIn;
        while (nMaxSize != 0 && queueEntries.size() > nMaxSize) {
            setEntries.erase(queueEntries.front());
            queueEntries.pop_front();
        }
    }

private:
    std::set<CInv> setEntries;
    std::deque<CInv> queueEntries;
    size_t nMaxSize;
};

#endif // SOLVENAR_NET_BOUNDEDINVSET_H
