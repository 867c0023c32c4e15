#include "util/time.h"

#include "common/networktimeoffset.h"

#include <gtest/gtest.h>

#include <ctime>

TEST(TimeTest, OverrideSetsUnixAndNetworkTimeButNotTheMillisecondClock)
{
    CScopedNetworkTimeOffset offset(42);
    SetTimeOverride(1000000);
    EXPECT_EQ(GetUnixTime(), 1000000);
    EXPECT_EQ(GetNetworkTime(), 1000042);
    // Still the real clock (far past 1970 + 1,000,000 seconds).
    EXPECT_GT(GetUnixTimeMillis(), (int64_t)1500000000 * 1000);

    SetTimeOverride(0);
    int64_t nBefore = (int64_t)time(nullptr);
    int64_t nNow = GetUnixTime();
    EXPECT_GE(nNow, nBefore);
    EXPECT_GE(GetNetworkTime(), nBefore + 42);
}

TEST(TimeTest, TheNetworkTimeFollowsTheInstalledOffsetAndIsTheUnixTimeWithoutOne)
{
    SetTimeOverride(1000000);
    EXPECT_EQ(GetNetworkTimeOffset(), 0);
    EXPECT_EQ(GetNetworkTime(), 1000000);
    {
        CScopedNetworkTimeOffset outer(-7);
        EXPECT_EQ(GetNetworkTime(), 1000000 - 7);
        // The owner's later changes are read at once.
        outer.nOffset = 35 * 60 - 1;
        EXPECT_EQ(GetNetworkTime(), 1000000 + 35 * 60 - 1);
        {
            CScopedNetworkTimeOffset inner(5);
            EXPECT_EQ(GetNetworkTimeOffset(), 5);
        }
        EXPECT_EQ(GetNetworkTimeOffset(), 35 * 60 - 1) << "the one installed before comes back";
    }
    EXPECT_EQ(GetNetworkTime(), 1000000);
    SetTimeOverride(0);
}

TEST(TimeTest, MillisecondClockAgreesWithSecondClock)
{
    // Read both clocks until a second's boundary has passed between readings:
    // near a boundary is where two different clocks disagree.
    const int64_t nStartSecond = GetUnixTimeMillis() / 1000;
    for (;;) {
        int64_t nSecondsBefore = GetUnixTime();
        int64_t nMillis = GetUnixTimeMillis();
        int64_t nSecondsAfter = GetUnixTime();
        ASSERT_GE(nMillis / 1000, nSecondsBefore);
        ASSERT_LE(nMillis / 1000, nSecondsAfter);
        if (nMillis / 1000 > nStartSecond + 1) break;
    }
}
