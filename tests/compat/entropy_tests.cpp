/*
 * Checks that the two entropy sources move on between reads and that the system data stays inside
 * the caller's buffer.
 */
#include "compat/entropy.h"

#include <gtest/gtest.h>

#include <vector>

TEST(EntropyTest, CounterMoves)
{
    int64_t nFirst = ReadHighResolutionCounter();
    int64_t nLast = nFirst;
    // The bound makes a stuck counter fail the test instead of hanging it.
    for (int i = 0; i < 1000000 && nLast == nFirst; i++)
        nLast = ReadHighResolutionCounter();
    EXPECT_GT(nLast, nFirst);
}

TEST(EntropyTest, SystemDataFillsAtMostTheBuffer)
{
    for (size_t nSize : {(size_t)1, (size_t)100, (size_t)250000}) {
        SCOPED_TRACE(nSize);
        // Guard bytes after the buffer must stay untouched.
        std::vector<unsigned char> v(nSize + 64, 0xa5);
        size_t nUsed = ReadSystemPerformanceData(v.data(), nSize);
        EXPECT_GT(nUsed, 0u);
        EXPECT_LE(nUsed, nSize);
        for (size_t i = nSize; i < v.size(); i++)
            ASSERT_EQ(v[i], 0xa5);
    }
}

TEST(EntropyTest, SystemDataChangesBetweenReads)
{
    std::vector<unsigned char> a(250000, 0), b(250000, 0);
    size_t nA = ReadSystemPerformanceData(a.data(), a.size());
    size_t nB = ReadSystemPerformanceData(b.data(), b.size());
    EXPECT_GT(nA, 1000u);
    // Both buffers start zeroed, so bytes that neither read filled compare equal and cannot fake a
    // difference.
    EXPECT_TRUE(nA != nB || a != b);
}
