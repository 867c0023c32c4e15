/*
 * Checks a sliding-window median. The constructor takes the window size and a first value that
 * counts as an element, input() adds a value and pushes out the oldest once the window is full,
 * and median() averages the two middle values of an even count.
 */
#include "util/runningmedian.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(RunningMedianTest, StartsWithInitialValue)
{
    CRunningMedian<int64_t> median(200, 0);
    EXPECT_EQ(median.size(), 1);
    EXPECT_EQ(median.median(), 0);
}

TEST(RunningMedianTest, OddAndEvenCounts)
{
    CRunningMedian<int> median(10, 5);
    median.input(1);
    EXPECT_EQ(median.median(), 3); // (1 + 5) / 2
    median.input(9);
    EXPECT_EQ(median.median(), 5);
    median.input(-4);
    // Sorted -4, 1, 5, 9: (1 + 5) / 2.
    EXPECT_EQ(median.median(), 3);
    EXPECT_EQ(median.sorted(), std::vector<int>({-4, 1, 5, 9}));

    // An even mean rounds toward zero on both sides.
    CRunningMedian<int> negative(10, -3);
    // The exact mean is -3.5; rounding down would give -4 here.
    negative.input(-4);
    EXPECT_EQ(negative.median(), -3);
    CRunningMedian<int> positive(10, 3);
    positive.input(4);
    EXPECT_EQ(positive.median(), 3);
}

TEST(RunningMedianTest, WindowDropsOldestValue)
{
    CRunningMedian<int> median(3, 100);
    median.input(1);
    median.input(2);
    EXPECT_EQ(median.size(), 3);
    EXPECT_EQ(median.median(), 2);
    median.input(3); // 100 drops out
    EXPECT_EQ(median.size(), 3);
    EXPECT_EQ(median.sorted(), std::vector<int>({1, 2, 3}));
    median.input(100); // 1 drops out
    EXPECT_EQ(median.sorted(), std::vector<int>({2, 3, 100}));
    EXPECT_EQ(median.median(), 3);
}

TEST(RunningMedianTest, EvenCountOfLargeValuesDoesNotOverflow)
{
    // The plain sum of these two would leave 64 bits. Their mean, INT64_MAX - 0.5, rounds toward
    // zero to INT64_MAX - 1.
    CRunningMedian<int64_t> median(10, INT64_MAX);
    median.input(INT64_MAX - 1);
    EXPECT_EQ(median.median(), INT64_MAX - 1);
    CRunningMedian<int64_t> low(10, INT64_MIN);
    low.input(INT64_MIN + 1);
    EXPECT_EQ(low.median(), INT64_MIN + 1);
    // The sum 4294967292 is too large for an int, though the mean fits.
    CRunningMedian<int> heights(10, 2147483647);
    heights.input(2147483645);
    EXPECT_EQ(heights.median(), 2147483646);
}
