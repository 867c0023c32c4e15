/*
 * Opens the node's outgoing connections, either to the fixed -connect destinations or to addresses
 * picked from the address manager. In the second mode, each round serves one queued one-shot,
 * pauses, waits for a free slot, and then picks an address whose group no outbound peer has yet.
 * The slot travels as a ticket that the new connection can take over; otherwise it is released at
 * the end of the round. The thread's busy counter is lowered around that pause and the slot wait,
 * so StopNode does not count an idle thread as busy.
 */
#include "net/openconnections.h"

#include "net/addrman.h"
#include "net/localaddress.h"
#include "net/netoptions.h"
#include "net/netstate.h"
#include "net/nodethreads.h"
#include "net/outsidehosts.h"
#include "net/peerconnect.h"
#include "net/peernode.h"
#include "net/runningthreads.h"
#include "net/sockethandler.h"
#include "util/log.h"
#include "util/network.h"
#include "util/random.h"
#include "util/shutdown.h"
#include "util/threadname.h"
#include "util/time.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>

#include <netinet/in.h>

namespace {


// Takes a slot, waiting as long as it takes, with the thread's counter lowered meanwhile.
std::unique_ptr<CSemaphoreTicket> WaitForSlot(RunningThreadIndex nCounter)
{
    vnRunningThreads[nCounter]--;
    // Blocks until a slot is free. StopNode also frees slots to end this wait, so callers must
    // check fShuttingDown afterwards.
    auto pticket = std::make_unique<CSemaphoreTicket>(*NetState().outboundSlots);
    vnRunningThreads[nCounter]++;
    return pticket;
}

// The -connect loop: every destination in turn, with pauses that grow to 10 steps per destination.
void RunFixedPeerLoop(int nPauseMillis)
{
    const std::vector<std::string> vConnect = NetOptions().vConnect;
    // Pass 0 goes through the destinations without a pause. Pass 3 pauses three times after each
    // one, and from pass 10 on it is ten times; with a pause of 500 ms, that makes 1.5 and 5
    // seconds.
    for (int64_t nPass = 0;; nPass++) {
        OpenNextOneShot();
        for (const std::string& strDest : vConnect) {
            // No ticket is passed: the fixed destinations do not use up outbound slots.
            OpenOutboundConnection(CPeerAddress(), nullptr, strDest.c_str(), false);
            for (int64_t i = 0; i < std::min<int64_t>(nPass, 10); i++) {
                if (!SleepUnlessShuttingDown(nPauseMillis)) return;
            }
        }
        // Without any destination a pass has nothing to wait for: pause, so that the loop does
        // not spin, and leave at shutdown.
        if (vConnect.empty() && !SleepUnlessShuttingDown(nPauseMillis)) return;
        if (fShuttingDown) return;
    }
}

} // namespace

std::unique_ptr<CCountingSemaphore> MakeOutboundSlots(int64_t nMaxConnections)
{
    // Clamped while still 64 bits wide, so a huge setting cannot wrap in the cast. A setting of -5
    // gives 0 slots, and WaitForSlot then blocks until the stop posts some.
    return std::make_unique<CCountingSemaphore>(
        static_cast<int>(std::clamp<int64_t>(nMaxConnections, 0, MAX_OUTBOUND_SLOTS)));
}

void AddOneShotDestination(const std::string& strDest)
{
    LOCK(NetState().cs_vOneShots);
    NetState().vOneShots.push_back(strDest);
}

std::vector<std::string> GetOneShotDestinations()
{
    LOCK(NetState().cs_vOneShots);
    return std::vector<std::string>(NetState().vOneShots.begin(), NetState().vOneShots.end());
}

void OpenNextOneShot()
{
    // The name is taken out under the lock and used after its release, so a slow connection
    // attempt does not hold up others who use the queue.
    std::string strDest;
    {
        LOCK(NetState().cs_vOneShots);
        if (NetState().vOneShots.empty()) return;
        strDest = NetState().vOneShots.front();
        NetState().vOneShots.pop_front();
    }
    if (!NetState().outboundSlots) return;
    auto pticket = std::make_unique<CSemaphoreTicket>(*NetState().outboundSlots, true);
    if (!pticket->HoldsSlot()) return;
    // A destination that failed goes to the back of the queue, so the others get their turn before
    // it is tried again.
    if (!OpenOutboundConnection(CPeerAddress(), &pticket, strDest.c_str(), true))
        AddOneShotDestination(strDest);
}

std::vector<CPeerAddress> GetFixedSeedAddresses(int64_t nNow)
{
    const int64_t nOneWeek = 7 * 24 * 60 * 60;
    std::vector<CPeerAddress> vAdd;
    for (unsigned int i = 0; i < FIXED_SEED_COUNT; i++) {
        struct in_addr ip;
        std::memcpy(&ip, FIXED_SEED_ADDRESSES[i], sizeof(ip));
        CPeerAddress addr(CService(ip, 33112), 1);
        // Dates each seed between one and two weeks back. With nNow at 2000000 and a draw of
        // 100000, the time is 2000000 - 100000 - 604800 = 1295200.
        addr.nSeenTime =
            static_cast<uint32_t>(nNow - static_cast<int64_t>(GetRandomUint64Below(nOneWeek)) - nOneWeek);
        vAdd.push_back(addr);
    }
    return vAdd;
}

