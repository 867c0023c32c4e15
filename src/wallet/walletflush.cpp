#include "wallet/walletflush.h"

#include "db/db.h"
#include "db/dbenv.h"
#include "util/args.h"
#include "util/log.h"
#include "util/shutdown.h"
#include "util/sync.h"
#include "util/threadname.h"
#include "util/time.h"
#include "wallet/walletdb.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Set by the first flush thread of the process and never cleared (but by a test).
std::atomic<bool> fFlushThreadStarted{false};
// Set while the running thread watches the change counter.
std::atomic<bool> fFlushThreadWatching{false};

// Calls of ThreadFlushWalletFile that have not returned yet. Never destroyed: a thread may still
// end after the process began to exit.
std::mutex& FlushThreadsMutex()
{
    static std::mutex* pmutex = new std::mutex();
    return *pmutex;
}
std::condition_variable& FlushThreadsEnded()
{
    static std::condition_variable* pcond = new std::condition_variable();
    return *pcond;
}
int nFlushThreadsRunning = 0;

// A change must be this old, in whole seconds, before the file is flushed.
const int64_t QUIET_SECONDS = 2;
const auto PASS_INTERVAL = std::chrono::milliseconds(500);

// Whether any handle of the environment uses any file. Needs bitdb.cs_db.
bool AnyHandleOpen()
{
    for (const auto& item : bitdb.mapFileRefCount)
        if (item.second != 0) return true;
    return false;
}

// The outcome of one try at a flush.
enum class FlushTry { SKIPPED, FLUSHED, FAILED };

// The longest wait, in seconds, before a flush that failed is tried again.
const int64_t RETRY_SECONDS_MAX = 64;

// One try at a flush: nothing when the environment's lock is taken, when any handle is open, or
// when no handle has opened the file since it was last flushed or copied. A flush the library
// refuses (a full disk) is logged and leaves the file counted: its changes stay in the log, from
// which the next flush, or the next start's recovery, takes them.
FlushTry TryFlushWalletFile(const std::string& strFile)
{
    if (!TRY_LOCK(bitdb.cs_db)) return FlushTry::SKIPPED;
    ADOPT_LOCK(bitdb.cs_db, lockDb);
    if (AnyHandleOpen()) return FlushTry::SKIPPED;
    if (fShuttingDown) return FlushTry::SKIPPED;
    auto mi = bitdb.mapFileRefCount.find(strFile);
    if (mi == bitdb.mapFileRefCount.end()) return FlushTry::SKIPPED;

    WriteDebugLog("Flushing wallet.dat\n");
    int64_t nStart = GetUnixTimeMillis();
    try {
        bitdb.CloseFileDb(strFile);
        bitdb.ResetFileLsn(strFile);
    } catch (const DbException& e) {
        WriteDebugLog("Flushing wallet.dat failed, to be tried again: %s\n", e.what());
        NoteStorageWriteFailure(e.get_errno());
        return FlushTry::FAILED;
    } catch (const std::exception& e) {
        WriteDebugLog("Flushing wallet.dat failed, to be tried again: %s\n", e.what());
        return FlushTry::FAILED;
    }
    bitdb.mapFileRefCount.erase(mi);
    WriteDebugLog("Flushed wallet.dat %" PRId64 "ms\n", GetUnixTimeMillis() - nStart);
    return FlushTry::FLUSHED;
}

void FlushWalletFileWhenQuiet(const std::string& strFile)
{
    if (fFlushThreadStarted.exchange(true)) return;
    if (!GetArgBool("-flushwallet", true)) return;

    unsigned int nLastSeen = nWalletFileUpdates;
    unsigned int nLastFlushed = nLastSeen;
    int64_t nLastWalletUpdate = GetUnixTime();
    // After a failed flush: the wait before the next try, doubled after each failure, and the time
    // from which it may run.
    int64_t nRetrySeconds = 0;
    int64_t nRetryTime = 0;
    fFlushThreadWatching = true;
    while (!fShuttingDown) {
        std::this_thread::sleep_for(PASS_INTERVAL);

        const unsigned int nUpdates = nWalletFileUpdates;
        if (nUpdates != nLastSeen) {
            nLastSeen = nUpdates;
            nLastWalletUpdate = GetUnixTime();
        }
        const int64_t nNow = GetUnixTime();
        if (nUpdates != nLastFlushed && nNow - nLastWalletUpdate >= QUIET_SECONDS && nNow >= nRetryTime) {
            // The changes counted up to here are in the file once it is flushed; a change counted
            // while the flush runs could not have opened a handle, so it comes later.
            switch (TryFlushWalletFile(strFile)) {
            case FlushTry::FLUSHED:
                nLastFlushed = nUpdates;
                nRetrySeconds = 0;
                nRetryTime = 0;
                break;
            case FlushTry::FAILED:
                nRetrySeconds = std::min(nRetrySeconds == 0 ? QUIET_SECONDS : 2 * nRetrySeconds, RETRY_SECONDS_MAX);
                nRetryTime = nNow + nRetrySeconds;
                break;
            case FlushTry::SKIPPED:
                break;
            }
        }
    }
    fFlushThreadWatching = false;
}

} // namespace

bool WaitForWalletFlushThread(int nMillis)
{
    std::unique_lock<std::mutex> lock(FlushThreadsMutex());
    return FlushThreadsEnded().wait_for(lock, std::chrono::milliseconds(nMillis),
                                        [] { return nFlushThreadsRunning == 0; });
}

bool IsWalletFlushWatching()
{
    return fFlushThreadWatching;
}

void AllowAnotherWalletFlushThread()
{
    fFlushThreadStarted = false;
}

namespace {

void CountFlushThread()
{
    std::lock_guard<std::mutex> lock(FlushThreadsMutex());
    nFlushThreadsRunning++;
}

void UncountFlushThread()
{
    std::lock_guard<std::mutex> lock(FlushThreadsMutex());
    if (--nFlushThreadsRunning == 0) FlushThreadsEnded().notify_all();
}

// The thread's body; the caller has counted it in nFlushThreadsRunning.
void RunCountedFlushThread(const std::string& strWalletFile)
{
    SetThreadName("talvern-wallet");
    try {
        FlushWalletFileWhenQuiet(strWalletFile);
    } catch (const std::exception& e) {
        ReportExceptionAndRethrow(&e, "ThreadFlushWalletFile()");
    } catch (...) {
        ReportExceptionAndRethrow(nullptr, "ThreadFlushWalletFile()");
    }
    WriteDebugLog("ThreadFlushWalletFile exited\n");
    UncountFlushThread();
}

} // namespace

void ThreadFlushWalletFile(const std::string& strWalletFile)
{
    CountFlushThread();
    RunCountedFlushThread(strWalletFile);
}

void StartWalletFlushThread(const std::string& strWalletFile)
{
    // Counted before it exists: a shutdown that comes before the new thread has run at all still
    // waits for it.
    CountFlushThread();
    try {
        std::thread([&strWalletFile] { RunCountedFlushThread(strWalletFile); }).detach();
    } catch (const std::system_error& e) {
        UncountFlushThread();
        WriteDebugLog("Error: CreateThread() returned %d\n", e.code().value());
    }
}
