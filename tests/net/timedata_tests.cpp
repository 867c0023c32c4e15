#include "net/timedata.h"

#include "common/freshnetstate.h"
#include "common/tempdir.h"
#include "util/args.h"
#include "util/log.h"
#include "util/time.h"
#include "util/uisignals.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

const int64_t nNow = 1300000000;

// Each test runs on a network state of its own: a fresh sample window, offset and warning flag.
class TimeDataTest : public ::testing::Test
{
protected:
    CTempDirectory dir;
    CScopedEnv envDataHome{"XDG_DATA_HOME", dir.Path().c_str()};
    std::vector<std::string> vBoxes;
    boost::signals2::scoped_connection connBox;
    int nNextAddress = 1;

    void SetUp() override
    {
        SetTimeOverride(nNow);
        connBox = coreUISignals.ShowMessageBox.connect(
            [this](const std::string& message, const std::string& caption, int style) {
                vBoxes.push_back(caption + "|" + message + "|" + std::to_string(style));
            });
    }
    void TearDown() override { SetTimeOverride(0); }

    static CNetAddr Address(int n)
    {
        unsigned char bytes[16] = {
            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 10, 0, (unsigned char)(n >> 8), (unsigned char)n};
        CNetAddr addr;
        addr.SetRawBytes(bytes);
        return addr;
    }

    // A sample from a peer not seen before.
    void AddFromNewPeer(int64_t nOffset) { AddTimeSample(Address(nNextAddress++), nNow + nOffset); }

    std::string LogText() const { return ReadWholeFile(dir / "Solvenar/debug.log"); }
};

const char* const pszClockWarning =
    "Warning: Please check that your computer's date and time are correct.  If "
    "your clock is wrong Solvenar will not work properly.";

} // namespace

TEST_F(TimeDataTest, OffsetIsFirstEvaluatedAtFiveHeldValues)
{
    for (int i = 0; i < 3; i++) {
        AddFromNewPeer(60);
        EXPECT_EQ(GetNetworkTimeOffset(), 0) << "held " << i + 2;
    }
    AddFromNewPeer(60);
    // Sorted 0, 60, 60, 60, 60.
    EXPECT_EQ(GetNetworkTimeOffset(), 60);
    EXPECT_EQ(GetNetworkTime(), nNow + 60);
    EXPECT_TRUE(vBoxes.empty());

    std::string strLog = LogText();
    EXPECT_NE(strLog.find("Added time data, samples 2, offset +60 (+1 minutes)\n"), std::string::npos);
    EXPECT_NE(strLog.find("Added time data, samples 5, offset +60 (+1 minutes)\n"), std::string::npos);
    EXPECT_NE(strLog.find("nTimeOffset = +60  (+1 minutes)\n"), std::string::npos);
    // Only the fifth value was evaluated.
    EXPECT_EQ(strLog.find("nTimeOffset"), strLog.rfind("nTimeOffset"));
}

TEST_F(TimeDataTest, OnlyOddCountsChangeTheOffset)
{
    for (int i = 0; i < 4; i++)
        AddFromNewPeer(100);
    EXPECT_EQ(GetNetworkTimeOffset(), 100);
    AddFromNewPeer(-500); // six held: not evaluated
    EXPECT_EQ(GetNetworkTimeOffset(), 100);
    AddFromNewPeer(-500); // seven held: 0, -500, -500, 100, 100, 100, 100
    EXPECT_EQ(GetNetworkTimeOffset(), 100);
    AddFromNewPeer(-500);
    AddFromNewPeer(-500); // nine held: -500 x4, 0, 100 x4
    EXPECT_EQ(GetNetworkTimeOffset(), 0);
}

TEST_F(TimeDataTest, EachAddressCountsOnceWhateverItsPort)
{
    CNetAddr addr = Address(7);
    AddTimeSample(addr, nNow + 60);
    std::string strLogAfterFirst = LogText();
    // The same address again, as from another port or a reconnection, with another time.
    for (int i = 0; i < 10; i++)
        AddTimeSample(CService(addr, 1000 + i), nNow + 600);
    EXPECT_EQ(LogText(), strLogAfterFirst);
    // Three more new peers make five held values: 0, 60, 60, 60, 60.
    for (int i = 0; i < 3; i++)
        AddFromNewPeer(60);
    EXPECT_EQ(GetNetworkTimeOffset(), 60);
}

TEST_F(TimeDataTest, FarOffClockWarnsOnceWhenNoPeerIsNear)
{
    for (int i = 0; i < 4; i++)
        AddFromNewPeer(3000);
    EXPECT_EQ(GetNetworkTimeOffset(), 0);
    EXPECT_EQ(GetWarningText(), pszClockWarning);
    ASSERT_EQ(vBoxes.size(), 1u);
    EXPECT_EQ(vBoxes[0], std::string("Solvenar|") + pszClockWarning + " |260"); // style 0x104
    EXPECT_NE(LogText().find(std::string("*** ") + pszClockWarning + "\n"), std::string::npos);

    // Later evaluations keep the offset at 0 and do not warn again.
    SetWarningText("");
    AddFromNewPeer(3000);
    AddFromNewPeer(3000);
    EXPECT_EQ(GetNetworkTimeOffset(), 0);
    EXPECT_EQ(vBoxes.size(), 1u);
    EXPECT_EQ(GetWarningText(), "");
}

