#include "chain/reward.h"
#include "util/strencodings.h"
#include "util/uint256.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

uint256 HashFromText(const std::string& str)
{
    uint256 hash;
    hash.SetFromHex(str);
    return hash;
}

const uint256 ZERO_HASH;
const uint256 COUNTING_HASH =
    HashFromText("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

} // namespace

TEST(UniformRandomInRange, EngineIsTheStandardMersenneTwister)
{
    // The draw relies on the raw outputs of the standard 32-bit generator and its seeding.
    EXPECT_EQ(3499211612u, std::mt19937(5489)());
    EXPECT_EQ(2357136044u, std::mt19937(0)());
}

TEST(UniformRandomInRange, DrawsAsTheStandardGeneratorOverManySeeds)
{
    // The first draw is computed without the generator: it must give the generator's own draws
    // over a spread of seeds and ranges (rejected first outputs included, in the widest range).
    const auto Reference = [](uint32_t nSeed, uint32_t nLargest) {
        std::mt19937 gen(nSeed);
        const uint32_t nRange = nLargest - 1;
        uint32_t nBucket = 0xFFFFFFFFu / (nRange + 1);
        if (0xFFFFFFFFu % (nRange + 1) == nRange) nBucket++;
        for (;;) {
            const uint32_t r = static_cast<uint32_t>(gen()) / nBucket;
            if (r <= nRange) return static_cast<int32_t>(1 + r);
        }
    };
    for (uint64_t nSeed = 0; nSeed <= 0xFFFFFFFFu; nSeed += 0x00100193u) {
        for (const uint32_t nLargest : {999999u, 31249u, 2u, 1500000000u}) {
            const uint32_t n = static_cast<uint32_t>(nSeed);
            ASSERT_EQ(Reference(n, nLargest), UniformRandomInRange(n, static_cast<int32_t>(nLargest)))
                << n << " " << nLargest;
        }
    }
}

TEST(UniformRandomInRange, BucketsWithRejection)
{
    const struct
    {
        uint32_t nSeed;
        int32_t nLargest;
        int32_t nExpected;
        const char* what;
    } cases[] = {
        {0, 1, 1, "a range of one value draws nothing"},
        {0, 999999, 548938, "first output 2357136044 / bucket 4294"},
        {0, 2, 2, "two values"},
        // 2^32 - 1 leaves a remainder of exactly the range for a power-of-two count, so the bucket
        // grows by one: 1791095845 / 65536 = 27329, where 65535 would give 27330.
        {1, 65536, 27330, "power-of-two count"},
        // Buckets of 2: outputs of 3,000,000,000 and above are rejected. Seed 5489's first output
        // 3499211612 is, its second, 581869302, gives 290934651.
        {5489, 1500000000, 290934652, "one rejected output"},
        {4, 1500000000, 1175172316, "two rejected outputs"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.nExpected, UniformRandomInRange(c.nSeed, c.nLargest)) << c.what;
}

TEST(ComputeBlockReward, ZeroHashRewardsByHeight)
{
    const struct
    {
        int32_t nHeight;
        int64_t nCoins;
    } cases[] = {
        {1, 548939},     {99999, 548939},  {100000, 274438}, {156041, 274438}, {156042, 1},
        {158922, 1},     {158923, 274438}, {199999, 274438}, {200000, 137212}, {300000, 68603},
        {400000, 34302}, {500000, 17151},  {599999, 17151},  {600000, 10000},  {2000000, 10000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.nCoins * COIN_UNITS, ComputeBlockReward(c.nHeight, 0, ZERO_HASH)) << c.nHeight;
}

TEST(ComputeBlockReward, SeedComesFromTheBandsCharactersOfTheHashText)
{
    // Characters 7 to 13 of the text are 789abcd, characters 6 to 12 are 6789abc.
    const struct
    {
        int32_t nHeight;
        int64_t nCoins;
    } cases[] = {
        {1, 888597}, {100000, 444248}, {200000, 193400}, {300000, 111050}, {400000, 55526}, {500000, 24174},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.nCoins * COIN_UNITS, ComputeBlockReward(c.nHeight, 0, COUNTING_HASH)) << c.nHeight;
}

TEST(ComputeBlockReward, OnlyTheSeedCharactersMatter)
{
    // Changing a character outside 6..13 leaves every band's reward alone; changing character 13
    // changes the bands that read 7..13 and not those that read 6..12.
    std::string str = COUNTING_HASH.ToHex();
    std::string strOutside = str;
    strOutside[5] = 'f';
    strOutside[14] = '0';
    std::string strThirteen = str;
    strThirteen[13] = '0';
    for (int32_t nHeight : {1, 100000, 200000, 300000, 400000, 500000}) {
        const int64_t nReward = ComputeBlockReward(nHeight, 0, COUNTING_HASH);
        EXPECT_EQ(nReward, ComputeBlockReward(nHeight, 0, HashFromText(strOutside))) << nHeight;
        const bool fReadsThirteen = nHeight != 200000 && nHeight != 500000;
        EXPECT_EQ(!fReadsThirteen, nReward == ComputeBlockReward(nHeight, 0, HashFromText(strThirteen)))
            << nHeight;
    }
}

TEST(ComputeBlockReward, FeesAreAddedInEveryBand)
{
    const int64_t nFees = 123456789;
    for (int32_t nHeight : {0, 1, 100000, 156042, 158922, 200000, 300000, 400000, 500000, 600000}) {
        EXPECT_EQ(ComputeBlockReward(nHeight, 0, COUNTING_HASH) + nFees,
                  ComputeBlockReward(nHeight, nFees, COUNTING_HASH))
            << nHeight;
    }
    EXPECT_EQ(COIN_UNITS + nFees, ComputeBlockReward(157000, nFees, COUNTING_HASH));
    EXPECT_EQ(10000 * COIN_UNITS + nFees, ComputeBlockReward(600000, nFees, COUNTING_HASH));
}

TEST(UniformRandomInRangeDeathTest, AnEmptyRangeStopsInEveryBuild)
{
    EXPECT_DEATH(UniformRandomInRange(1, 0), "1 <= nLargest");
    EXPECT_DEATH(UniformRandomInRange(1, -5), "1 <= nLargest");
}
