/*
 * Keeps outbound connections open to the configured added nodes, in rounds separated by a wait.
 * Without a host-name proxy the values are resolved once, and each round connects only to entries
 * that no current peer matches; with one, the names are passed on unresolved. Each attempt first
 * waits for an outbound slot, and shutdown is checked after the waits. The thread's running
 * counter is lowered around the slot wait and the wait between rounds, and raised again before the
 * work goes on.
 */
#include "net/addedconnections.h"

#include "net/lookup.h"
#include "net/netoptions.h"
#include "net/netstate.h"
#include "net/nodethreads.h"
#include "net/openconnections.h"
#include "net/peerconnect.h"
#include "net/peernode.h"
#include "net/proxy.h"
#include "net/runningthreads.h"
#include "util/log.h"
#include "util/shutdown.h"
#include "util/sync.h"
#include "util/threadname.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <set>

namespace {

// Waits for a free outbound slot with the thread's counter lowered, so that the thread does not
// count as running while it is blocked. The caller owns the ticket and passes its address to
// OpenOutboundConnection.
std::unique_ptr<CSemaphoreTicket> WaitForSlot()
{
    vnRunningThreads[THREAD_ADDEDCONNECTIONS]--;
    auto pticket = std::make_unique<CSemaphoreTicket>(*NetState().outboundSlots);
    vnRunningThreads[THREAD_ADDEDCONNECTIONS]++;
    return pticket;
}

// The wait between rounds, with the counter lowered; false at shutdown.
bool WaitForNextRound(int64_t nRetryMillis)
{
    vnRunningThreads[THREAD_ADDEDCONNECTIONS]--;
    const bool fGoOn = SleepUnlessShuttingDown(nRetryMillis);
    vnRunningThreads[THREAD_ADDEDCONNECTIONS]++;
    return fGoOn;
}

// Through the host-name proxy every value is connected by name, every round.
void RunByName(const std::vector<std::string>& vValues, int nPauseMillis, int64_t nRetryMillis)
{
    while (!fShuttingDown) {
        for (const std::string& strValue : vValues) {
            std::unique_ptr<CSemaphoreTicket> pticket = WaitForSlot();
            // The wait for a slot can last until shutdown, so the flag is read again before
            // connecting.
            if (fShuttingDown) return;
            OpenOutboundConnection(CPeerAddress(), &pticket, strValue.c_str(), false);
            SleepUnlessShuttingDown(nPauseMillis);
        }
        if (!WaitForNextRound(nRetryMillis)) return;
    }
}

} // namespace

bool IsAddedNodeAddress(const CNetAddr& addr)
{
    LOCK(NetState().cs_setservAddNodeAddresses);
    return NetState().setservAddNodeAddresses.count(addr) != 0;
}

std::vector<std::vector<CService>> ResolveAddedNodes(const std::vector<std::string>& vValues)
{
    std::vector<std::vector<CService>> vEntries;
    for (const std::string& strValue : vValues) {
        std::vector<CService> vServices;
        if (!LookupServices(strValue.c_str(), vServices, GetDefaultPeerPort(), NetState().fHostnameLookupAllowed, 0))
            continue;
        vEntries.push_back(vServices);
        // Taken for each value after its lookup, so that the lock is not held while names are
        // resolved.
        LOCK(NetState().cs_setservAddNodeAddresses);
        for (const CService& addr : vServices)
            NetState().setservAddNodeAddresses.insert(addr);
    }
    return vEntries;
}

void RunOpenAddedConnections(int nPauseMillis, int64_t nRetryMillis)
{
    WriteDebugLog("ThreadOpenAddedConnections started\n");
    if (!NetOptions().fAddNodeGiven) return;
    const std::vector<std::string> vValues = NetOptions().vAddNode;

    if (HaveHostnameProxy()) {
        RunByName(vValues, nPauseMillis, nRetryMillis);
        return;
    }

    const std::vector<std::vector<CService>> vEntries = ResolveAddedNodes(vValues);
    while (true) {
        // A fresh copy each round: matches are erased from it, and a peer lost later must show up
        // as missing again.
        std::vector<std::vector<CService>> vMissing = vEntries;
        {
            // The lock covers only the comparison; it is released before the slot waits and
            // connection attempts below.
            LOCK(NetState().cs_vNodes);
            for (const CPeerNode* pnode : NetState().vNodes) {
                const CService& addrPeer = pnode->addrPeer;
                // One connected address is enough to drop the whole entry: if a value resolved to
                // A and B and a peer is connected at B, A is not tried in this round.
                vMissing.erase(std::remove_if(vMissing.begin(), vMissing.end(),
                                              [&](const std::vector<CService>& vEntry) {
                                                  return std::find(vEntry.begin(), vEntry.end(), addrPeer) !=
                                                         vEntry.end();
                                              }),
                               vMissing.end());
            }
        }
        for (const std::vector<CService>& vEntry : vMissing) {
            std::unique_ptr<CSemaphoreTicket> pticket = WaitForSlot();
            if (fShuttingDown) return;
            OpenOutboundConnection(CPeerAddress(vEntry.front(), 1), &pticket, nullptr, false);
            SleepUnlessShuttingDown(nPauseMillis);
            if (fShuttingDown) return;
        }
        if (fShuttingDown) return;
        if (!WaitForNextRound(nRetryMillis)) return;
    }
}

void ThreadOpenAddedConnections(void*)
{
    // The kernel keeps 15 characters of a thread name.
    SetThreadName("solvenar-addcon");
    try {
        // Paired with one decrement on each way out. The catch blocks lower the counter before
        // they report, because the rethrow leaves the function there.
        vnRunningThreads[THREAD_ADDEDCONNECTIONS]++;
        RunOpenAddedConnections();
        vnRunningThreads[THREAD_ADDEDCONNECTIONS]--;
        WriteDebugLog("ThreadOpenAddedConnections exited\n");
    } catch (const std::exception& e) {
        vnRunningThreads[THREAD_ADDEDCONNECTIONS]--;
        ReportExceptionAndRethrow(&e, "ThreadOpenAddedConnections()");
    } catch (...) {
        vnRunningThreads[THREAD_ADDEDCONNECTIONS]--;
        ReportExceptionAndRethrow(nullptr, "ThreadOpenAddedConnections()");
    }
}
