#include "rpc/walletrelock.h"

#include "rpc/walletunlocktime.h"
#include "script/cryptokeystore.h"
#include "util/shutdown.h"
#include "util/sync.h"
#include "util/threadname.h"
#include "util/log.h"
#include "util/time.h"
#include "wallet/wallet.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

class CSystemRelockClock : public CRelockClock
{
public:
    int64_t NowMillis() override { return GetUnixTimeMillis(); }
    void SleepMillis(int64_t nMillis) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max<int64_t>(nMillis, 1)));
    }
};

} // namespace

CRelockClock& SystemRelockClock()
{
    static CSystemRelockClock clock;
    return clock;
}

int64_t ClampUnlockSeconds(int64_t nSeconds, int64_t nNowMillis)
{
    if (nSeconds <= 0) return 0;
    const int64_t nMax = (std::numeric_limits<int64_t>::max() - std::max<int64_t>(nNowMillis, 0)) / 1000;
    return std::min(nSeconds, nMax);
}

void RunWalletRelock(CCryptoKeyStore& keystore, int64_t nSeconds, CRelockClock& clock, CRecursiveMutex* pcsWallet)
{
    const int64_t nNow = clock.NowMillis();
    const int64_t nWakeTime = nNow + ClampUnlockSeconds(nSeconds, nNow) * 1000;

    {
        LOCK(cs_nWalletUnlockTime);
        if (nWalletUnlockTime != 0) {
            // Another thread waits: move its deadline out, never in.
            nWalletUnlockTime = std::max(nWalletUnlockTime, nWakeTime);
            return;
        }
        // This thread is the waiter. A deadline of exactly 0 would read as "none pending".
        nWalletUnlockTime = nWakeTime == 0 ? 1 : nWakeTime;
    }

    // The lock is held except while sleeping; the deadline is read again after every wake.
    while (true) {
        int64_t nRemaining;
        {
            // A command that found the wallet unlocked finishes before it is locked again.
            std::unique_ptr<CScopedLock> plockWallet;
            if (pcsWallet) plockWallet = std::make_unique<CScopedLock>(*pcsWallet, "pwallet->cs_wallet", __FILE__, __LINE__);
            LOCK(cs_nWalletUnlockTime);
            // walletlock cleared it meanwhile: the wallet is locked already.
            if (nWalletUnlockTime == 0) return;
            nRemaining = nWalletUnlockTime - clock.NowMillis();
            if (nRemaining <= 0) {
                nWalletUnlockTime = 0;
                keystore.Lock();
                return;
            }
        }
        clock.SleepMillis(std::min(nRemaining, RELOCK_MAX_SLEEP_MILLIS));
        if (fShuttingDown) return;
    }
}

void ThreadKeyPoolTopUp(CWallet* pwallet)
{
    SetThreadName("talvern-key-top");
    // Waits for cs_wallet, which the walletpassphrase call that started this thread holds; does
    // nothing when the wallet was locked again meanwhile. A refill that cannot be written (a full
    // disk) is reported and leaves the pool as it stands: the node goes on, and the next reserve
    // tries again.
    try {
        pwallet->TopUpKeyPool();
    } catch (const std::exception& e) {
        ReportException(&e, "ThreadKeyPoolTopUp()");
    }
}

void ThreadWalletRelock(CRelockRequest* prequest)
{
    std::unique_ptr<CRelockRequest> request(prequest);
    SetThreadName("talvern-lock-wa");
    RunWalletRelock(*request->pwallet, request->nSeconds, SystemRelockClock(), &request->pwallet->cs_wallet);
}

namespace {

// Threads StartWalletHelperThread started that have not ended yet. Never destroyed: a thread may
// still end after the process began to exit.
std::mutex& HelperThreadsMutex()
{
    static std::mutex* pmutex = new std::mutex();
    return *pmutex;
}
std::condition_variable& HelperThreadsEnded()
{
    static std::condition_variable* pcond = new std::condition_variable();
    return *pcond;
}
int nHelperThreads = 0;

} // namespace

bool StartWalletHelperThread(std::function<void()> function)
{
    {
        std::lock_guard<std::mutex> lock(HelperThreadsMutex());
        nHelperThreads++;
    }
    try {
        std::thread([function = std::move(function)] {
            function();
            std::lock_guard<std::mutex> lock(HelperThreadsMutex());
            if (--nHelperThreads == 0) HelperThreadsEnded().notify_all();
        }).detach();
        return true;
    } catch (const std::system_error& e) {
        std::lock_guard<std::mutex> lock(HelperThreadsMutex());
        nHelperThreads--;
        WriteDebugLog("Error: CreateThread() returned %d\n", e.code().value());
        return false;
    }
}

void WaitForWalletHelperThreads()
{
    std::unique_lock<std::mutex> lock(HelperThreadsMutex());
    HelperThreadsEnded().wait(lock, [] { return nHelperThreads == 0; });
}
