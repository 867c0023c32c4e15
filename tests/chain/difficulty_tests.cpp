#include "chain/block.h"
#include "chain/chainparams.h"
#include "chain/difficulty.h"
#include "crypto/bignum.h"
#include "util/network.h"
#include "util/strencodings.h"

#include "chain/syntheticchain.h"
#include "common/logcapture.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <string>
#include <utility>
#include <vector>

namespace {

const uint32_t LIMIT = 0x1e0fffff;
const uint32_t BITS = 0x1c0ffff0; // an ordinary target, well below the limit

// The compact form of the target nBits scaled by nNum / nDen (multiplication first).
uint32_t Scaled(uint32_t nBits, int64_t nNum, int64_t nDen)
{
    CBigNum bn;
    bn.SetCompactBits(nBits);
    return (bn * CBigNum(nNum) / CBigNum(nDen)).GetCompactBits();
}

CBlock BlockAt(uint32_t nTime)
{
    CBlock block;
    block.nTime = nTime;
    return block;
}

// The bits GetNextWorkRequired asks of a block nDelay seconds after pindexLast.
uint32_t NextWorkAfter(const CBlockIndexEntry* pindexLast, uint32_t nDelay = 60)
{
    CBlock block = BlockAt(pindexLast->nTime + nDelay);
    return GetNextWorkRequired(pindexLast, &block);
}

class TestNetworkScope
{
public:
    TestNetworkScope() { fTestNetwork = true; }
    ~TestNetworkScope() { fTestNetwork = false; }
};

// The 241 entries from nParentHeight - 240 to nParentHeight, 60 seconds apart, except that the
// parent's time makes the interval (parent time minus the time 240 blocks before) last
// nTimespan seconds.
CBlockIndexEntry* IntervalEndingAt(CSyntheticChain& chain, int64_t nTimespan, uint32_t nBits)
{
    const uint32_t nStart = 2000000;
    chain.AppendSpaced(240, 60, nBits, nStart);
    return chain.Append(static_cast<uint32_t>(nStart + nTimespan), nBits);
}

class Retarget : public MainNetworkTest
{
};
class RetargetV1 : public MainNetworkTest
{
};
class RetargetV2 : public MainNetworkTest
{
};

} // namespace

TEST_F(RetargetV1, FirstRetargetMeasuresFromTheGenesisBlock)
{
    // Heights 0 to 239. The genesis block is 5000 seconds before block 1, so measuring from block 1
    // (240 steps would run past the genesis block) would give a different timespan.
    CSyntheticChain chain;
    chain.Append(1000000, BITS);
    chain.Append(1005000, BITS);
    chain.AppendSpaced(238, 60, BITS);
    ASSERT_EQ(239, chain.Tip()->nHeight);
    EXPECT_EQ(Scaled(BITS, 5000 + 238 * 60, 14400), NextWorkAfter(chain.Tip()));
}

TEST_F(RetargetV1, LaterRetargetsMeasure240Blocks)
{
    // Heights 0 to 479: the interval of the retarget at 480 starts at block 239, not 240.
    CSyntheticChain chain;
    chain.AppendSpaced(240, 60, BITS, 1000000);    // heights 0..239
    chain.Append(chain.Tip()->nTime + 3000, BITS); // height 240, 3000 s after 239
    chain.AppendSpaced(239, 60, BITS);             // heights 241..479
    ASSERT_EQ(479, chain.Tip()->nHeight);
    EXPECT_EQ(Scaled(BITS, 3000 + 239 * 60, 14400), NextWorkAfter(chain.Tip()));
}

