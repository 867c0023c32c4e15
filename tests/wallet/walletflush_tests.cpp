// The wallet flush thread: it flushes a quiet wallet file once no database handle is open, and only
// then; it runs once per process (each test here lets it run again) and not at all with
// -flushwallet=0.
#include "wallet/wallettestenv.h"

#include "common/logcapture.h"
#include "wallet/walletdb.h"
#include "wallet/walletflush.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

using namespace dbtest;
using namespace wallettest;

namespace {

typedef std::chrono::steady_clock Clock;

class WalletFlushTest : public DbEnvTest
{
protected:
    const std::string strWalletFile = "wallet.dat";
    std::thread threadFlush;

    void SetUp() override
    {
        DbEnvTest::SetUp();
        // The thread runs once a process; each test starts one of its own.
        AllowAnotherWalletFlushThread();
    }

    // Starts the thread and waits until it has taken its first look at the change counter: a
    // change made before that look counts as flushed already.
    void StartFlushThread()
    {
        threadFlush = std::thread(ThreadFlushWalletFile, std::cref(strWalletFile));
        Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
        while (!IsWalletFlushWatching() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(IsWalletFlushWatching());
    }

    void StopFlushThread()
    {
        fShuttingDown = true;
        if (threadFlush.joinable()) threadFlush.join();
    }

    void TearDown() override
    {
        StopFlushThread();
        mapArgValues.erase("-flushwallet");
        DbEnvTest::TearDown();
    }

    // Waits (up to a generous limit) until the log since the test began holds the text n times.
    bool WaitForLog(const std::string& strText, size_t n = 1,
                    std::chrono::seconds limit = std::chrono::seconds(15))
    {
        Clock::time_point deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            if (CountOccurrences(LogSinceStart(), strText) >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Whether the environment holds a use count for the wallet file (an entry, possibly 0).
    static bool HasUseCountEntry()
    {
        LOCK(bitdb.cs_db);
        return bitdb.mapFileRefCount.count("wallet.dat") != 0;
    }

    static void WriteName(const std::string& strAddress, const std::string& strName)
    {
        CWalletDB walletdb("wallet.dat", "cr+");
        ASSERT_TRUE(walletdb.WriteNameRecord(strAddress, strName));
    }
};

TEST_F(WalletFlushTest, AQuietFileIsFlushedOnceAndIsThenSelfContained)
{
    // The file exists (and its handle has been released) before the thread starts.
    WriteName("before", "start");
    StartFlushThread();

    Clock::time_point timeChange = Clock::now();
    WriteName("addr", "label");
    ASSERT_TRUE(WaitForLog("Flushing wallet.dat\n"));
    // The change had to be at least one whole-second tick old.
    EXPECT_GE(Clock::now() - timeChange, std::chrono::milliseconds(1000));
    ASSERT_TRUE(WaitForLog("Flushed wallet.dat "));
    EXPECT_FALSE(HasUseCountEntry());

    // No change, no second flush.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    EXPECT_EQ(CountOccurrences(LogSinceStart(), "Flushing wallet.dat"), 1u);

    // The next change is flushed again.
    WriteName("addr2", "label2");
    EXPECT_TRUE(WaitForLog("Flushing wallet.dat\n", 2));

    StopFlushThread();
    EXPECT_TRUE(WaitForLog("ThreadFlushWalletFile exited\n"));

    // The flushed file alone, without the environment's log files, holds every record.
    fs::copy_file(pathData / "wallet.dat", SideDirectory() / "wallet.dat");
    StartFreshWith({"wallet.dat"});
    CWalletDB walletdb("wallet.dat", "r");
    std::string strName;
    EXPECT_TRUE(walletdb.Read(std::make_pair(std::string("name"), std::string("addr")), strName));
    EXPECT_EQ(strName, "label");
    EXPECT_TRUE(walletdb.Read(std::make_pair(std::string("name"), std::string("addr2")), strName));
    EXPECT_EQ(strName, "label2");
}

TEST_F(WalletFlushTest, NoFlushWhileAHandleOnAnyFileIsOpen)
{
    WriteName("before", "start");
    StartFlushThread();
    {
        // A handle on another file of the environment keeps the wallet file from being flushed.
        CDB dbOther("blkindex.dat", "cr+");
        WriteName("addr", "label");
        std::this_thread::sleep_for(std::chrono::milliseconds(4000));
        EXPECT_EQ(CountOccurrences(LogSinceStart(), "Flushing wallet.dat"), 0u);
        EXPECT_TRUE(HasUseCountEntry());
    }
    // Released: the next pass flushes.
    EXPECT_TRUE(WaitForLog("Flushing wallet.dat\n"));
}

TEST_F(WalletFlushTest, NoFlushWhileTheWalletFileItselfIsOpen)
{
    StartFlushThread();
    {
        CWalletDB walletdb("wallet.dat", "cr+");
        ASSERT_TRUE(walletdb.WriteNameRecord("addr", "label"));
        std::this_thread::sleep_for(std::chrono::milliseconds(4000));
        EXPECT_EQ(CountOccurrences(LogSinceStart(), "Flushing wallet.dat"), 0u);
        // The handle still works: its database was not closed under it.
        std::string strName;
        EXPECT_TRUE(walletdb.Read(std::make_pair(std::string("name"), std::string("addr")), strName));
    }
    EXPECT_TRUE(WaitForLog("Flushing wallet.dat\n"));
}

TEST_F(WalletFlushTest, NoFlushWhileTheEnvironmentLockIsHeld)
{
    StartFlushThread();
    WriteName("addr", "label");
    {
        // The thread only tries the lock; it must neither wait for it nor flush without it.
        LOCK(bitdb.cs_db);
        std::this_thread::sleep_for(std::chrono::milliseconds(4000));
        EXPECT_EQ(CountOccurrences(LogSinceStart(), "Flushing wallet.dat"), 0u);
    }
    EXPECT_TRUE(WaitForLog("Flushing wallet.dat\n"));
}

TEST_F(WalletFlushTest, ASecondThreadReturnsAtOnce)
{
    StartFlushThread();
    // Joining the second thread returns although no shutdown was asked for.
    std::thread threadSecond(ThreadFlushWalletFile, std::cref(strWalletFile));
    threadSecond.join();
    EXPECT_EQ(CountOccurrences(LogSinceStart(), "ThreadFlushWalletFile exited\n"), 1u);

    // The first one still flushes.
    WriteName("addr", "label");
    EXPECT_TRUE(WaitForLog("Flushing wallet.dat\n"));
}

TEST_F(WalletFlushTest, AStartedThreadIsWaitedForEvenBeforeItHasRun)
{
    // The wallet's load starts the thread this way: a shutdown right after it must still wait.
    StartWalletFlushThread(strWalletFile);
    EXPECT_FALSE(WaitForWalletFlushThread(0));
    fShuttingDown = true;
    EXPECT_TRUE(WaitForWalletFlushThread(30000));
    EXPECT_EQ(CountOccurrences(LogSinceStart(), "ThreadFlushWalletFile exited\n"), 1u);
}

TEST_F(WalletFlushTest, OffWithTheOption)
{
    mapArgValues["-flushwallet"] = "0";
    threadFlush = std::thread(ThreadFlushWalletFile, std::cref(strWalletFile));
    threadFlush.join();
    WriteName("addr", "label");
    EXPECT_EQ(CountOccurrences(LogSinceStart(), "Flushing wallet.dat"), 0u);
    EXPECT_TRUE(HasUseCountEntry());
}

} // namespace
