#include "chain/reward.h"

#include "util/check.h"
#include "util/strencodings.h"

#include <random>
#include <string>

namespace {

// The subsidy bands below 600,000: the first height of the band, where the seed starts in the hash
// text, and the largest draw.
struct SubsidyBand
{
    int32_t nFirstHeight;
    size_t nSeedPos;
    int32_t nLargestDraw;
};

const SubsidyBand SUBSIDY_BANDS[] = {
    {0, 7, 999999},      {100000, 7, 499999}, {200000, 6, 249999},
    {300000, 7, 124999}, {400000, 7, 62499},  {500000, 6, 31249},
};

const size_t SEED_DIGITS = 7;
const int32_t FIXED_SUBSIDY_HEIGHT = 600000;
const int64_t FIXED_SUBSIDY = 10000 * COIN_UNITS;
// Blocks 156,042 to 158,922 pay one coin.
const uint32_t ONE_COIN_FIRST_HEIGHT = 156042;
const uint32_t ONE_COIN_BLOCKS_AFTER_FIRST = 2880;

// The first output of std::mt19937 seeded with nSeed. The standard's first output is made from
// words 0, 1 and 397 of the seeded state, so only the seeding up to word 397 is done, not the whole
// state of 624 words and its twist (the reward of every block connected draws once).
uint32_t FirstMersenneTwisterOutput(uint32_t nSeed)
{
    const uint32_t x0 = nSeed;
    uint32_t x = nSeed;
    uint32_t x1 = 0;
    for (uint32_t i = 1; i <= 397; i++) {
        x = 1812433253u * (x ^ (x >> 30)) + i;
        if (i == 1) x1 = x;
    }
    const uint32_t y = (x0 & 0x80000000u) | (x1 & 0x7fffffffu);
    uint32_t z = x ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
    z ^= z >> 11;
    z ^= (z << 7) & 0x9d2c5680u;
    z ^= (z << 15) & 0xefc60000u;
    z ^= z >> 18;
    return z;
}

} // namespace

int32_t UniformRandomInRange(uint32_t nSeed, int32_t nLargest)
{
    ALWAYS_ASSERT(1 <= nLargest && "min_arg <= max_arg");

    const uint32_t nRange = static_cast<uint32_t>(nLargest) - 1;
    if (nRange == 0) return 1;

    const uint32_t nGenRange = 0xFFFFFFFFu;
    uint32_t nBucket = nGenRange / (nRange + 1);
    if (nGenRange % (nRange + 1) == nRange) nBucket++;
    // The draws are the outputs of the standard 32-bit Mersenne Twister with its standard seeding;
    // the first one nearly always falls in the range.
    const uint32_t rFirst = FirstMersenneTwisterOutput(nSeed) / nBucket;
    if (rFirst <= nRange) return static_cast<int32_t>(1 + rFirst);
    std::mt19937 gen(nSeed);
    gen.discard(1);
    for (;;) {
        const uint32_t r = static_cast<uint32_t>(gen()) / nBucket;
        if (r <= nRange) return static_cast<int32_t>(1 + r);
    }
}

int64_t ComputeBlockReward(int32_t nHeight, int64_t nFees, const uint256& hashPrev)
{
    int64_t nSubsidy;
    if (nHeight >= FIXED_SUBSIDY_HEIGHT) {
        nSubsidy = FIXED_SUBSIDY;
    } else {
        const SubsidyBand* pband = &SUBSIDY_BANDS[0];
        for (const SubsidyBand& band : SUBSIDY_BANDS)
            if (nHeight >= band.nFirstHeight) pband = &band;
        const std::string strHash = hashPrev.ToHex();
        const uint32_t nSeed =
            static_cast<uint32_t>(HexTextToInt(strHash.substr(pband->nSeedPos, SEED_DIGITS).c_str()));
        nSubsidy = (1 + static_cast<int64_t>(UniformRandomInRange(nSeed, pband->nLargestDraw))) * COIN_UNITS;
    }

    if (static_cast<uint32_t>(nHeight) - ONE_COIN_FIRST_HEIGHT <= ONE_COIN_BLOCKS_AFTER_FIRST)
        nSubsidy = COIN_UNITS;

    return nSubsidy + nFees;
}
