#include "chain/blockindex.h"
#include "chain/chainoptions.h"
#include "chain/chainstate.h"
#include "chain/status.h"
#include "util/args.h"
#include "util/datadir.h"
#include "util/log.h"
#include "util/network.h"
#include "util/shutdown.h"
#include "util/sync.h"
#include "util/time.h"
#include "util/uisignals.h"

#include "common/dbtestenv.h"
#include "common/freshchainstate.h"
#include "chain/syntheticchain.h"
#include "common/logcapture.h"

#include <boost/filesystem.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

const int64_t NOW = 1700000000;
const int64_t HOUR = 3600;
const char* UPGRADE_WARNING = "WARNING: Displayed transactions may not be correct!  You may need to upgrade, "
                              "or other nodes may need to "
                              "upgrade.";

// Every test starts from the chain state of a process that has not started (no tip, the filter as
// at program start), the main network, a fixed clock and no warning, and leaves that state behind.
class StatusTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetStatusState();
        SetTimeOverride(NOW);
    }
    void TearDown() override { ResetStatusState(); }

    static void ResetStatusState()
    {
        StartFreshChainState();
        fTestNetwork = false;
        SetWarningText("");
        mapArgValues.erase("-testsafemode");
        SetChainOptions(ReadChainOptions());
    }

    // Makes a new tip (an entry never seen before) at the height with the time.
    CBlockIndexEntry* SetTip(int32_t nHeight, int64_t nTime)
    {
        // The chains outlive the test: IsInitialSync remembers the last tip it saw by address.
        static std::deque<CSyntheticChain> chains;
        chains.emplace_back(nHeight, static_cast<uint32_t>(chains.size()));
        CBlockIndexEntry* pindex = chains.back().Append(static_cast<uint32_t>(nTime), 0x1c0ffff0);
        LOCK(ChainState().cs_main);
        ChainState().pindexTip = pindex;
        ChainState().nBestHeight = nHeight;
        return pindex;
    }
};

} // namespace

TEST_F(StatusTest, InitialSyncWithoutTipOrBelowTheLastCheckpoint)
{
    EXPECT_TRUE(IsInitialSync());
    SetTip(1669999, NOW);
    EXPECT_TRUE(IsInitialSync());
    SetTimeOverride(NOW + 1000000);
    EXPECT_TRUE(IsInitialSync()); // however long the tip stays
    SetTip(1670000, NOW + 1000000);
    EXPECT_FALSE(IsInitialSync());
}

