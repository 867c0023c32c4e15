// The wallet flush thread: it flushes a quiet wallet file once no database handle is open, and only
// then; it runs once per process (each test here lets it run again) and not at all with
// -flushwallet=0.
#include "wallet/wallettestenv.h"

#include "common/logcapture.h"
#include "wallet/walletdb.h"
#include "wallet/walletflush.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

// The wallet file's state in the environment, as the flush thread leaves it.
enum class FileState { OPEN, FORGOTTEN_BUT_COUNTED, FLUSHED };
FileState WalletFileState()
{
    LOCK(bitdb.cs_db);
    if (bitdb.mapFileRefCount.count("wallet.dat") == 0) return FileState::FLUSHED;
    auto mi = bitdb.mapOpenDb.find("wallet.dat");
    return (mi == bitdb.mapOpenDb.end() || mi->second == nullptr) ? FileState::FORGOTTEN_BUT_COUNTED : FileState::OPEN;
}

bool WaitForFileState(FileState state)
{
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    while (WalletFileState() != state) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Child: writes records, then lets the disk take no more (a file-size limit below what the
// file's pages need), waits for the thread's flush to fail, gives room again and waits for the
// flush that follows. Exit code 0 when all of that happened; the process ends by a signal when
// the thread gives up.
[[noreturn]] void RunFlushOnAFullDisk(const std::string& strWalletFile, rlim_t nLimit, int nRecords)
{
    signal(SIGXFSZ, SIG_IGN);
    if (!bitdb.Open(GetDataDirectory(true))) _exit(3);
    std::thread threadFlush(ThreadFlushWalletFile, std::cref(strWalletFile));
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    while (!IsWalletFlushWatching() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    struct rlimit limitSaved;
    if (getrlimit(RLIMIT_FSIZE, &limitSaved) != 0) _exit(4);
    {
        CWalletDB walletdb("wallet.dat", "r+");
        if (!walletdb.TxnBegin()) _exit(5);
        for (int i = 0; i < nRecords; i++)
            if (!walletdb.WriteNameRecord("addr" + std::to_string(i), std::string(200, 'x'))) _exit(6);
        if (!walletdb.TxnCommit()) _exit(7);
        // From here nothing more fits: the handle's checkpoint fails as well.
        struct rlimit limitLow = limitSaved;
        limitLow.rlim_cur = nLimit;
        if (setrlimit(RLIMIT_FSIZE, &limitLow) != 0) _exit(8);
    }
    if (!WaitForFileState(FileState::FORGOTTEN_BUT_COUNTED)) _exit(9);
    if (setrlimit(RLIMIT_FSIZE, &limitSaved) != 0) _exit(10);
    if (!WaitForFileState(FileState::FLUSHED)) _exit(11);
    fShuttingDown = true;
    threadFlush.join();
    _exit(0);
}

// A flush the full disk refuses ends neither the thread nor the process: the thread tries again,
// and once there is room the file alone holds every record. The disk fills up in a child, whose
// file-size limit the other tests do not share.
TEST_F(WalletFlushTest, AFlushTheFullDiskRefusesIsTriedAgainAndLosesNothing)
{
    WriteName("before", "start");
    bitdb.Flush(false);
    const uintmax_t nSmall = fs::file_size(pathData / "wallet.dat");
    ResetEnvironment();
    const int nRecords = 400;

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) RunFlushOnAFullDisk(strWalletFile, (rlim_t)nSmall, nRecords);
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0)
        << "status " << nStatus << (WIFSIGNALED(nStatus) ? ", ended by a signal" : "");

    // The flushed file alone, without the environment's log files, holds every record.
    fs::copy_file(pathData / "wallet.dat", SideDirectory() / "wallet.dat");
    StartFreshWith({"wallet.dat"});
    CWalletDB walletdb("wallet.dat", "r");
    for (int i = 0; i < nRecords; i++) {
        std::string strName;
        ASSERT_TRUE(walletdb.Read(std::make_pair(std::string("name"), "addr" + std::to_string(i)), strName)) << i;
    }
}

} // namespace