TEST_F(RetargetV1, TimespanBoundsFollowTheParentsHeight)
{
    const struct
    {
        int32_t nParentHeight;
        int64_t nTimespan;
        int64_t nBounded;
    } cases[] = {
        {4799, 800, 900},                            // parent below 5000: at most 16 times harder
        {4799, 14400, 14400},                        // balanced: unchanged
        {5039, 800, 1800},                           // first retarget with the parent at 5000 or above
        {9839, 800, 1800},                           // last retarget below 10000
        {10079, 800, 3600},                          // first retarget with the parent at 10000 or above
        {10079, -500, 3600},                         // the last block's time before the first's
        {4799, -500, 900},     {4799, 57600, 57600}, // at most 4 times easier
        {4799, 100000, 57600}, {156000 - 1, 100000, 57600},
    };
    for (const auto& c : cases) {
        CSyntheticChain chain(c.nParentHeight - 240);
        CBlockIndexEntry* pindexLast = IntervalEndingAt(chain, c.nTimespan, BITS);
        ASSERT_EQ(c.nParentHeight, pindexLast->nHeight);
        uint32_t nResult = 0;
        std::string strLog = CaptureDebugLog([&] { nResult = NextWorkAfter(pindexLast); });
        EXPECT_EQ(Scaled(BITS, c.nBounded, 14400), nResult) << c.nParentHeight << " " << c.nTimespan;
        EXPECT_NE(std::string::npos, strLog.find(FormatString("nActualTimespan = %" PRId64 "  before bounds",
                                                              static_cast<int64_t>(c.nTimespan))));
        EXPECT_NE(std::string::npos,
                  strLog.find(FormatString("nTargetTimespan = 14400    nActualTimespan = %" PRId64 "\n",
                                           static_cast<int64_t>(c.nBounded))));
    }
}

TEST_F(RetargetV1, RetargetNeverPassesTheLimit)
{
    CSyntheticChain chain(4799 - 240);
    CBlockIndexEntry* pindexLast = IntervalEndingAt(chain, 100000, LIMIT);
    uint32_t nResult = 0;
    std::string strLog = CaptureDebugLog([&] { nResult = NextWorkAfter(pindexLast); });
    EXPECT_EQ(LIMIT, nResult);
    EXPECT_NE(std::string::npos, strLog.find("height 4800, retarget V1\n"));
    EXPECT_NE(std::string::npos, strLog.find("GetNextWorkRequired RETARGET\n"));
    EXPECT_NE(
        std::string::npos,
        strLog.find("Before: 1e0fffff  00000fffff000000000000000000000000000000000000000000000000000000\n"));
    EXPECT_NE(
        std::string::npos,
        strLog.find("After:  1e0fffff  00000fffffffffffffffffffffffffffffffffffffffffffffffffffffffffff\n"));
}

TEST_F(RetargetV1, BetweenRetargetsTheParentsBitsStand)
{
    // Not even re-encoded: 0x1d000fff is not in canonical form.
    CSyntheticChain chain(1000);
    chain.AppendSpaced(3, 1, 0x1d000fff);
    EXPECT_EQ(0x1d000fffu, NextWorkAfter(chain.Tip(), 100000));
}

TEST_F(Retarget, SwitchOfRulesAroundTheReset)
{
    // Heights 156039 to 156042, the last three 61 seconds apart.
    CSyntheticChain chain(156039);
    chain.AppendSpaced(4, 61, BITS);
    CBlock block = BlockAt(chain.Tip()->nTime + 1);

    // Next height 156041: V1, no retarget (156041 is not a multiple of 240), the parent's bits.
    uint32_t nResult = 0;
    std::string strLog =
        CaptureDebugLog([&] { nResult = GetNextWorkRequired(chain.AtHeight(156040), &block); });
    EXPECT_EQ(BITS, nResult);
    EXPECT_EQ("height 156041, retarget V1\n", strLog);

    // Next height 156042: the limit, and nothing logged.
    strLog = CaptureDebugLog([&] { nResult = GetNextWorkRequired(chain.AtHeight(156041), &block); });
    EXPECT_EQ(LIMIT, nResult);
    EXPECT_EQ("", strLog);

    // Next height 156043: V2 on the spacing between 156042 and 156041.
    strLog = CaptureDebugLog([&] { nResult = GetNextWorkRequired(chain.AtHeight(156042), &block); });
    EXPECT_EQ(Scaled(BITS, 2 * 61 + 1740, 1860), nResult);
    EXPECT_EQ("height 156043, retarget V2\n", strLog);
}

TEST_F(RetargetV2, MovingAverageOfTheLastSpacing)
{
    const struct
    {
        int64_t nSpacing;
        int64_t nNum;
        const char* what;
    } cases[] = {
        {60, 1860, "balanced"},
        {61, 1862, "a second late"},
        {59, 1858, "a second early"},
        {0, 1740, "same second"},
        {-30, 1740, "parent before grandparent counts as 0"},
        {3600, 2 * 3600 + 1740, "no upper bound on the spacing"},
    };
    for (const auto& c : cases) {
        CSyntheticChain chain(200000);
        chain.Append(3000000, BITS);
        chain.Append(3000100, BITS);
        CBlockIndexEntry* pindexLast = chain.Append(static_cast<uint32_t>(3000100 + c.nSpacing), BITS);
        EXPECT_EQ(Scaled(BITS, c.nNum, 1860), GetNextWorkRequiredV2(pindexLast)) << c.what;
    }
}

