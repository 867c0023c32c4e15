#include "chain/chainwork.h"

#include "crypto/bignum.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

CBigNum Pow2(unsigned int n)
{
    return CBigNum(1) << n;
}

} // namespace

// Sums and comparisons agree with those of CBigNum wherever the sum stays below 2^256, the carry
// running through every word; a sum beyond stays at 2^256 - 1.
TEST(CChainWork, AddsAndComparesAsCBigNum)
{
    const CBigNum bnMax = Pow2(256) - 1;
    const struct
    {
        CBigNum bnA;
        CBigNum bnB;
        CBigNum bnSum; // expected sum
    } cases[] = {
        {0, 0, 0},
        {1048592, 1048592, 2097184},
        {Pow2(64) - 1, 1, Pow2(64)},                            // carry into the second word
        {Pow2(192) - 1, 1, Pow2(192)},                          // carry through three words
        {Pow2(128) + (Pow2(64) - 1), Pow2(64) + 1, Pow2(128) + Pow2(65)},
        {Pow2(255), Pow2(255) - 1, bnMax},                      // the largest sum
        {Pow2(255), Pow2(255), bnMax},                          // would be 2^256
        {bnMax, bnMax, bnMax},
        {Pow2(200) * 3, Pow2(63) * 5, Pow2(200) * 3 + Pow2(63) * 5},
        // Across 2^127, where a value leaves the entry for the words it holds outside.
        {Pow2(127) - 2, 1, Pow2(127) - 1},                      // the largest inline sum
        {Pow2(127) - 1, 1, Pow2(127)},                          // the smallest held one
        {Pow2(126), Pow2(126), Pow2(127)},
        {Pow2(127) - 1, Pow2(127) - 1, Pow2(128) - 2},          // two inline values, a held sum
        {Pow2(127), Pow2(127) - 1, Pow2(128) - 1},              // held and inline
        {Pow2(127) - 1, Pow2(127), Pow2(128) - 1},
        {Pow2(127), 0, Pow2(127)},
        {Pow2(128) - 1, 1, Pow2(128)},
        {Pow2(127), Pow2(127), Pow2(128)},
        {Pow2(127) + 1, Pow2(127), Pow2(128) + 1},              // equal but for the last word
    };
    for (const auto& c : cases) {
        const CChainWork a(c.bnA);
        const CChainWork b(c.bnB);
        const std::string strCase = c.bnA.ToString(16) + " + " + c.bnB.ToString(16);
        EXPECT_EQ((a + b).GetBigNum(), c.bnSum) << strCase;
        CChainWork sum = a;
        sum += b;
        EXPECT_EQ(sum.GetBigNum(), c.bnSum) << strCase;
        EXPECT_EQ(a.GetBigNum(), c.bnA) << strCase;
        // The order of the values, decided in whichever word they differ.
        EXPECT_EQ(a < b, c.bnA < c.bnB) << strCase;
        EXPECT_EQ(a <= b, c.bnA <= c.bnB) << strCase;
        EXPECT_EQ(a > b, c.bnA > c.bnB) << strCase;
        EXPECT_EQ(a >= b, c.bnA >= c.bnB) << strCase;
        EXPECT_EQ(a == b, c.bnA == c.bnB) << strCase;
        EXPECT_EQ(a != b, c.bnA != c.bnB) << strCase;
        // Text as the log shows it.
        EXPECT_EQ(sum.ToString(), c.bnSum.ToString()) << strCase;
    }
}

// A CBigNum out of the range is clamped into it; against a CBigNum the value compares as one.
TEST(CChainWork, TakesCBigNumsOutOfItsRangeClamped)
{
    const struct
    {
        CBigNum bn;
        CBigNum bnTaken;
    } cases[] = {
        {-1, 0},
        {-(Pow2(100)), 0},
        {Pow2(256), Pow2(256) - 1},
        {Pow2(300) + 7, Pow2(256) - 1},
        {Pow2(256) - 1, Pow2(256) - 1},
    };
    for (const auto& c : cases) {
        CChainWork work;
        work = c.bn;
        EXPECT_EQ(work.GetBigNum(), c.bnTaken) << c.bn.ToString(16);
        EXPECT_EQ(CChainWork(c.bn), work) << c.bn.ToString(16);
        EXPECT_TRUE(work == c.bnTaken) << c.bn.ToString(16);
        EXPECT_TRUE(work < c.bnTaken + 1) << c.bn.ToString(16);
    }
}

