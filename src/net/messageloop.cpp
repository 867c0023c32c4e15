#include "net/messageloop.h"

#include "net/messageframing.h"
#include "net/netstate.h"
#include "net/runningthreads.h"
#include "net/peernode.h"
#include "net/sendpass.h"
#include "util/log.h"
#include "util/random.h"
#include "util/shutdown.h"
#include "util/sync.h"
#include "util/threadname.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

#include <sys/resource.h>

// The wake (the network state's mutexWake, condWake and fWakeRequested): the request stays set
// from the wake until the next cycle begins, so that a wake during a cycle is not lost.
void WakeMessageHandler()
{
    {
        std::lock_guard<std::mutex> lock(NetState().mutexWake);
        NetState().fWakeRequested = true;
    }
    NetState().condWake.notify_one();
}

bool WaitForMessageWork(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(NetState().mutexWake);
    const bool fWoken = NetState().condWake.wait_for(lock, timeout, [] { return NetState().fWakeRequested; });
    NetState().fWakeRequested = false;
    return fWoken;
}

bool RunMessageCycle(bool* pfWorkLeft)
{
    {
        std::lock_guard<std::mutex> lock(NetState().mutexWake);
        NetState().fWakeRequested = false;
    }
    bool fWorkLeft = false;
    std::vector<CPeerNode*> vNodesCopy;
    {
        LOCK(NetState().cs_vNodes);
        vNodesCopy = NetState().vNodes;
        for (CPeerNode* pnode : vNodesCopy)
            pnode->TakeReference();
    }

    CPeerNode* pnodeTrickle = nullptr;
    if (!vNodesCopy.empty()) pnodeTrickle = vNodesCopy[GetRandomUint64Below(vNodesCopy.size())];

    for (CPeerNode* pnode : vNodesCopy) {
        {
            if (TRY_LOCK(pnode->cs_vRecv)) {
                ADOPT_LOCK(pnode->cs_vRecv, lockRecv);
                if (ProcessMessages(pnode)) fWorkLeft = true;
            }
        }
        if (fShuttingDown) return false;
        {
            if (TRY_LOCK(pnode->cs_vSend)) {
                ADOPT_LOCK(pnode->cs_vSend, lockSend);
                RunSendPass(pnode, pnode == pnodeTrickle);
            }
        }
        if (fShuttingDown) return false;
    }

    LOCK(NetState().cs_vNodes);
    for (CPeerNode* pnode : vNodesCopy)
        pnode->DropReference();
    if (pfWorkLeft) *pfWorkLeft = fWorkLeft;
    return true;
}

void RunMessageLoop()
{
    WriteDebugLog("ThreadMessageHandler started\n");
    // One step below normal: on Linux the nice value of the calling thread alone.
    setpriority(PRIO_PROCESS, 0, getpriority(PRIO_PROCESS, 0) + 1);
    while (!fShuttingDown) {
        bool fWorkLeft = false;
        if (!RunMessageCycle(&fWorkLeft)) return;
        vnRunningThreads[THREAD_MESSAGEHANDLER]--;
        // A peer with work left at a bound of its pass goes on at once; else the next cycle comes
        // with new bytes from a peer, room in a send buffer that held a peer back, or the time.
        if (!fWorkLeft) WaitForMessageWork(std::chrono::milliseconds(MESSAGE_CYCLE_WAIT_MS));
        if (fShutdownRequested) RequestShutdown();
        vnRunningThreads[THREAD_MESSAGEHANDLER]++;
        if (fShuttingDown) return;
    }
}

void ThreadMessageHandler(void*)
{
    SetThreadName("talvern-msghand");
    try {
        vnRunningThreads[THREAD_MESSAGEHANDLER]++;
        RunMessageLoop();
        vnRunningThreads[THREAD_MESSAGEHANDLER]--;
        WriteDebugLog("ThreadMessageHandler exited\n");
    } catch (const std::exception& e) {
        vnRunningThreads[THREAD_MESSAGEHANDLER]--;
        ReportExceptionAndRethrow(&e, "ThreadMessageHandler()");
    } catch (...) {
        vnRunningThreads[THREAD_MESSAGEHANDLER]--;
        ReportExceptionAndRethrow(nullptr, "ThreadMessageHandler()");
    }
}
