#include "net/messageloop.h"

#include "net/messageframing.h"
#include "net/runningthreads.h"
#include "net/peernode.h"
#include "net/sendpass.h"
#include "util/log.h"
#include "util/random.h"
#include "util/shutdown.h"
#include "util/sync.h"
#include "util/threadname.h"

#include <chrono>
#include <exception>
#include <thread>
#include <vector>

#include <sys/resource.h>

bool RunMessageCycle()
{
    std::vector<CPeerNode*> vNodesCopy;
    {
        LOCK(cs_vNodes);
        vNodesCopy = vNodes;
        for (CPeerNode* pnode : vNodesCopy)
            pnode->TakeReference();
    }

    CPeerNode* pnodeTrickle = nullptr;
    if (!vNodesCopy.empty()) pnodeTrickle = vNodesCopy[GetRandomUint64Below(vNodesCopy.size())];

    for (CPeerNode* pnode : vNodesCopy) {
        {
            if (TRY_LOCK(pnode->cs_vRecv)) {
                ADOPT_LOCK(pnode->cs_vRecv, lockRecv);
                ProcessMessages(pnode);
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

    LOCK(cs_vNodes);
    for (CPeerNode* pnode : vNodesCopy)
        pnode->DropReference();
    return true;
}

void RunMessageLoop()
{
    WriteDebugLog("ThreadMessageHandler started\n");
    // One step below normal: on Linux the nice value of the calling thread alone.
    setpriority(PRIO_PROCESS, 0, getpriority(PRIO_PROCESS, 0) + 1);
    while (!fShuttingDown) {
        if (!RunMessageCycle()) return;
        vnRunningThreads[THREAD_MESSAGEHANDLER]--;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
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
