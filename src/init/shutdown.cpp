#include "init/shutdown.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "db/dbenv.h"
#include "init/chainstateowner.h"
#include "init/mainwallet.h"
#include "init/netstateowner.h"
#include "init/nodethreads.h"
#include "init/pidfile.h"
#include "rpc/walletrelock.h"
#include "util/log.h"
#include "util/shutdown.h"
#include "util/threadname.h"
#include "wallet/encryptiongate.h"
#include "wallet/walletflush.h"

#include <boost/thread/thread.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <system_error>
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
    // An encryption cut short would leave plain keys on disk until the next start: a running one
    // finishes first, with the network still up for its reply, and no new one starts.
    if (CloseEncryptionGate()) WriteDebugLog("ShutdownApplication() : the wallet encryption has finished\n");
    fShuttingDown = true;
    if (HasChainState()) ChainState().nTxUpdateCount++;
    bitdb.Flush(false);
    const bool fStateThreadsEnded = StopNetworkThreads();
    // The key-pool top-up and relock threads of walletpassphrase write to and lock the wallet:
    // they end before its file closes and before it is deleted.
    WaitForWalletHelperThreads();
    // So does the wallet's flush thread (it reads the wallet's file name), within one pass: no
    // line of it follows the last line of the shutdown.
    WaitForWalletFlushThread(SHUTDOWN_WATCHDOG_MILLIS);
    bitdb.Flush(true);
    RemoveOwnPidFile();
    // The wallet, the network state and then the chain state go once nothing can use them: every
    // thread that does has ended (the helper threads above among them). A thread that missed its
    // deadline may still use them: they are kept to the end of the process.
    if (fStateThreadsEnded) {
        DeleteMainWallet();
        DestroyNodeNetState();
        DestroyNodeChainState();
    } else {
        WriteDebugLog("Shutdown: a thread that may use the wallet, the network or the chain state still runs; they are kept\n");
    }
    // Started once the node and the wallet have closed: it bounds only what is left (the end of
    // the program), never a command or a write that the shutdown waits for.
    StartWatchdog();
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
    // The line is written by a thread of its own, given a second: a thread stuck inside the log
    // would hold its lock for good.
    static std::atomic<bool> fLogged{false};
    try {
        std::thread([] {
            WriteDebugLog("The shutdown did not finish within %d ms: ending the process\n", SHUTDOWN_WATCHDOG_MILLIS);
            std::fflush(stdout); // where the log goes with -printtoconsole
            fLogged = true;
        }).detach();
    } catch (const std::system_error&) {
    }
    for (int i = 0; i < 100 && !fLogged; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // No flush of the C streams (for the same reason); status 1, for a shutdown that was cut short.
    _exit(1);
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
