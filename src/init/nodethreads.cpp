#include "init/nodethreads.h"

#include "net/listen.h"
#include "net/netpeerhooks.h"
#include "net/nodestart.h"
#include "net/nodethreads.h"
#include "net/openconnections.h"
#include "net/runningthreads.h"
#include "rpc/server.h"
#include "util/log.h"

#include <boost/thread/thread.hpp>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex mutexRPCThread;
std::condition_variable condRPCThreadDone;
bool fRPCThreadRunning = false;
std::atomic<bool> fNetworkStarted{false};

void RunRPCServerThread()
{
    ThreadRPCServer();
    std::lock_guard<std::mutex> guard(mutexRPCThread);
    fRPCThreadRunning = false;
    condRPCThreadDone.notify_all();
}

} // namespace

bool OpenListenSocket(const CService& addrBind, std::string& strError)
{
    return BindListenSocket(addrBind, strError);
}

void QueueOneShotDestination(const std::string& strDest)
{
    AddOneShotDestination(strDest);
}

bool StartNetworkThreads(int& nError)
{
    // StartNodeThread logs the system's error code itself.
    nError = 0;
    // Block processing reaches the peers through these: new tips are announced, the sender of
    // an orphan is asked for its parents, and bad blocks are charged to their sender.
    InstallPeerHooks();
    if (StartNodeThread(ThreadStartNode)) {
        fNetworkStarted = true;
        return true;
    }
    nError = errno;
    return false;
}

bool StopNetworkThreads()
{
    // A node that never started its network has no threads to stop and no peers file to write
    // (writing one would replace the file with an empty address manager).
    if (fNetworkStarted) StopNode();
    UninstallPeerHooks();
    // StopNode waits for the busy connection threads; the listener's own thread is awaited here,
    // before the wallet it serves goes away.
    const bool fRPCEnded = StopRPCServerThread();
    // The miners are no node threads: they count themselves for as long as they run.
    return fRPCEnded && GetLiveNodeThreadCount() == 0 && vnRunningThreads[THREAD_MINER] == 0;
}

bool StartRPCServerThread(int& nError)
{
    nError = 0;
    {
        std::lock_guard<std::mutex> guard(mutexRPCThread);
        fRPCThreadRunning = true;
    }
    try {
        boost::thread thread(RunRPCServerThread);
        thread.detach();
    } catch (const boost::thread_resource_error& e) {
        std::lock_guard<std::mutex> guard(mutexRPCThread);
        fRPCThreadRunning = false;
        nError = e.code().value();
        return false;
    }
    return true;
}

bool StopRPCServerThread()
{
    StopRPCServer();
    // The listener returns once its connections have ended (or its stop timeout has passed).
    std::unique_lock<std::mutex> lock(mutexRPCThread);
    condRPCThreadDone.wait(lock, [] { return !fRPCThreadRunning; });
    return !RPCServerLeftConnectionsRunning();
}
