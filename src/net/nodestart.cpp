/*
 * Brings the networking threads up in one pass and takes them down within a time limit.
 * ThreadStartNode prepares what the threads share, starts them one by one and ends with the
 * miners' starter. StopNode works in the opposite direction: it sets the shutdown flag, wakes
 * whatever sleeps or waits for a slot, watches the busy counters and the live count, and writes
 * the peers file last.
 */
#include "net/nodestart.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "net/addedconnections.h"
#include "net/dnsseed.h"
#include "net/externalip.h"
#include "net/ircseed.h"
#include "net/localaddress.h"
#include "net/lookup.h"
#include "net/messageloop.h"
#include "net/netoptions.h"
#include "net/netstate.h"
#include "net/nodethreads.h"
#include "net/openconnections.h"
#include "net/peersfile.h"
#include "net/portmapping.h"
#include "net/runningthreads.h"
#include "net/sockethandler.h"
#include "util/log.h"
#include "util/shutdown.h"
#include "util/sync.h"
#include "util/threadname.h"
#include "util/time.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

void AddInterfaceAddresses()
{
    char pszHostName[1000] = "";
    if (gethostname(pszHostName, sizeof(pszHostName) - 1) == SOCKET_ERROR) return;
    // A host name cut to fit the buffer may come back without a terminator, so the last byte is
    // set by hand.
    pszHostName[sizeof(pszHostName) - 1] = '\0';
    std::vector<CNetAddr> vAddr;
    if (LookupHostAddresses(pszHostName, vAddr, 0, true)) {
        for (const CNetAddr& addr : vAddr)
            AddLocal(addr, LOCAL_SCORE_INTERFACE);
    }
}

// A thread that cannot be started does not stop the node: the failure is logged and the start goes
// on. A null pszFailure leaves out this extra line.
void StartOrLog(void (*pfn)(void*), const char* pszFailure)
{
    if (!StartNodeThread(pfn) && pszFailure) WriteDebugLog("%s", pszFailure);
}

// The counters are read one after another, so the sum is no snapshot: a thread changing its
// counter during the loop may or may not be included.
int SumOfRunningThreads()
{
    int nSum = 0;
    for (const std::atomic<int>& n : vnRunningThreads)
        nSum += n;
    return nSum;
}

void Pause(int nMillis)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(nMillis));
}

// The counters named in the order the stop reports them.
struct CThreadName
{
    // Index into vnRunningThreads.
    int nIndex;
    const char* pszName;
};
constexpr CThreadName THREAD_NAMES[] = {
    {THREAD_SOCKETHANDLER, "ThreadSocketHandler"},
    {THREAD_OPENCONNECTIONS, "ThreadOpenConnections"},
    {THREAD_MESSAGEHANDLER, "ThreadMessageHandler"},
    {THREAD_MINER, "ThreadTalvernMiner"},
    {THREAD_RPCLISTENER, "ThreadRPCListener"},
    {THREAD_RPCHANDLER, "ThreadsRPCServer"},
    {THREAD_UPNP, "ThreadMapPort"},
    {THREAD_DNSSEED, "ThreadDNSAddressSeed"},
    {THREAD_ADDEDCONNECTIONS, "ThreadOpenAddedConnections"},
    {THREAD_DUMPADDRESS, "ThreadDumpAddresses"},
};

} // namespace

void SetGenerationStarter(std::function<void()> fnStarter)
{
    std::lock_guard<std::mutex> lock(NetState().mutexGenerationStarter);
    NetState().fnGenerationStarter = std::move(fnStarter);
}

