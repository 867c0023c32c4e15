#include "init/shutdown.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "db/dbenv.h"
#include "init/mainwallet.h"
#include "init/nodethreads.h"
#include "init/pidfile.h"
#include "rpc/walletrelock.h"
#include "util/log.h"
#include "util/shutdown.h"
#include "util/threadname.h"

#include <boost/thread/thread.hpp>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace {

std::recursive_mutex mutexShutdown;
bool fShutdownTaken = false;
std::atomic<bool> fShutdownFinished{false};

void StartWatchdog()
{
    try {
        boost::thread watchdog([] { ThreadExitTimeout(nullptr); });
        watchdog.detach();
    } catch (const boost::thread_resource_error& e) {
        WriteDebugLog("Error: CreateThread() returned %d\n", e.code().value());
    }
}

void PerformShutdown()
{
    fShuttingDown = true;
    if (HasChainState()) ChainState().nTxUpdateCount++;
    // The watchdog covers everything below, StopNode's waits included.
    StartWatchdog();
    bitdb.Flush(false);
    StopNetworkThreads();
    // The key-pool top-up and relock threads of walletpassphrase write to and lock the wallet:
    // they end before its file closes and before it is deleted.
    WaitForWalletHelperThreads();
    bitdb.Flush(true);
    RemoveOwnPidFile();
    DeleteMainWallet();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    WriteDebugLog("Solvenar exited\n\n");
    fShutdownFinished = true;
}

} // namespace

void ShutdownApplication(void* /*pContext*/)
{
    SetThreadName("talvern-shutoff");
    bool fFirst = false;
    {
        std::unique_lock<std::recursive_mutex> lock(mutexShutdown, std::try_to_lock);
        if (lock.owns_lock()) {
            fFirst = !fShutdownTaken;
            fShutdownTaken = true;
        }
    }
    if (fFirst) {
        PerformShutdown();
        return;
    }
    while (!fShutdownFinished)
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pthread_exit(nullptr);
}

void RunExitTimeout(int nMillis)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(nMillis));
    // No flush of the C streams: a thread stuck inside one would hold its lock for good.
    _exit(0);
}

void ThreadExitTimeout(void* /*pContext*/)
{
    SetThreadName("talvern-watchdog");
    RunExitTimeout(SHUTDOWN_WATCHDOG_MILLIS);
}

void HandleTerminateSignal(int /*nSignal*/)
{
    fShutdownRequested = true;
}

void HandleHangupSignal(int /*nSignal*/)
{
    fLogReopenRequested = true;
}
