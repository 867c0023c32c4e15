#include "util/random.h"

#include "common/tempdir.h"
#include "util/log.h"
#include "util/time.h"

#include <gtest/gtest.h>

#include <openssl/rand.h>

#include <stdexcept>

#include <set>
#include <string>

namespace {

int FailingBytes(unsigned char*, int)
{
    return 0;
}
int FailingStatus()
{
    return 0;
}

} // namespace

// A generator that cannot give bytes makes every draw throw instead of handing out what the
// buffer happened to hold.
TEST(RandomTest, AFailingGeneratorThrows)
{
    static const RAND_METHOD failing = {nullptr, FailingBytes, nullptr, nullptr, FailingBytes, FailingStatus};
    const RAND_METHOD* pDefault = RAND_get_rand_method();
    ASSERT_EQ(RAND_set_rand_method(&failing), 1);
    EXPECT_THROW(GetRandomUint256(), std::runtime_error);
    EXPECT_THROW(GetRandomUint64Below(10), std::runtime_error);
    EXPECT_THROW(GetRandomIntBelow(10), std::runtime_error);
    ASSERT_EQ(RAND_set_rand_method(pDefault), 1);
    EXPECT_NO_THROW(GetRandomUint256());
}

TEST(RandomTest, DegenerateBounds)
{
    for (int i = 0; i < 100; i++) {
        EXPECT_EQ(GetRandomUint64Below(0), 0u);
        EXPECT_EQ(GetRandomUint64Below(1), 0u);
        EXPECT_EQ(GetRandomIntBelow(1), 0);
        EXPECT_EQ(GetRandomIntBelow(0), 0);
        EXPECT_EQ(GetRandomIntBelow(-5), 0);
    }
}

TEST(RandomTest, SmallBoundIsUniform)
{
    // 30,000 draws over three values: each count is 10,000 with a standard deviation of about 82;
    // the band below is more than seven deviations wide.
    int nCounts[3] = {0, 0, 0};
    for (int i = 0; i < 30000; i++) {
        uint64_t n = GetRandomUint64Below(3);
        ASSERT_LT(n, 3u);
        nCounts[n]++;
    }
    for (int nCount : nCounts) {
        EXPECT_GT(nCount, 9400);
        EXPECT_LT(nCount, 10600);
    }
}

TEST(RandomTest, LargeBoundHasNoModuloBias)
{
    // With n = 2/3 of the 64-bit range, a plain modulo would fold the top third of the raw values
    // onto the bottom half of [0, n): two draws in three would land there instead of one in two.
    const uint64_t n = UINT64_MAX / 3 * 2;
    int nLow = 0;
    const int nDraws = 4000;
    for (int i = 0; i < nDraws; i++) {
        uint64_t r = GetRandomUint64Below(n);
        ASSERT_LT(r, n);
        if (r < n / 2) nLow++;
    }
    // Unbiased: 2,000 with a deviation of about 32; biased: about 2,667.
    EXPECT_GT(nLow, 1750);
    EXPECT_LT(nLow, 2250);
}

TEST(RandomTest, IntBelowStaysInRangeAndReachesEveryValue)
{
    std::set<int> seen;
    for (int i = 0; i < 2000; i++) {
        int n = GetRandomIntBelow(7);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 7);
        seen.insert(n);
    }
    EXPECT_EQ(seen.size(), 7u);
}

TEST(RandomTest, Uint256DrawsDiffer)
{
    uint256 a = GetRandomUint256();
    uint256 b = GetRandomUint256();
    EXPECT_NE(a, b);
    EXPECT_NE(a, uint256());
}

TEST(RandomTest, SystemStateIsMixedInAtMostEveryTenMinutes)
{
    CTempDirectory dir;
    CScopedEnv envDataHome("XDG_DATA_HOME", dir.Path().c_str());
    auto CountSeedLines = [&] {
        std::string strLog = ReadWholeFile(dir / "Solvenar/debug.log");
        size_t nCount = 0;
        for (size_t pos = 0; (pos = strLog.find("RandAddSeed() ", pos)) != std::string::npos; pos++)
            nCount++;
        return nCount;
    };

    // Ahead of any earlier mixing in this process, by the real clock or by an earlier run of this
    // test: each run starts at least ten minutes after the last one's latest time.
    static int64_t nRun = 0;
    const int64_t nBase = GetUnixTime() + 10000 * ++nRun;
    SetTimeOverride(nBase);
    RandAddSeed();
    EXPECT_EQ(CountSeedLines(), 1u);
    RandAddSeed();
    SetTimeOverride(nBase + 599);
    RandAddSeed();
    EXPECT_EQ(CountSeedLines(), 1u);
    SetTimeOverride(nBase + 600);
    RandAddSeed();
    EXPECT_EQ(CountSeedLines(), 2u);
    SetTimeOverride(0);

    // The line gives the byte count, at most the 250,000-byte buffer.
    std::string strLog = ReadWholeFile(dir / "Solvenar/debug.log");
    int nBytes = 0;
    ASSERT_EQ(sscanf(strLog.c_str(), "RandAddSeed() %d bytes\n", &nBytes), 1);
    EXPECT_GT(nBytes, 0);
    EXPECT_LE(nBytes, 250000);
}