void ThreadStartNode(void*)
{
    SetThreadName("solvenar-start");

    // A reference to the state's own pointer, so the assignment below stores the semaphore in the
    // state.
    std::unique_ptr<CCountingSemaphore>& outboundSlots = NetState().outboundSlots;
    // Existing slots are kept, because peers' tickets may point at them. This has to come before
    // ThreadOpenConnections starts, which uses the semaphore without a null check.
    if (!outboundSlots) outboundSlots = MakeOutboundSlots(NetOptions().nMaxConnections);

    if (NetState().fDiscoverLocal) {
        AddInterfaceAddresses();
        StartOrLog(ThreadExternalIP, nullptr);
    }

    if (!NetOptions().fDnsSeed) {
        WriteDebugLog("DNS seeding disabled\n");
    } else {
        StartOrLog(ThreadDNSAddressSeed, "Error: CreateThread(ThreadDNSAddressSeed) failed\n");
    }

    if (NetState().fPortMappingEnabled) StartPortMapping();

    StartOrLog(ThreadIRCSeed, "Error: CreateThread(ThreadIRCSeed) failed\n");
    StartOrLog(ThreadSocketHandler, "Error: CreateThread(ThreadSocketHandler) failed\n");
    StartOrLog(ThreadOpenAddedConnections, "Error: CreateThread(ThreadOpenAddedConnections) failed\n");
    StartOrLog(ThreadOpenConnections, "Error: CreateThread(ThreadOpenConnections) failed\n");
    StartOrLog(ThreadMessageHandler, "Error: CreateThread(ThreadMessageHandler) failed\n");
    StartOrLog(ThreadDumpAddress, "Error; CreateThread(ThreadDumpAddress) failed\n");

    // The starter is copied out and called after the mutex is released, so it may take its time,
    // or call SetGenerationStarter itself, without blocking on that mutex.
    std::function<void()> fnStarter;
    {
        std::lock_guard<std::mutex> lock(NetState().mutexGenerationStarter);
        fnStarter = NetState().fnGenerationStarter;
    }
    if (fnStarter) fnStarter();
}

bool StopNode(const CStopNodeLimits& limits)
{
    WriteDebugLog("StopNode()\n");
    // Set before anything is woken: a thread that woke first would find the flag clear and go back
    // to its work.
    fShuttingDown = true;
    {
        LOCK(ChainState().cs_main);
        ChainState().nTxUpdateCount++;
    }
    WakeNodeSleepers();
    // The clock without the test override, so that every wait below stays bounded.
    const int64_t nStart = GetUnixTimeMillis();

    // A thread blocked in WaitForSlot does not notice the flag. The posts hand it a slot, so that
    // it returns and reaches its own check of fShuttingDown.
    if (NetState().outboundSlots) {
        for (int i = 0; i < MAX_OUTBOUND_SLOTS; i++)
            NetState().outboundSlots->Post();
    }

    // Both limits count from nStart and do not add up. With the defaults, this loop gives up after
    // about 20 seconds, and the waits below share the 5 seconds left until 25. If all counters
    // reach zero after 2 seconds, the later waits may use up to 23.
    while (SumOfRunningThreads() != 0 && GetUnixTimeMillis() - nStart <= limits.nBusyWaitMillis)
        Pause(20);
    for (const CThreadName& thread : THREAD_NAMES) {
        if (vnRunningThreads[thread.nIndex] > 0) WriteDebugLog("%s still running\n", thread.pszName);
    }

    // The message handler and the JSON-RPC connections may still be writing; give them, and then
    // every started thread, the rest of the time.
    const int64_t nDeadline = nStart + limits.nTotalWaitMillis;
    while ((vnRunningThreads[THREAD_MESSAGEHANDLER] > 0 || vnRunningThreads[THREAD_RPCHANDLER] > 0) &&
           GetUnixTimeMillis() < nDeadline)
        Pause(20);
    // The busy counters do not settle this: a thread lowers its counter while it sleeps or waits
    // for a slot, yet is still live. Only the live count shows that its entry has been left.
    if (!WaitForNodeThreads(nDeadline))
        WriteDebugLog("StopNode() : %d networking threads still running\n", GetLiveNodeThreadCount());

    Pause(50);
    // Written after the waits, so that what the threads learned until they ended is included.
    WritePeersFile();
    return true;
}