TEST_F(StatusTest, InitialSyncWaitsForATipChangeInProgress)
{
    CBlockIndexEntry* pindexOld = SetTip(1669999, NOW);
    ASSERT_TRUE(IsInitialSync());
    CBlockIndexEntry* pindexNew = SetTip(1700000, NOW);
    {
        LOCK(ChainState().cs_main);
        ChainState().pindexTip = pindexOld;
        ChainState().nBestHeight = 1669999;
    }

    // A new tip well past the last checkpoint is being connected: the tip has moved, the height
    // not yet. Another thread that asks now must get the answer for the tip as it will stand.
    bool fSyncing = true;
    std::thread asker;
    {
        LOCK(ChainState().cs_main);
        ChainState().pindexTip = pindexNew;
        asker = std::thread([&] { fSyncing = IsInitialSync(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ChainState().nBestHeight = 1700000;
    }
    asker.join();
    EXPECT_FALSE(fSyncing);
}

TEST_F(StatusTest, InitialSyncWhileOldTipsKeepArriving)
{
    const int32_t nHeight = 1700000;
    const struct
    {
        int64_t nTipAge; // how old the new tip's time is when it arrives
        int64_t nWait;   // seconds after its arrival that IsInitialSync is asked again
        bool fSyncingAtArrival;
        bool fSyncingAfterWait;
    } cases[] = {
        {25 * HOUR, 9, true, true},
        {25 * HOUR, 10, true, false}, // no new tip for 10 seconds
        {23 * HOUR, 0, false, false},
        {24 * HOUR, 0, false, false}, // exactly a day old is not older than a day
        {24 * HOUR + 1, 9, true, true},
    };
    for (const auto& c : cases) {
        SetTimeOverride(NOW);
        SetTip(nHeight, NOW - c.nTipAge);
        EXPECT_EQ(c.fSyncingAtArrival, IsInitialSync()) << c.nTipAge;
        SetTimeOverride(NOW + c.nWait);
        EXPECT_EQ(c.fSyncingAfterWait, IsInitialSync()) << c.nTipAge << " after " << c.nWait;
    }
}

TEST_F(StatusTest, InitialSyncRemembersWhenTheTipFirstArrived)
{
    // The clock starts when IsInitialSync first sees the tip, not when it is asked again.
    SetTip(1700000, NOW - 48 * HOUR);
    EXPECT_TRUE(IsInitialSync());
    SetTimeOverride(NOW + 5);
    EXPECT_TRUE(IsInitialSync());
    SetTimeOverride(NOW + 10);
    EXPECT_FALSE(IsInitialSync());
    // A new tip, just as old, starts the 10 seconds anew.
    SetTip(1700001, NOW - 48 * HOUR);
    EXPECT_TRUE(IsInitialSync());
}

TEST_F(StatusTest, InitialSyncOnTheTestNetwork)
{
    fTestNetwork = true;
    SetTip(5, NOW - 7 * 24 * HOUR);
    EXPECT_TRUE(IsInitialSync());
    SetTimeOverride(NOW + 10);
    EXPECT_FALSE(IsInitialSync()); // a week old, but nothing new for 10 seconds
}

TEST_F(StatusTest, EstimatePeersBlockCount)
{
    EXPECT_EQ(1670000, EstimatePeersBlockCount());
    // The filter takes the heights under cs_main, as the peers' version messages give them.
    const auto input = [](int32_t n) {
        LOCK(ChainState().cs_main);
        ChainState().cPeerHeightFilter.input(n);
    };
    for (int32_t n : {2000000, 2000002, 2000004})
        input(n);
    // 0 and the three heights: the mean of the middle two.
    EXPECT_EQ(2000001, EstimatePeersBlockCount());

    fTestNetwork = true;
    {
        LOCK(ChainState().cs_main);
        ChainState().cPeerHeightFilter = CRunningMedian<int32_t>(5, 0);
    }
    EXPECT_EQ(0, EstimatePeersBlockCount());
    for (int32_t n : {1, 2, 3, 4})
        input(n);
    EXPECT_EQ(2, EstimatePeersBlockCount()); // 0 1 2 3 4
    input(5);
    EXPECT_EQ(3, EstimatePeersBlockCount()); // the initial 0 has left: 1 2 3 4 5
}

TEST_F(StatusTest, GetWarnings)
{
    EXPECT_EQ("", GetWarnings("statusbar"));
    EXPECT_EQ("", GetWarnings("rpc"));

    // A general warning reaches the status bar only.
    SetWarningText("Warning: Disk space is low");
    EXPECT_EQ("Warning: Disk space is low", GetWarnings("statusbar"));
    EXPECT_EQ("", GetWarnings("rpc"));

    mapArgValues["-testsafemode"] = "1";
    SetChainOptions(ReadChainOptions());
    EXPECT_EQ("test", GetWarnings("rpc"));
    EXPECT_EQ("Warning: Disk space is low", GetWarnings("statusbar"));
}

TEST(StatusDeathTest, GetWarningsForAnUnknownAudienceStopsInEveryBuild)
{
    for (const char* pszFor : {"", "status", "RPC"}) {
        SCOPED_TRACE(pszFor);
        EXPECT_DEATH(GetWarnings(pszFor), "GetWarnings\\(\\) : invalid parameter");
    }
}

TEST_F(StatusTest, GetWarningsOfAHeavierInvalidChain)
{
    SetWarningText("clock warning");
    CBlockIndexEntry* pindex = SetTip(1700000, NOW);
    const CBigNum bnThreshold = CBigNum(1000000) + pindex->GetBlockWork() * 6;
    // Sets the chain's members that the warnings compare, under cs_main as the chain does.
    const auto set = [](CBlockIndexEntry* pindexTip, const CBigNum& bnTipWork,
                        const CBigNum& bnBestInvalidWork) {
        LOCK(ChainState().cs_main);
        ChainState().pindexTip = pindexTip;
        ChainState().bnTipWork = bnTipWork;
        ChainState().bnBestInvalidWork = bnBestInvalidWork;
    };

    set(pindex, 1000000, bnThreshold);
    EXPECT_EQ("clock warning", GetWarnings("statusbar"));
    EXPECT_EQ("", GetWarnings("rpc"));

    set(pindex, 1000000, bnThreshold + 1);
    EXPECT_EQ(UPGRADE_WARNING, GetWarnings("statusbar"));
    EXPECT_EQ(UPGRADE_WARNING, GetWarnings("rpc"));

    // Without a tip nothing is compared.
    set(nullptr, 1000000, bnThreshold + 1);
    EXPECT_EQ("", GetWarnings("rpc"));
}

namespace {

// Records what CheckFreeDiskSpace tells the user interface.
struct CUIRecorder
{
    std::vector<std::string> vMessages;
    std::vector<std::string> vCaptions;
    std::vector<int> vStyles;
    int nQuitRequests = 0;
    boost::signals2::scoped_connection connBox, connQuit;

    CUIRecorder()
    {
        connBox =
            coreUISignals.ShowMessageBox.connect([this](const std::string& m, const std::string& c, int s) {
                vMessages.push_back(m);
                vCaptions.push_back(c);
                vStyles.push_back(s);
            });
        connQuit = coreUISignals.RequestQuit.connect([this] { nQuitRequests++; });
    }
};

} // namespace

TEST_F(StatusTest, CheckAvailableDiskSpaceKeepsTheReserve)
{
    const uint64_t MAX = std::numeric_limits<uint64_t>::max();
    const struct
    {
        uint64_t nAvailable;
        uint64_t nAdditional;
        bool fEnough;
    } cases[] = {
        {52428800, 0, true},
        {52428799, 0, false},
        {52428800 + 1000, 1000, true},
        {52428800 + 999, 1000, false},
        {0, 0, false},
        {MAX, MAX - 52428800, true},
        // The sum of the request and the reserve would wrap around to a small number.
        {1000, MAX - 52428800 + 1, false},
    };
    for (const auto& c : cases) {
        CUIRecorder ui;
        fShuttingDown = false;
        bool fResult = false;
        std::string strLog =
            CaptureDebugLog([&] { fResult = CheckAvailableDiskSpace(c.nAvailable, c.nAdditional); });
        EXPECT_EQ(c.fEnough, fResult) << c.nAvailable << " " << c.nAdditional;
        EXPECT_EQ(!c.fEnough, fShuttingDown.load());
        EXPECT_EQ(c.fEnough ? 0u : 1u, ui.vMessages.size());
        EXPECT_EQ(c.fEnough ? 0 : 1, ui.nQuitRequests);
    }
}

TEST_F(StatusTest, LowDiskSpaceWarnsAndShutsDown)
{
    CUIRecorder ui;
    bool fResult = true;
    std::string strLog = CaptureDebugLog([&] { fResult = CheckAvailableDiskSpace(100, 0); });
    EXPECT_FALSE(fResult);
    EXPECT_TRUE(fShuttingDown);
    EXPECT_EQ("*** Warning: Disk space is low\n", strLog);
    EXPECT_EQ("Warning: Disk space is low", GetWarningText());
    ASSERT_EQ(1u, ui.vMessages.size());
    EXPECT_EQ("Warning: Disk space is low", ui.vMessages[0]);
    EXPECT_EQ("Solvenar", ui.vCaptions[0]);
    EXPECT_EQ(0x40104, ui.vStyles[0]);
    EXPECT_EQ(1, ui.nQuitRequests);
    EXPECT_EQ("Warning: Disk space is low", GetWarnings("statusbar"));
    EXPECT_EQ("", GetWarnings("rpc"));
}

TEST_F(StatusTest, CheckFreeDiskSpaceAsksTheDataDirectorysVolume)
{
    std::string strTemplate = (boost::filesystem::temp_directory_path() / "solvenar-status-XXXXXX").string();
    std::vector<char> vchDir(strTemplate.begin(), strTemplate.end());
    vchDir.push_back('\0');
    ASSERT_NE(nullptr, mkdtemp(vchDir.data()));
    const std::string strDir = vchDir.data();
    mapArgValues["-datadir"] = strDir;
    if (GetDataDirectory() != boost::filesystem::path(strDir)) {
        // An earlier test of this process fixed the data directory (it is computed once).
        mapArgValues.erase("-datadir");
        boost::filesystem::remove_all(strDir);
        GTEST_SKIP() << "data directory already chosen";
    }

    CUIRecorder ui;
    EXPECT_TRUE(CheckFreeDiskSpace(0)); // assumes the test machine has more than 50 MiB free
    EXPECT_FALSE(fShuttingDown);
    bool fResult = true;
    CaptureDebugLog([&] { fResult = CheckFreeDiskSpace(std::numeric_limits<uint64_t>::max() / 2); });
    EXPECT_FALSE(fResult);
    EXPECT_TRUE(fShuttingDown);
    EXPECT_EQ(1, ui.nQuitRequests);

    mapArgValues.erase("-datadir");
    boost::filesystem::remove_all(strDir);
}

TEST_F(StatusTest, InABatchTheVolumeIsAskedPerMegabyteAndForEveryRefusal)
{
    dbtest::TestDataDirectory();
    const uint64_t MIB = 1 << 20;
    const uint64_t RESERVE = 52428800;
    uint64_t nVolume = 0;
    int nQueries = 0;
    SetFreeDiskSpaceQuery([&](const boost::filesystem::path&) {
        nQueries++;
        return nVolume;
    });
    const struct
    {
        const char* pszWhat;
        bool fInBatch;
        uint64_t nVolume;
        uint64_t nAsked;
        bool fEnough;
        int nQueries; // after the check
    } steps[] = {
        {"outside a batch every check asks", false, 100 * MIB, 1000, true, 1},
        {"outside a batch every check asks", false, 100 * MIB, 1000, true, 2},
        {"the batch's first check asks", true, 100 * MIB, 1000, true, 3},
        {"a small check is answered from the last answer", true, 100 * MIB, 1000, true, 3},
        {"even when the volume has filled since", true, 0, 1000, true, 3},
        {"up to a megabyte asked since that answer", true, 0, MIB - 3000, true, 3},
        {"past it the volume is asked, and refuses", true, 0, 1, false, 4},
        {"a refused answer is not reused", true, RESERVE + 10000, 1000, true, 5},
        {"an answer that keeps the reserve is reused", true, RESERVE + 10000, 8000, true, 5},
        {"one that would not is asked again", true, RESERVE + 10000, 9000, true, 6},
        {"and the volume refuses what it cannot hold", true, RESERVE + 10000, 20000, false, 7},
        {"a request above a megabyte always asks", true, 100 * MIB, MIB + 1, true, 8},
        {"a request above a megabyte always asks", true, 100 * MIB, MIB + 1, true, 9},
        {"after the batch every check asks again", false, 100 * MIB, 1000, true, 10},
    };
    std::optional<CFreeSpaceCheckBatch> batch;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.pszWhat);
        if (step.fInBatch && !batch) batch.emplace();
        if (!step.fInBatch) batch.reset();
        nVolume = step.nVolume;
        CUIRecorder ui;
        fShuttingDown = false;
        bool fResult = !step.fEnough;
        CaptureDebugLog([&] { fResult = CheckFreeDiskSpace(step.nAsked); });
        EXPECT_EQ(step.fEnough, fResult);
        EXPECT_EQ(step.nQueries, nQueries);
        EXPECT_EQ(!step.fEnough, fShuttingDown.load());
    }
    // A new query forgets the old one's answer.
    batch.emplace();
    nVolume = 100 * MIB;
    EXPECT_TRUE(CheckFreeDiskSpace(1000));
    EXPECT_EQ(11, nQueries);
    int nOtherQueries = 0;
    SetFreeDiskSpaceQuery([&](const boost::filesystem::path&) {
        nOtherQueries++;
        return uint64_t(0);
    });
    CUIRecorder ui;
    bool fResult = true;
    CaptureDebugLog([&] { fResult = CheckFreeDiskSpace(1000); });
    EXPECT_FALSE(fResult);
    EXPECT_EQ(1, nOtherQueries);
    batch.reset();
    SetFreeDiskSpaceQuery(FreeDiskSpaceQuery());
    fShuttingDown = false;
    SetWarningText("");
    mapArgValues.erase("-datadir");
    ForgetDataDirectory();
}

TEST_F(StatusTest, LowDiskSpaceUnderALockWarnsWithoutWaitingForTheUserWhileHoldingIt)
{
    // The block handler holds cs_main when it finds the disk full. A window that is itself waiting
    // for cs_main can never close a box that the handler waits for: the handler must go on and
    // leave the box (and the shutdown after it) to a thread that holds no lock.
    std::mutex mutex;
    std::condition_variable cond;
    bool fBoxShown = false, fBoxHeldMain = true, fBoxHeldAny = true, fCallerReturned = false, fUserClosed = false;
    int nQuitRequests = 0;
    boost::signals2::scoped_connection connBox =
        coreUISignals.ShowMessageBox.connect([&](const std::string&, const std::string&, int nStyle) {
            std::unique_lock<std::mutex> lock(mutex);
            fBoxShown = true;
            fBoxHeldMain = LockHeldByThisThread(ChainState().cs_main);
            fBoxHeldAny = AnyLockHeldByThisThread();
            EXPECT_EQ(0x40104, nStyle);
            cond.notify_all();
            // The user reads the box until the caller has gone on (bounded, so that a caller that
            // waits fails the test instead of hanging it).
            cond.wait_for(lock, std::chrono::seconds(20), [&] { return fCallerReturned; });
            fUserClosed = true;
        });
    boost::signals2::scoped_connection connQuit = coreUISignals.RequestQuit.connect([&] {
        std::lock_guard<std::mutex> lock(mutex);
        nQuitRequests++;
        cond.notify_all();
    });

    bool fResult = true;
    CaptureDebugLog([&] {
        LOCK(ChainState().cs_main);
        fResult = CheckAvailableDiskSpace(100, 0);
    });
    EXPECT_FALSE(fResult);
    EXPECT_TRUE(fShuttingDown);
    EXPECT_EQ("Warning: Disk space is low", GetWarningText());

    std::unique_lock<std::mutex> lock(mutex);
    EXPECT_FALSE(fUserClosed) << "the caller waited for the user";
    fCallerReturned = true;
    cond.notify_all();
    ASSERT_TRUE(cond.wait_for(lock, std::chrono::seconds(20), [&] { return nQuitRequests == 1; }));
    EXPECT_TRUE(fBoxShown);
    EXPECT_TRUE(fUserClosed) << "the shutdown was asked for before the user closed the box";
    EXPECT_FALSE(fBoxHeldMain);
    EXPECT_FALSE(fBoxHeldAny);
}