TEST_F(RetargetV2, ResultIsReencodedAndCapped)
{
    CSyntheticChain chain(200000);
    chain.AppendSpaced(3, 60, 0x1d000fff);
    // Spacing 60 keeps the number; the non-canonical compact form comes back canonical.
    EXPECT_EQ(0x1c0fff00u, GetNextWorkRequiredV2(chain.Tip()));

    CSyntheticChain slow(200000);
    slow.AppendSpaced(2, 60, LIMIT);
    slow.Append(slow.Tip()->nTime + 100000, LIMIT);
    EXPECT_EQ(LIMIT, GetNextWorkRequiredV2(slow.Tip()));
}

TEST_F(RetargetV2, WithoutTwoAncestorsTheLimit)
{
    CSyntheticChain chain(200000);
    chain.Append(3000000, BITS);
    EXPECT_EQ(LIMIT, GetNextWorkRequiredV2(chain.Tip()));
    chain.Append(3000060, BITS);
    EXPECT_EQ(LIMIT, GetNextWorkRequiredV2(chain.Tip()));
    chain.Append(3000120, BITS);
    EXPECT_EQ(BITS, GetNextWorkRequiredV2(chain.Tip()));
    EXPECT_EQ(LIMIT, GetNextWorkRequiredV2(nullptr));
}

TEST_F(RetargetV1, TestNetworkLateBlocksGetTheLimit)
{
    TestNetworkScope testnet;
    CSyntheticChain chain(475);
    chain.AppendSpaced(5, 60, BITS); // heights 475..479; 480 is a retarget height
    chain.AppendSpaced(1, 60, BITS); // 480
    CBlockIndexEntry* pindexLast = chain.Append(chain.Tip()->nTime + 60, BITS); // 481

    EXPECT_EQ(LIMIT, NextWorkAfter(pindexLast, 121)); // late
    EXPECT_EQ(BITS, NextWorkAfter(pindexLast, 120));  // on time
    // On the main network lateness does not matter.
    fTestNetwork = false;
    EXPECT_EQ(BITS, NextWorkAfter(pindexLast, 121));
}

TEST_F(RetargetV1, TestNetworkWalksBackOverResets)
{
    TestNetworkScope testnet;
    const uint32_t OTHER = 0x1c0aaaaa;
    const struct
    {
        const char* what;
        int32_t nFirstHeight;
        // Time and bits of the entries, from nFirstHeight up.
        std::vector<std::pair<uint32_t, uint32_t>> vEntries;
        // The bits of the next block, on time.
        uint32_t nExpected;
    } cases[] = {
        {"the walk stops at a retarget height even when that block's target is the limit: 480 was "
         "retargeted to the limit, 481 and 482 were late",
         479,
         {{5000000, OTHER}, {5000060, LIMIT}, {5000400, LIMIT}, {5000700, LIMIT}},
         LIMIT},
        {"it stops at the first entry that is not a reset: 492 and 493 were late",
         490,
         {{5000000, OTHER}, {5000060, BITS}, {5000400, LIMIT}, {5000700, LIMIT}},
         BITS},
        {"it stops at an entry without a parent too, whatever that entry carries",
         0,
         {{5000000, LIMIT}, {5000400, LIMIT}, {5000800, LIMIT}},
         LIMIT},
    };
    for (const auto& c : cases) {
        CSyntheticChain chain(c.nFirstHeight);
        for (const auto& [nTime, nBits] : c.vEntries)
            chain.Append(nTime, nBits);
        EXPECT_EQ(c.nExpected, NextWorkAfter(chain.Tip())) << c.what;
    }
}

TEST_F(RetargetV1, TestNetworkLatenessIsComparedWithoutWrapping)
{
    TestNetworkScope testnet;
    CSyntheticChain chain(1000);
    chain.AppendSpaced(2, 1, BITS, 0xFFFFFFF0u);
    // The parent's time + 120 passes 2^32; the block 15 seconds later is on time.
    CBlock block = BlockAt(0xFFFFFFFFu);
    EXPECT_EQ(BITS, GetNextWorkRequired(chain.Tip(), &block));
}
