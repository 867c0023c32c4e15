#include "net/invasktimes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CInv Tx(uint64_t n)
{
    return CInv(INV_TYPE_TX, uint256(n));
}

} // namespace

TEST(InvAskTimes, KeepsTheLatestTimeOfEachItem)
{
    CInvAskTimes times;
    EXPECT_EQ(times.Get(Tx(1)), 0) << "an item never asked for";
    times.Set(Tx(1), 500);
    times.Set(Tx(2), 700);
    times.Set(Tx(1), 900);
    EXPECT_EQ(times.Get(Tx(1)), 900);
    EXPECT_EQ(times.Get(Tx(2)), 700);
    EXPECT_EQ(times.Size(), 2u);
    times.Erase(Tx(1));
    times.Erase(Tx(3));
    EXPECT_FALSE(times.Has(Tx(1)));
    EXPECT_EQ(times.Get(Tx(1)), 0);
    EXPECT_EQ(times.Size(), 1u);
}

TEST(InvAskTimes, WhenFullTheEarliestTimeMakesRoom)
{
    CInvAskTimes times(3);
    times.Set(Tx(1), 300);
    times.Set(Tx(2), 100);
    times.Set(Tx(3), 200);
    // Item 2 had the earliest time, until it was moved later than all others.
    times.Set(Tx(2), 400);
    times.Set(Tx(4), 50);
    EXPECT_EQ(times.Size(), 3u);
    EXPECT_FALSE(times.Has(Tx(3)));
    EXPECT_TRUE(times.Has(Tx(1)) && times.Has(Tx(2)) && times.Has(Tx(4)));
    // A new item always gets in, even when its own time is the earliest.
    times.Set(Tx(5), 10);
    EXPECT_TRUE(times.Has(Tx(5)));
    EXPECT_FALSE(times.Has(Tx(4)));
    EXPECT_EQ(times.Size(), 3u);
}

TEST(InvAskTimes, UpdateHandsOverTheItemsTimeAndStoresTheNewOne)
{
    CInvAskTimes times(2);
    std::vector<int64_t> vSeen;
    auto later = [&](int64_t nPrev) {
        vSeen.push_back(nPrev);
        return nPrev + 100;
    };
    EXPECT_EQ(times.Update(Tx(1), later), 100);
    EXPECT_EQ(times.Update(Tx(1), later), 200);
    EXPECT_EQ(times.Update(Tx(2), later), 100);
    EXPECT_EQ(vSeen, (std::vector<int64_t>{0, 100, 0}));
    EXPECT_EQ(times.Get(Tx(1)), 200);
    // Full: the earliest (item 2) makes room, and the table still finds every item it holds.
    EXPECT_EQ(times.Update(Tx(3), later), 100);
    EXPECT_FALSE(times.Has(Tx(2)));
    EXPECT_EQ(times.Get(Tx(1)), 200);
    EXPECT_EQ(times.Get(Tx(3)), 100);
    times.Set(Tx(3), 50);
    times.Set(Tx(4), 60);
    EXPECT_FALSE(times.Has(Tx(3))) << "the moved time counts";
    EXPECT_EQ(times.Size(), 2u);
}
