// CBoundedSet: an ordered set that forgets its oldest entries beyond a maximum size.
#ifndef SOLVENAR_UTIL_BOUNDEDSET_H
#define SOLVENAR_UTIL_BOUNDEDSET_H

#include <cstddef>
#include <deque>
#include <set>

// An ordered set with a queue of the same entries in insertion order and a maximum size (0 means
// unbounded). A new entry that would pass the maximum first pushes out the oldest one.
template <typename T> class CBoundedSet
{
public:
    explicit CBoundedSet(size_t nMaxSizeIn = 0) : nMaxSize(nMaxSizeIn) {}

    // Inserts the entry; true when it was new. A present entry changes nothing (not even its age).
    bool insert(const T& value)
    {
        if (setEntries.count(value)) return false;
        if (nMaxSize != 0 && queueEntries.size() >= nMaxSize) {
            setEntries.erase(queueEntries.front());
            queueEntries.pop_front();
        }
        setEntries.insert(value);
        queueEntries.push_back(value);
        return true;
    }

    bool contains(const T& value) const { return setEntries.count(value) != 0; }
    // The stored entry equal to value (which may differ from it in what the order ignores), or null.
    const T* find(const T& value) const
    {
        auto it = setEntries.find(value);
        return it == setEntries.end() ? nullptr : &*it;
    }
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

    void clear()
    {
        setEntries.clear();
        queueEntries.clear();
    }

private:
    std::set<T> setEntries;
    std::deque<T> queueEntries;
    size_t nMaxSize;
};

#endif // SOLVENAR_UTIL_BOUNDEDSET_H
