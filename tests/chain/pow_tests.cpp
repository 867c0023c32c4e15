#include "chain/chainparams.h"
#include "chain/pow.h"
#include "crypto/bignum.h"
#include "crypto/scrypt.h"
#include "util/network.h"
#include "util/uint256.h"

#include "chain/syntheticchain.h"
#include "common/logcapture.h"

#include <gtest/gtest.h>

namespace {

uint256 TargetOf(uint32_t nBits)
{
    CBigNum bn;
    bn.SetCompactBits(nBits);
    return bn.GetUint256();
}

uint256 HashWithByte(int nIndex, unsigned char value)
{
    uint256 hash;
    hash.begin()[nIndex] = value;
    return hash;
}

uint32_t Times(uint32_t nBits, int nFactor)
{
    CBigNum bn;
    bn.SetCompactBits(nBits);
    return (bn * nFactor).GetCompactBits();
}

class TestNetworkScope
{
public:
    TestNetworkScope() { fTestNetwork = true; }
    ~TestNetworkScope() { fTestNetwork = false; }
};

class CheckProofOfWorkTest : public MainNetworkTest
{
};
class ComputeMinimumWorkTest : public MainNetworkTest
{
};

} // namespace

TEST_F(CheckProofOfWorkTest, TargetOutsideTheAllowedRangeIsRefusedBeforeTheHash)
{
    const struct
    {
        uint32_t nBits;
        const char* what;
    } cases[] = {
        {0x00000000, "zero target"},
        {0x01003456, "mantissa byte that decodes to zero"},
        {0x04923456, "negative target (sign bit set)"},
        {0x01810000, "minus one"},
        {0x1e100000, "2^236, one above the limit"},
        {0x1f00ffff, "far above the limit"},
    };
    for (const auto& c : cases) {
        bool fResult = true;
        std::string strLog = CaptureDebugLog([&] { fResult = CheckProofOfWork(uint256(), c.nBits); });
        EXPECT_FALSE(fResult) << c.what;
        EXPECT_NE(std::string::npos, strLog.find("CheckProofOfWork() : nBits below minimum work")) << c.what;
    }
}

TEST_F(CheckProofOfWorkTest, CompactLimitItselfIsAllowed)
{
    EXPECT_TRUE(CheckProofOfWork(uint256(), 0x1e0fffff));
    EXPECT_TRUE(CheckProofOfWork(TargetOf(0x1e0fffff), 0x1e0fffff));
}

TEST_F(CheckProofOfWorkTest, HashComparesAsNumberWithByteZeroLeastSignificant)
{
    const uint32_t nBits = 0x1d00ffff;
    const uint256 target = TargetOf(nBits);
    CBigNum bnAbove(target);
    bnAbove += 1;
    CBigNum bnBelow(target);
    bnBelow = bnBelow - 1;

    const struct
    {
        uint256 hash;
        bool fPass;
        const char* what;
    } cases[] = {
        {target, true, "hash equal to the target"},
        {bnBelow.GetUint256(), true, "one below the target"},
        {bnAbove.GetUint256(), false, "one above the target"},
        // Byte 0 is the least significant: all of it set is still a tiny number.
        {HashWithByte(0, 0xff), true, "only the lowest byte set"},
        // Byte 31 is the most significant: a single low bit there is far above the target.
        {HashWithByte(31, 0x01), false, "only the highest byte set"},
        // The target is 0xffff << 208: its top byte is byte 27.
        {HashWithByte(27, 0xff), true, "top byte of the target"},
        {HashWithByte(28, 0x01), false, "just above the target's top byte"},
    };
    for (const auto& c : cases) {
        bool fResult = !c.fPass;
        std::string strLog = CaptureDebugLog([&] { fResult = CheckProofOfWork(c.hash, nBits); });
        EXPECT_EQ(c.fPass, fResult) << c.what;
        if (!c.fPass) {
            EXPECT_NE(std::string::npos, strLog.find("CheckProofOfWork() : hash doesn't match nBits"))
                << c.what;
        }
    }
}

TEST_F(CheckProofOfWorkTest, ScryptOutputIsReadLittleEndian)
{
    // The scrypt hash of 80 zero bytes begins 16 1d 08 and ends 4b 69: read with byte 0 least
    // significant its top byte is 0x69, far above any allowed target.
    const unsigned char zero[80] = {};
    uint256 hash;
    ScryptHash(zero, hash.begin());
    EXPECT_EQ("694b3a55a61339b43c01421b13f710e22e33a7eabda1cd48103bb9f376081d16", hash.ToHex());
    bool fResult = true;
    CaptureDebugLog([&] { fResult = CheckProofOfWork(hash, 0x1e0fffff); });
    EXPECT_FALSE(fResult);
}

TEST_F(ComputeMinimumWorkTest, EveryStartedPeriodAllowsFourTimesEasier)
{
    const uint32_t nBase = 0x1b0404cb;
    const struct
    {
        int64_t nTime;
        uint32_t nExpected;
    } cases[] = {
        {-1, nBase},
        {0, nBase},
        {1, Times(nBase, 4)},
        {57600, Times(nBase, 4)},
        {57601, Times(nBase, 16)},
        {3 * 57600, Times(nBase, 64)},
        {3 * 57600 + 1, Times(nBase, 256)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.nExpected, ComputeMinimumWork(nBase, c.nTime)) << c.nTime;
}

TEST_F(ComputeMinimumWorkTest, ResultIsCanonicalAndNeverPastTheLimit)
{
    // A base in non-canonical compact form comes back canonical.
    EXPECT_EQ(0x03010000u, ComputeMinimumWork(0x04000100, 0));
    // A base at the limit stays there whatever the time.
    for (int64_t nTime : {0, 1, 57601, 10000000})
        EXPECT_EQ(0x1e0fffffu, ComputeMinimumWork(0x1e0fffff, nTime)) << nTime;
    // Four times 0x03ffff fits below the limit; sixteen times does not.
    EXPECT_EQ(0x1e0ffffcu, ComputeMinimumWork(0x1e03ffff, 1));
    EXPECT_EQ(0x1e0fffffu, ComputeMinimumWork(0x1e03ffff, 57601));
}

TEST_F(ComputeMinimumWorkTest, TestNetworkAllowsTheLimitAfterTwoMinutes)
{
    TestNetworkScope testnet;
    const uint32_t nBase = 0x1b0404cb;
    EXPECT_EQ(0x1e0fffffu, ComputeMinimumWork(nBase, 121));
    EXPECT_EQ(Times(nBase, 4), ComputeMinimumWork(nBase, 120));
    EXPECT_EQ(nBase, ComputeMinimumWork(nBase, 0));
}