bool AddFixedSeedsWhenNeeded(int64_t nStartTime)
{
    // The seeds are a last resort: they are used only while the address manager is empty, more
    // than 60 seconds have passed since the start, and the node is not on the test network. Once
    // they are in, the count is no longer 0 and later calls do nothing.
    if (NetState().addrManager.GetCount() != 0 || GetUnixTime() - nStartTime <= 60 || fTestNetwork) return false;
    NetState().addrManager.AddAddresses(GetFixedSeedAddresses(GetUnixTime()), CNetAddr("127.0.0.1", false), 0);
    return true;
}

bool SelectOutboundAddress(int nOutbound, const std::set<std::vector<unsigned char>>& setGroups, int64_t nNow,
                           CPeerAddress& addrOut)
{
    // Grows with the outbound peers already connected: none gives 10, three give 40. The cap keeps
    // it from growing past the slot limit.
    const int nBias = 10 * (std::min(nOutbound, MAX_OUTBOUND_SLOTS) + 1);
    for (int nTries = 1; nTries <= MAX_SELECTION_TRIES; nTries++) {
        const CPeerAddress addr = NetState().addrManager.SelectAddress(nBias);
        // These cases end the whole selection instead of trying another address. The caller comes
        // back after its pause with a fresh set of groups.
        if (!addr.IsValidAddress() || setGroups.count(addr.GetAddressGroup()) || IsOwnAddress(addr))
            return false;
        if (IsAddressLimited(addr)) continue;
        // The demands loosen as tries fail. Up to try 29, an address tried within the last 600
        // seconds is passed over; up to try 49, so is one on a port other than the default. From
        // try 50 on, only the network limit above still skips an address.
        if (nNow - addr.nLastAttempt < 600 && nTries < 30) continue;
        if (addr.GetPortNumber() != GetDefaultPeerPort() && nTries < 50) continue;
        addrOut = addr;
        return true;
    }
    // Every address offered was unusable (a limited network, a recent attempt, another port).
    return false;
}

void RunOpenConnections(int nPauseMillis)
{
    WriteDebugLog("ThreadOpenConnections started\n");
    if (NetOptions().fConnectGiven) {
        RunFixedPeerLoop(nPauseMillis);
        return;
    }

    const int64_t nStart = GetUnixTime();
    while (true) {
        OpenNextOneShot();

        vnRunningThreads[THREAD_OPENCONNECTIONS]--;
        SleepUnlessShuttingDown(nPauseMillis);
        vnRunningThreads[THREAD_OPENCONNECTIONS]++;
        if (fShuttingDown) return;

        // The slot comes before the choice of address, since this wait can be long and the peer
        // list read earlier would be out of date by then.
        std::unique_ptr<CSemaphoreTicket> pticket = WaitForSlot(THREAD_OPENCONNECTIONS);
        if (fShuttingDown) return;

        AddFixedSeedsWhenNeeded(nStart);

        int nOutbound = 0;
        std::set<std::vector<unsigned char>> setGroups;
        {
            LOCK(NetState().cs_vNodes);
            for (const CPeerNode* pnode : NetState().vNodes) {
                // Inbound peers neither block a group nor count towards the bias.
                if (pnode->fInbound) continue;
                setGroups.insert(pnode->addrPeer.GetAddressGroup());
                nOutbound++;
            }
        }

        CPeerAddress addrConnect;
        // The ticket goes by pointer, so the connection can take it over and keep the slot beyond
        // this round.
        if (SelectOutboundAddress(nOutbound, setGroups, GetNetworkTime(), addrConnect))
            OpenOutboundConnection(addrConnect, &pticket, nullptr, false);
        // A slot no peer took goes back when the ticket ends.
    }
}

void ThreadOpenConnections(void*)
{
    SetThreadName("talvern-opencon");
    try {
        // RunOpenConnections returns with the counter raised, so each way out below lowers it
        // again, before reporting in the case of an exception.
        vnRunningThreads[THREAD_OPENCONNECTIONS]++;
        RunOpenConnections();
        vnRunningThreads[THREAD_OPENCONNECTIONS]--;
        WriteDebugLog("ThreadOpenConnections exited\n");
    } catch (const std::exception& e) {
        vnRunningThreads[THREAD_OPENCONNECTIONS]--;
        ReportExceptionAndRethrow(&e, "ThreadOpenConnections()");
    } catch (...) {
        vnRunningThreads[THREAD_OPENCONNECTIONS]--;
        ReportExceptionAndRethrow(nullptr, "ThreadOpenConnections()");
    }
}
