// The relock rule: one waiter per unlock period, deadlines that only move out, and walletlock's
// cleared deadline, driven on a clock the test advances.

#include "rpc/walletrelock.h"

#include "rpc/walletunlocktime.h"
#include "rpc/walletrpctest.h"

#include "common/logcapture.h"
#include "common/walletreads.h"
#include "db/db.h"
#include "util/args.h"
#include "wallet/wallet.h"
#include "script/cryptokeystore.h"
#include "util/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Time stands still until the test moves it; a sleeper wakes once it has passed its wake time.
class CDrivenClock : public CRelockClock
{
public:
    int64_t NowMillis() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return nNow;
    }

    void SleepMillis(int64_t nMillis) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        const int64_t nWake = nNow + nMillis;
        auto it = setWakes.insert(nWake);
        cond.wait(lock, [&] { return nNow >= nWake; });
        setWakes.erase(it);
    }

    // Moves time to nTime, one second at a time, and waits after each step until every live
    // thread (the caller counts them) sleeps again with its wake time still ahead.
    void AdvanceTo(int64_t nTime, const std::function<int()>& fnLive)
    {
        while (true) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                if (nNow >= nTime) return;
                nNow = std::min(nTime, nNow + RELOCK_MAX_SLEEP_MILLIS);
                cond.notify_all();
            }
            WaitUntilSleeping(fnLive);
        }
    }

    void WaitUntilSleeping(const std::function<int()>& fnLive)
    {
        for (int i = 0; i < 20000; i++) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Every live thread sleeps, and none is still due to wake.
                const bool fNoneDue = setWakes.empty() || *setWakes.begin() > nNow;
                if (fNoneDue && static_cast<int>(setWakes.size()) == fnLive()) return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ADD_FAILURE() << "the relock threads never settled";
    }

private:
    std::mutex mutex;
    std::condition_variable cond;
    int64_t nNow = 1000000;
    std::multiset<int64_t> setWakes;
};

// An encrypted key store that counts its locks.
class CCountingStore : public CCryptoKeyStore
{
public:
    CCountingStore()
    {
        EXPECT_TRUE(EncryptAllKeys(CSecureBytes(32, 7)));
        NotifyKeyStoreStatusChanged.connect([this](CCryptoKeyStore*) { nStatusChanges++; });
    }
    void Open() { ASSERT_TRUE(Unlock(CSecureBytes(32, 7))); }
    std::atomic<int> nStatusChanges{0};
};

class WalletRelockTest : public ::testing::Test
{
protected:
    CCountingStore store;
    CDrivenClock clock;
    std::vector<std::thread> vThreads;
    std::atomic<int> nLive{0};

    void SetUp() override
    {
        LOCK(cs_nWalletUnlockTime);
        nWalletUnlockTime = 0;
    }

    void TearDown() override
    {
        for (std::thread& thread : vThreads)
            if (thread.joinable()) thread.join();
    }

    // Starts a relock of nSeconds and waits until every live thread sleeps or has ended.
    void StartRelock(int64_t nSeconds)
    {
        nLive++;
        vThreads.emplace_back([this, nSeconds] {
            RunWalletRelock(store, nSeconds, clock);
            nLive--;
        });
        Settle();
    }

    void Settle()
    {
        clock.WaitUntilSleeping([this] { return nLive.load(); });
    }

    void AdvanceSeconds(int64_t nSeconds)
    {
        clock.AdvanceTo(clock.NowMillis() + nSeconds * 1000, [this] { return nLive.load(); });
    }

    static int64_t Deadline()
    {
        LOCK(cs_nWalletUnlockTime);
        return nWalletUnlockTime;
    }
};

} // namespace

TEST_F(WalletRelockTest, TheWaiterLocksAtTheDeadlineAndClearsIt)
{
    store.Open();
    const int64_t nStart = clock.NowMillis();
    StartRelock(60);
    EXPECT_EQ(Deadline(), nStart + 60000);
    AdvanceSeconds(59);
    EXPECT_FALSE(store.IsLocked());
    AdvanceSeconds(1);
    EXPECT_TRUE(store.IsLocked());
    EXPECT_EQ(Deadline(), 0);
    EXPECT_EQ(nLive, 0);
}

TEST_F(WalletRelockTest, ZeroAndNegativeTimeoutsLockAtOnce)
{
    for (int64_t nSeconds : {int64_t(0), int64_t(-5), std::numeric_limits<int64_t>::min()}) {
        store.Open();
        RunWalletRelock(store, nSeconds, clock);
        EXPECT_TRUE(store.IsLocked()) << nSeconds;
        EXPECT_EQ(Deadline(), 0) << nSeconds;
    }
}

TEST_F(WalletRelockTest, AHugeTimeoutIsClampedInsteadOfOverflowing)
{
    const int64_t nNow = clock.NowMillis();
    const int64_t nMax = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(ClampUnlockSeconds(60, nNow), 60);
    EXPECT_EQ(ClampUnlockSeconds(nMax, nNow), (nMax - nNow) / 1000);
    EXPECT_EQ(ClampUnlockSeconds(nMax / 1000 + 1, 0), nMax / 1000);

    store.Open();
    StartRelock(nMax);
    EXPECT_GT(Deadline(), nNow) << "the deadline wrapped into the past";
    AdvanceSeconds(5);
    EXPECT_FALSE(store.IsLocked());
    {
        LOCK(cs_nWalletUnlockTime);
        nWalletUnlockTime = 0; // as walletlock does, so that the waiter ends
        store.Lock();
    }
    AdvanceSeconds(1);
    EXPECT_EQ(nLive, 0);
}

