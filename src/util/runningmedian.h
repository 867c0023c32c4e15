#ifndef SOLVENAR_UTIL_RUNNINGMEDIAN_H
#define SOLVENAR_UTIL_RUNNINGMEDIAN_H

#include "util/check.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

// The median of the last N values, starting with one initial value.
template <typename T> class CRunningMedian
{
public:
    CRunningMedian(unsigned int nSizeIn, T initialValue) : nSize(nSizeIn)
    {
        vValues.reserve(nSize);
        vValues.push_back(initialValue);
        vSorted = vValues;
    }

    void input(T value)
    {
        if (vValues.size() == nSize) vValues.erase(vValues.begin());
        vValues.push_back(value);
        vSorted = vValues;
        std::sort(vSorted.begin(), vSorted.end());
    }

    // With an even count, the mean of the two middle values rounded toward zero.
    T median() const
    {
        size_t nCount = vSorted.size();
        ALWAYS_ASSERT(nCount > 0);
        if (nCount & 1) return vSorted[nCount / 2];
        // The sum is taken in a wider type, so that two large values cannot overflow it.
        typedef typename std::conditional<(sizeof(T) < sizeof(int64_t)), int64_t, __int128>::type Wide;
        return (T)(((Wide)vSorted[nCount / 2 - 1] + (Wide)vSorted[nCount / 2]) / 2);
    }

    int size() const { return (int)vValues.size(); }

    std::vector<T> sorted() const { return vSorted; }

private:
    std::vector<T> vValues;
    std::vector<T> vSorted;
    unsigned int nSize;
};

#endif // SOLVENAR_UTIL_RUNNINGMEDIAN_H
