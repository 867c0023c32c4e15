#ifndef SOLVENAR_TESTS_COMMON_NETWORKTIMEOFFSET_H
#define SOLVENAR_TESTS_COMMON_NETWORKTIMEOFFSET_H

// A clock offset of the test's own, installed for the holder's scope in place of the one a network
// state would install (util/time.h), for tests of the layers below the network; the one installed
// before comes back at the end of the scope.

#include "util/time.h"

#include <atomic>
#include <cstdint>

class CScopedNetworkTimeOffset
{
public:
    explicit CScopedNetworkTimeOffset(int64_t nOffsetIn) : nOffset(nOffsetIn)
    {
        pnPrevious = InstallNetworkTimeOffset(&nOffset);
    }
    ~CScopedNetworkTimeOffset() { InstallNetworkTimeOffset(pnPrevious); }

    CScopedNetworkTimeOffset(const CScopedNetworkTimeOffset&) = delete;
    CScopedNetworkTimeOffset& operator=(const CScopedNetworkTimeOffset&) = delete;

    // The installed value; the test may change it.
    std::atomic<int64_t> nOffset;

private:
    const std::atomic<int64_t>* pnPrevious;
};

#endif // SOLVENAR_TESTS_COMMON_NETWORKTIMEOFFSET_H
