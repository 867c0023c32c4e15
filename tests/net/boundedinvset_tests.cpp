/*
 * Checks the eviction order of CBoundedInvSet through the results of insert, size and contains,
 * with transaction entries that differ only in their number.
 */
#include "net/boundedinvset.h"

#include <gtest/gtest.h>

namespace {

CInv Tx(uint64_t n)
{
    return CInv(INV_TYPE_TX, uint256(n));
}

} // namespace

TEST(BoundedInvSet, TheOldestEntryLeavesFirstAndADuplicateDoesNotAge)
{
    CBoundedInvSet set(3);
    EXPECT_TRUE(set.insert(Tx(1)));
    EXPECT_TRUE(set.insert(Tx(2)));
    EXPECT_TRUE(set.insert(Tx(3)));
    // Present already: nothing changes, in particular entry 1 stays the oldest.
    EXPECT_FALSE(set.insert(Tx(1)));
    EXPECT_TRUE(set.insert(Tx(4)));
    EXPECT_EQ(set.size(), 3u);
    EXPECT_FALSE(set.contains(Tx(1)));
    EXPECT_TRUE(set.contains(Tx(2)));
    EXPECT_TRUE(set.contains(Tx(4)));
    // An entry pushed out counts as new again.
    EXPECT_TRUE(set.insert(Tx(1)));
    EXPECT_FALSE(set.contains(Tx(2)));
}

TEST(BoundedInvSet, ZeroIsUnboundedAndANewMaximumDropsTheOldest)
{
    CBoundedInvSet set;
    for (uint64_t n = 0; n < 2000; n++)
        set.insert(Tx(n));
    EXPECT_EQ(set.size(), 2000u);
    // Entries went in by rising number, so the cut from 2000 to 10 leaves 1990 to 1999; 1989 and
    // 1990 test the two sides of it.
    set.set_max_size(10);
    EXPECT_EQ(set.size(), 10u);
    EXPECT_FALSE(set.contains(Tx(1989)));
    EXPECT_TRUE(set.contains(Tx(1990)));
    EXPECT_TRUE(set.contains(Tx(1999)));
}