TEST_F(TimeDataTest, NearPeerSuppressesTheWarningUntilItDropsOut)
{
    AddFromNewPeer(100);
    for (int i = 0; i < 3; i++)
        AddFromNewPeer(3000);
    // Sorted 0, 100, 3000, 3000, 3000: the median is far off, but one peer agrees with us.
    EXPECT_EQ(GetNetworkTimeOffset(), 0);
    EXPECT_TRUE(vBoxes.empty());
    EXPECT_EQ(GetWarningText(), "");
}

TEST_F(TimeDataTest, AcceptanceLimitIsBelowThirtyFiveMinutes)
{
    for (int i = 0; i < 4; i++)
        AddFromNewPeer(2099);
    EXPECT_EQ(GetNetworkTimeOffset(), 2099);
    // Two more at 2100 and beyond: 0, 2099 x4, 2100, 2100 -> median 2099 still.
    AddFromNewPeer(2100);
    AddFromNewPeer(2100);
    EXPECT_EQ(GetNetworkTimeOffset(), 2099);
    // Four more at 2100: 0, 2099 x4, 2100 x6 -> median 2100, not accepted.
    for (int i = 0; i < 4; i++)
        AddFromNewPeer(2100);
    EXPECT_EQ(GetNetworkTimeOffset(), 0);
}

TEST_F(TimeDataTest, NegativeLimitIsSymmetric)
{
    for (int i = 0; i < 4; i++)
        AddFromNewPeer(-2099);
    EXPECT_EQ(GetNetworkTimeOffset(), -2099);
    for (int i = 0; i < 6; i++)
        AddFromNewPeer(-2100);
    EXPECT_EQ(GetNetworkTimeOffset(), 0);
}

TEST_F(TimeDataTest, OffsetStopsChangingAfter199HeldValues)
{
    for (int i = 0; i < 198; i++)
        AddFromNewPeer(10);
    EXPECT_EQ(GetNetworkTimeOffset(), 10); // 199 held
    for (int i = 0; i < 300; i++)
        AddFromNewPeer(-1000);
    EXPECT_EQ(GetNetworkTimeOffset(), 10);
}

TEST_F(TimeDataTest, DebugModeLogsTheSortedValues)
{
    fDebugMode = true;
    AddFromNewPeer(-5);
    AddFromNewPeer(7);
    AddFromNewPeer(7);
    AddFromNewPeer(20);
    EXPECT_NE(LogText().find("-5  +0  +7  +7  +20  |  nTimeOffset = +7  (+0 minutes)\n"), std::string::npos);
}

TEST_F(TimeDataTest, ExtremePeerTimesDoNotOverflow)
{
    AddFromNewPeer(0);
    AddTimeSample(Address(1000), INT64_MIN);
    AddTimeSample(Address(1001), INT64_MAX);
    AddTimeSample(Address(1002), INT64_MIN);
    // Sorted: min, min, 0, 0, max: the median is 0.
    EXPECT_EQ(GetNetworkTimeOffset(), 0);
    EXPECT_NE(LogText().find("Added time data, samples 3, offset -9223372036854775808"), std::string::npos);
    AddTimeSample(Address(1003), INT64_MIN);
    AddTimeSample(Address(1004), INT64_MIN);
    // Sorted: min x4, 0, 0, max: the median is far off; no peer near us.
    EXPECT_EQ(GetNetworkTimeOffset(), 0);
    EXPECT_EQ(vBoxes.size(), 1u);
}

TEST_F(TimeDataTest, PeersAddingSamplesAtOnceEachCountOnce)
{
    // Eight message threads, 24 peers each, every peer heard twice: 193 held values with the
    // initial 0, the last of them (an odd count) deciding the offset.
    const int nThreads = 8;
    const int nPeersEach = 24;
    std::vector<std::thread> vThreads;
    for (int t = 0; t < nThreads; t++)
        vThreads.emplace_back([t] {
            for (int nRound = 0; nRound < 2; nRound++)
                for (int i = 0; i < nPeersEach; i++)
                    AddTimeSample(Address(t * nPeersEach + i + 1), nNow + 60);
        });
    for (std::thread& thread : vThreads)
        thread.join();

    EXPECT_EQ(GetNetworkTimeOffset(), 60);
    const std::string strLog = LogText();
    size_t nAdded = 0;
    for (size_t nPos = 0; (nPos = strLog.find("Added time data", nPos)) != std::string::npos; nPos++)
        nAdded++;
    EXPECT_EQ(nAdded, static_cast<size_t>(nThreads * nPeersEach));
    EXPECT_NE(strLog.find("Added time data, samples 193, offset +60"), std::string::npos);
    EXPECT_TRUE(vBoxes.empty());
}

TEST_F(TimeDataTest, TheOffsetIsTheInstalledNetworkStatesAndAFreshStateStartsFromTheLocalClock)
{
    for (int i = 0; i < 4; i++)
        AddFromNewPeer(60);
    ASSERT_EQ(GetNetworkTimeOffset(), 60);
    EXPECT_EQ(NetState().nTimeOffset.load(), 60);

    CNetState* pstate = InstallNetState(nullptr);
    EXPECT_EQ(GetNetworkTime(), nNow) << "no state installed: the local clock";
    InstallNetState(pstate);
    EXPECT_EQ(GetNetworkTime(), nNow + 60);

    StartFreshNetState();
    EXPECT_EQ(GetNetworkTimeOffset(), 0);
    EXPECT_EQ(GetNetworkTime(), nNow);
    // The same peers count again in the new state's samples.
    nNextAddress = 1;
    for (int i = 0; i < 4; i++)
        AddFromNewPeer(-120);
    EXPECT_EQ(GetNetworkTimeOffset(), -120);
}