// The decimal text is made without the big-number library, in groups of 19 digits: it must be
// CBigNum's at every group boundary (zeros inside a group included) and at the bound.
TEST(CChainWork, DecimalTextIsCBigNums)
{
    CBigNum bnTen19 = 1;
    for (int i = 0; i < 19; i++)
        bnTen19 *= 10;
    const std::vector<CBigNum> values = {
        0, 1, 9, 10, bnTen19 - 1, bnTen19, bnTen19 + 1, bnTen19 * bnTen19 - 1, bnTen19 * bnTen19,
        bnTen19 * bnTen19 * 7 + 5, Pow2(64) - 1, Pow2(64), Pow2(128) + 3, Pow2(255), Pow2(256) - 1,
    };
    for (const CBigNum& bn : values) {
        EXPECT_EQ(bn.ToString(), CChainWork(bn).ToString()) << bn.ToString(16);
        EXPECT_EQ(bn.ToString(16), CChainWork(bn).ToString(16));
    }
}

// A value of 2^127 and more is held outside the object, one below is not, whatever made it; the
// two forms order and compare as the values do, and a copy, a move or an assignment of either form
// over either form gives the value and leaves the source as it was (or 0 after a move).
TEST(CChainWork, HeldAndInlineValuesAcrossTwoToThe127)
{
    const std::vector<CBigNum> values = {0, 1, Pow2(64), Pow2(127) - 2, Pow2(127) - 1, Pow2(127), Pow2(127) + 1,
                                         Pow2(128), Pow2(192) + 5, Pow2(256) - 1};
    for (const CBigNum& bnA : values) {
        const CChainWork a(bnA);
        const std::string strA = bnA.ToString(16);
        EXPECT_EQ(a.IsHeld(), bnA >= Pow2(127)) << strA;
        {
            CChainWork copy(a);
            EXPECT_EQ(copy.GetBigNum(), bnA) << strA;
            EXPECT_EQ(copy.IsHeld(), a.IsHeld()) << strA;
            CChainWork moved(std::move(copy));
            EXPECT_EQ(moved.GetBigNum(), bnA) << strA;
            EXPECT_EQ(copy.GetBigNum(), CBigNum(0)) << strA;
        }
        for (const CBigNum& bnB : values) {
            const CChainWork b(bnB);
            const std::string strCase = strA + " over " + bnB.ToString(16);
            EXPECT_EQ(a < b, bnA < bnB) << strCase;
            EXPECT_EQ(a == b, bnA == bnB) << strCase;
            EXPECT_EQ(a > b, bnA > bnB) << strCase;
            CChainWork target(bnB);
            target = a;
            EXPECT_EQ(target.GetBigNum(), bnA) << strCase;
            EXPECT_EQ(target.IsHeld(), a.IsHeld()) << strCase;
            EXPECT_EQ(a.GetBigNum(), bnA) << strCase;
            CChainWork source(bnA);
            target = CChainWork(bnB);
            target = std::move(source);
            EXPECT_EQ(target.GetBigNum(), bnA) << strCase;
            // The same value made another way is equal to it: one form for every value.
            target = bnA;
            EXPECT_EQ(target, a) << strCase;
            target = CChainWork(bnB);
            EXPECT_EQ(target.GetBigNum(), bnB) << strCase;
        }
    }
    // A held value whose sum saturates, and a held value assigned over itself.
    CChainWork work(Pow2(255));
    work += CChainWork(Pow2(255));
    EXPECT_EQ(work, CChainWork::Max());
    const CChainWork& self = work;
    work = self;
    EXPECT_EQ(work, CChainWork::Max());
}