TEST_F(WalletRelockTest, ALaterUnlockWhileAWaiterSleepsOnlyRaisesTheDeadline)
{
    // 600 seconds, the wallet locked by other means (not walletlock), then 60 seconds.
    store.Open();
    const int64_t nStart = clock.NowMillis();
    StartRelock(600);
    AdvanceSeconds(10);
    store.Lock();
    store.Open();
    StartRelock(60);
    EXPECT_EQ(nLive, 1) << "the second thread waits instead of extending";
    EXPECT_EQ(Deadline(), nStart + 600000) << "the deadline was lowered";

    AdvanceSeconds(70);
    EXPECT_FALSE(store.IsLocked());
    AdvanceSeconds(520);
    EXPECT_TRUE(store.IsLocked());
    EXPECT_EQ(Deadline(), 0);
    EXPECT_EQ(nLive, 0);
}

TEST_F(WalletRelockTest, AfterWalletlockANewUnlockLocksOnceAtTheNewDeadline)
{
    // 60 seconds, walletlock, then 600 seconds: the old waiter wakes at 60, sees the new deadline
    // and sleeps on; exactly one lock happens, at the new deadline.
    store.Open();
    StartRelock(60);
    AdvanceSeconds(10);
    {
        LOCK(cs_nWalletUnlockTime);
        store.Lock();
        nWalletUnlockTime = 0;
    }
    store.Open();
    const int nChangesBefore = store.nStatusChanges;
    StartRelock(600);
    EXPECT_EQ(nLive, 2) << "both waiters sleep";

    AdvanceSeconds(60);
    EXPECT_FALSE(store.IsLocked()) << "the old waiter locked at its own deadline";
    EXPECT_EQ(nLive, 2);
    AdvanceSeconds(540);
    EXPECT_TRUE(store.IsLocked());
    EXPECT_EQ(nLive, 0);
    EXPECT_EQ(store.nStatusChanges - nChangesBefore, 1) << "locked more than once";
}

TEST_F(WalletRelockTest, AWaiterWokenToAClearedDeadlineEndsWithoutLocking)
{
    store.Open();
    StartRelock(60);
    {
        LOCK(cs_nWalletUnlockTime);
        nWalletUnlockTime = 0;
    }
    AdvanceSeconds(1);
    EXPECT_EQ(nLive, 0);
    EXPECT_FALSE(store.IsLocked());
}

// Shutdown deletes the wallet once the helper threads have ended: the wait must cover a thread
// that is still working, and one that was started but has not run yet.
TEST(WalletHelperThreadsTest, TheWaitEndsOnlyAfterEveryStartedThread)
{
    std::atomic<int> nFinished{0};
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(StartWalletHelperThread([&nFinished, i] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50 * (i + 1)));
            nFinished++;
        }));
    }
    WaitForWalletHelperThreads();
    EXPECT_EQ(nFinished.load(), 3);
    // With none running it returns at once.
    WaitForWalletHelperThreads();
}

// A command runs under the wallet's lock after it found the wallet unlocked: the relock waits for
// it instead of locking the keys halfway through (it would fail with "Private key not
// available").
TEST(WalletRelockWalletLockTest, TheRelockWaitsForACommandHoldingTheWalletLock)
{
    {
        LOCK(cs_nWalletUnlockTime);
        nWalletUnlockTime = 0;
    }
    CCountingStore store;
    store.Open();
    CRecursiveMutex cs_wallet;
    std::atomic<bool> fDone{false};
    std::thread relock;
    {
        LOCK(cs_wallet);
        relock = std::thread([&] {
            RunWalletRelock(store, 0, SystemRelockClock(), &cs_wallet);
            fDone = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(store.IsLocked());
        EXPECT_FALSE(fDone.load());
    }
    relock.join();
    EXPECT_TRUE(store.IsLocked());
}

namespace {
bool WalletFileFull(const std::string& strFile)
{
    return strFile == "wallet.dat";
}

using KeyPoolTopUpThreadTest = walletrpctest::WalletRPCTest;
} // namespace

// The thread that walletpassphrase starts reports a refill the disk refuses and ends; the
// exception never leaves it (which would end the process), and the pool stays as it was.
TEST_F(KeyPoolTopUpThreadTest, ARefillTheDiskRefusesIsReportedAndTheThreadEnds)
{
    StartWithMainTo(1);
    mapArgValues["-keypool"] = "5";
    const std::set<int64_t> setBefore = wallettest::WalletPoolIndexes(*pwallet);
    ASSERT_LT(setBefore.size(), 6u);
    pfnDiskFullTest = &WalletFileFull;
    std::string strLog;
    EXPECT_NO_THROW(strLog = CaptureDebugLog([&] { ThreadKeyPoolTopUp(&*pwallet); }));
    pfnDiskFullTest = nullptr;
    mapArgValues.erase("-keypool");
    EXPECT_NE(strLog.find("ThreadKeyPoolTopUp()"), std::string::npos) << strLog;
    EXPECT_NE(strLog.find("CWallet::GenerateNewKey() : AddKey failed"), std::string::npos) << strLog;
    EXPECT_EQ(wallettest::WalletPoolIndexes(*pwallet), setBefore);
}
