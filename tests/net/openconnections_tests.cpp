// The outbound side: slots, choosing addresses, fixed seeds, the one-shot queue, the -connect
// loop, added nodes and DNS seeds.
#include "net/openconnections.h"

#include "common/logcapture.h"
#include "net/addedconnections.h"
#include "net/addrman.h"
#include "net/dnsseed.h"
#include "net/fakeproxy.h"
#include "net/localaddress.h"
#include "net/lookup.h"
#include "net/loopbackserver.h"
#include "net/netoptions.h"
#include "net/netstate.h"
#include "net/nodethreads.h"
#include "net/peerconnect.h"
#include "net/peernode.h"
#include "net/proxy.h"
#include "util/args.h"
#include "util/network.h"
#include "util/shutdown.h"
#include "util/time.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace nettest;
using testing::HasSubstr;

namespace {

// Counts by taking free slots until none is left and does not give them back, so a semaphore can
// be counted once.
int CountSlots(CCountingSemaphore& semaphore)
{
    int n = 0;
    while (semaphore.TryWait())
        n++;
    return n;
}

CPeerAddress Public(const char* psz)
{
    return CPeerAddress(CService(psz, 0, false), 1);
}

// Puts back the process-wide state that the tests change: the peer list, the time override, the
// shutdown flag and the connection options. A shutdown flag left set would end the loops of a
// later test at once.
class OutboundTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fTestNetwork = false;
    }
    void TearDown() override
    {
        {
            // The inner block releases the lock as soon as the peers are freed, before the
            // remaining state is reset.
            LOCK(NetState().cs_vNodes);
            for (CPeerNode* pnode : NetState().vNodes)
                delete pnode;
            NetState().vNodes.clear();
        }
        SetTimeOverride(0);
        fShuttingDown = false;
        for (const char* psz : {"-connect", "-addnode"}) {
            // An option lives in two maps, one with a single value and one with the list of
            // values, and both entries have to go before the options are read again.
            mapArgValues.erase(psz);
            mapArgMultiValues.erase(psz);
        }
        SetNetOptions(ReadNetOptions());
    }
};

} // namespace

TEST(OutboundSlots, AtMostEightAndNeverNegative)
{
    struct Case
    {
        // The limit is capped at 8 and raised to at least 0: 125 gives 8, 3 gives 3 and -5 gives
        // 0.
        int64_t nMaxConnections;
        int nSlots;
    } cases[] = {{125, 8}, {8, 8}, {3, 3}, {0, 0}, {-5, 0}};
    for (const Case& c : cases) {
        std::unique_ptr<CCountingSemaphore> p(MakeOutboundSlots(c.nMaxConnections));
        EXPECT_EQ(CountSlots(*p), c.nSlots) << c.nMaxConnections;
    }
}

TEST_F(OutboundTest, SelectionSkipsOccupiedGroupsOwnAddressesAndLimitedNetworks)
{
    CPeerAddress addr = Public("8.8.8.8:33112");
    NetState().addrManager.AddAddress(addr, CNetAddr("1.1.1.1", false));
    const int64_t nNow = GetNetworkTime();
    CPeerAddress addrOut;

    ASSERT_TRUE(SelectOutboundAddress(0, {}, nNow, addrOut));
    EXPECT_EQ(addrOut.ToText(), "8.8.8.8:33112");

    EXPECT_FALSE(SelectOutboundAddress(1, {addr.GetAddressGroup()}, nNow, addrOut)) << "group taken";

    // Attempted a moment ago and on another port: still taken once the tries waive the rules.
    NetState().addrManager.RecordAttempt(addr, nNow - 10);
    EXPECT_TRUE(SelectOutboundAddress(0, {}, nNow, addrOut));
    // Emptying the manager leaves the entry on port 4000 as the sole candidate, so the port
    // checked below can only come from it.
    NetState().addrManager.Clear();
    NetState().addrManager.AddAddress(Public("8.8.8.8:4000"), CNetAddr("1.1.1.1", false));
    EXPECT_TRUE(SelectOutboundAddress(0, {}, nNow, addrOut));
    EXPECT_EQ(addrOut.GetPortNumber(), 4000);

    // Every candidate in a limited network: the pass ends instead of spinning.
    SetNetworkLimited(NET_IPV4, true);
    EXPECT_FALSE(SelectOutboundAddress(0, {}, nNow, addrOut));
    // The limit is lifted before the last check, so that the refusal there is due to the address
    // being our own.
    SetNetworkLimited(NET_IPV4, false);

    AddLocal(CService("8.8.8.8:4000", 0, false), LOCAL_SCORE_MANUAL);
    EXPECT_FALSE(SelectOutboundAddress(0, {}, nNow, addrOut)) << "own address";
}

TEST_F(OutboundTest, FixedSeedsAfterAMinuteWithAnEmptyManagerOnTheMainNetworkOnly)
{
    const int64_t nStart = 1700000000;
    const std::vector<CPeerAddress> vSeeds = GetFixedSeedAddresses(nStart);
    ASSERT_EQ(vSeeds.size(), 3u);
    for (const CPeerAddress& seed : vSeeds) {
        EXPECT_EQ(seed.GetPortNumber(), 33112);
        EXPECT_EQ(seed.nServices, 1u);
        // Seeds are dated between 7 and 14 days back, the 7 included and the 14 not: for this
        // start the times lie above 1698790400 and reach at most 1699395200.
        EXPECT_LE(seed.nSeenTime, nStart - 7 * 86400);
        EXPECT_GT(seed.nSeenTime, nStart - 14 * 86400);
    }

    // The wait must be longer than 60 seconds: exactly 60 is still too early and 61 is enough.
    SetTimeOverride(nStart + 60);
    EXPECT_FALSE(AddFixedSeedsWhenNeeded(nStart));
    SetTimeOverride(nStart + 61);
    EXPECT_TRUE(AddFixedSeedsWhenNeeded(nStart));
    fTestNetwork = true;
    EXPECT_FALSE(AddFixedSeedsWhenNeeded(nStart));
    fTestNetwork = false;
    NetState().addrManager.AddAddress(Public("8.8.8.8:33112"), CNetAddr("1.1.1.1", false));
    EXPECT_FALSE(AddFixedSeedsWhenNeeded(nStart));
}

TEST_F(OutboundTest, OneShotDestinationsWithoutAFreeSlotAreDroppedFailuresQueuedAgain)
{
    // With no slots at all, the attempt ends before connecting and the destination is not kept.
    NetState().outboundSlots = MakeOutboundSlots(0);
    AddOneShotDestination("127.0.0.1:1");
    OpenNextOneShot();
    EXPECT_TRUE(GetOneShotDestinations().empty()) << "dropped, not queued again";

    NetState().outboundSlots = MakeOutboundSlots(2);
    uint16_t nClosedPort;
    // Listening and closing at once yields a port on which nothing listens, so connecting to it
    // fails. The unique_ptr only serves to turn the returned socket into an object that can be
    // passed by reference.
    CloseSocket(*std::make_unique<SOCKET>(ListenOnLoopback(nClosedPort)));
    uint16_t nPort;
    SOCKET hListen = ListenOnLoopback(nPort);
    const std::string strClosed = LoopbackService(nClosedPort).ToText();
    const std::string strOpen = LoopbackService(nPort).ToText();
    AddOneShotDestination(strClosed);
    AddOneShotDestination(strOpen);
    CaptureDebugLog([] { OpenNextOneShot(); });
    // The queue starts as closed, open. The first call takes the closed port, fails and puts it at
    // the back; the second takes the open one, which connects and leaves the queue.
    EXPECT_EQ(GetOneShotDestinations(), (std::vector<std::string>{strOpen, strClosed}));
    CaptureDebugLog([] { OpenNextOneShot(); });
    EXPECT_EQ(GetOneShotDestinations(), (std::vector<std::string>{strClosed}));
    {
        LOCK(NetState().cs_vNodes);
        ASSERT_EQ(NetState().vNodes.size(), 1u);
        EXPECT_TRUE(NetState().vNodes[0]->fOneShot);
        EXPECT_TRUE(NetState().vNodes[0]->outboundSlot && NetState().vNodes[0]->outboundSlot->HoldsSlot());
    }
    // Of the two slots the connected peer holds one, and the failed attempt has given its own
    // back.
    EXPECT_EQ(CountSlots(*NetState().outboundSlots), 1);
    CloseSocket(hListen);
}

TEST_F(OutboundTest, TheConnectLoopTriesEveryDestinationAndEndsAtShutdown)
{
    CLoopbackServer first([](SOCKET hSocket) { ReadUntilQuiet(hSocket, 300); });
    CLoopbackServer second([](SOCKET hSocket) { ReadUntilQuiet(hSocket, 300); });
    mapArgValues["-connect"] = second.Address().ToText();
    // The list carries both destinations while the plain map holds a single one, so reaching both
    // servers shows that the loop works from the list.
    mapArgMultiValues["-connect"] = {first.Address().ToText(), second.Address().ToText()};
    SetNetOptions(ReadNetOptions());
    std::string strLog = CaptureDebugLog([&] {
        std::thread thread([] { RunOpenConnections(5); });
        // Both servers must have accepted before the shutdown begins, otherwise the loop could end
        // without trying the second destination.
        while (first.Accepted() + second.Accepted() < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The flag is set before the wake-up: a sleeper woken first would see no shutdown and
        // could go back to sleep.
        fShuttingDown = true;
        WakeNodeSleepers();
        thread.join();
    });
    EXPECT_THAT(strLog, HasSubstr("ThreadOpenConnections started\n"));
}

TEST_F(OutboundTest, AConnectOptionWithoutValuesPausesAndEndsAtShutdown)
{
    mapArgValues["-connect"] = "0"; // -noconnect: present, no values
    SetNetOptions(ReadNetOptions());
    CaptureDebugLog([&] {
        std::thread thread([] { RunOpenConnections(5); });
        // Gives the loop time to reach its pause, so that the shutdown has to end a sleeping
        // thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        fShuttingDown = true;
        WakeNodeSleepers();
        thread.join();
    });
    EXPECT_EQ(NetState().addrManager.GetCount(), 0);
}

TEST_F(OutboundTest, AddedNodesResolveOnceAndNamesNeedLookups)
{
    const bool fWasAllowed = NetState().fHostnameLookupAllowed;
    NetState().fHostnameLookupAllowed = false;
    const std::vector<std::vector<CService>> vEntries =
        ResolveAddedNodes({"127.0.0.5:4000", "seed.invalid", "127.0.0.6"});
    // Restored right after the call, because the ASSERT below can leave the test early and the
    // fixture does not reset this setting.
    NetState().fHostnameLookupAllowed = fWasAllowed;
    ASSERT_EQ(vEntries.size(), 2u) << "a name is dropped with -dns=0";
    // Dropping the name closes the gap, so the third input becomes the second entry.
    EXPECT_EQ(vEntries[0][0].ToText(), "127.0.0.5:4000");
    EXPECT_EQ(vEntries[1][0].ToText(), "127.0.0.6:33112") << "the default port";
    // ResolveAddedNodes also records what it resolved, and this lookup goes by the address without
    // a port.
    EXPECT_TRUE(IsAddedNodeAddress(CNetAddr("127.0.0.5", false)));
    EXPECT_FALSE(IsAddedNodeAddress(CNetAddr("127.0.0.7", false)));
}

TEST_F(OutboundTest, TheAddedNodeLoopConnectsEachMissingEntry)
{
    NetState().outboundSlots = MakeOutboundSlots(8);
    CLoopbackServer server([](SOCKET hSocket) { ReadUntilQuiet(hSocket, 300); });
    mapArgValues["-addnode"] = server.Address().ToText();
    mapArgMultiValues["-addnode"] = {server.Address().ToText()};
    SetNetOptions(ReadNetOptions());
    CaptureDebugLog([&] {
        std::thread thread([] { RunOpenAddedConnections(1, 60000); });
        // The server accepts before the connecting thread has made the peer outbound: wait for
        // that, or the shutdown below would stop the thread in between.
        auto fPeerAdded = [] {
            // The lock is taken anew for each poll, which lets the connecting thread in between.
            // The test for an empty list must come first, as it guards the access to the first
            // peer.
            LOCK(NetState().cs_vNodes);
            return !NetState().vNodes.empty() && NetState().vNodes[0]->fOutboundNode;
        };
        while (server.Accepted() < 1 || !fPeerAdded())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        fShuttingDown = true;
        WakeNodeSleepers();
        thread.join();
    });
    // This lock is released when the test body ends, before TearDown takes it again to free the
    // peer.
    LOCK(NetState().cs_vNodes);
    ASSERT_EQ(NetState().vNodes.size(), 1u);
    EXPECT_EQ(NetState().vNodes[0]->addrPeer.ToText(), server.Address().ToText());
    EXPECT_TRUE(NetState().vNodes[0]->fOutboundNode);
}

namespace {

// "seed.test" resolves to two public addresses, an address text to itself, every other name to
// nothing.
int SeedResolve(const char* pszHost, const char*, const struct addrinfo*, struct addrinfo** ppResult)
{
    std::vector<uint32_t> vAddr;
    struct in_addr ip;
    if (inet_pton(AF_INET, pszHost, &ip) == 1) {
        vAddr.push_back(ntohl(ip.s_addr));
    } else if (std::string(pszHost) == "seed.test") {
        vAddr = {0x08080808u, 0x09090909u};
    } else {
        return EAI_NONAME;
    }
    struct addrinfo* pHead = nullptr;
    for (uint32_t nAddr : vAddr) {
        // The empty parentheses zero both structures. The port therefore stays 0, and the 33112
        // expected later has to come from the seeding code.
        auto* ai = new addrinfo();
        auto* sin = new sockaddr_in();
        sin->sin_family = AF_INET;
        sin->sin_addr.s_addr = htonl(nAddr);
        ai->ai_family = AF_INET;
        ai->ai_addr = reinterpret_cast<sockaddr*>(sin);
        ai->ai_addrlen = sizeof(*sin);
        ai->ai_next = pHead;
        pHead = ai;
    }
    *ppResult = pHead;
    return 0;
}

void SeedFree(struct addrinfo* ai)
{
    while (ai) {
        // The next pointer is read before its node is deleted, and the address is deleted as
        // sockaddr_in, the type it was allocated with.
        struct addrinfo* pNext = ai->ai_next;
        delete reinterpret_cast<sockaddr_in*>(ai->ai_addr);
        delete ai;
        ai = pNext;
    }
}

} // namespace

TEST_F(OutboundTest, DnsSeedsFeedTheAddressManager)
{
    // The two functions are installed as a pair, since results allocated by SeedResolve must be
    // released by SeedFree.
    CResolver fake = {SeedResolve, SeedFree};
    CResolver old = SetResolver(&fake);
    const int64_t nNow = GetUnixTime();
    std::string strLog = CaptureDebugLog([] {
        // In each pair the first name gives the source recorded with the addresses and the second
        // is the host that is queried. seed.test adds two addresses and nothing.test none, which
        // makes 2.
        EXPECT_EQ(RunDNSAddressSeed({{"1.2.3.4", "seed.test"}, {"5.6.7.8", "nothing.test"}}), 2);
    });
    SetResolver(&old);
    EXPECT_THAT(strLog, HasSubstr("2 addresses found from DNS seeds\n"));
    ASSERT_EQ(NetState().addrManager.GetCount(), 2);
    CPeerAddressEntry entry;
    ASSERT_TRUE(NetState().addrManager.GetEntry(CNetAddr("8.8.8.8", false), entry));
    EXPECT_EQ(entry.addrSource.ToText(), "1.2.3.4");
    EXPECT_EQ(entry.GetPortNumber(), 33112);
    // Addresses from DNS are entered as seen some 3 to 7 days ago, not as seen just now.
    EXPECT_LE(entry.nSeenTime, nNow - 3 * 86400);
    EXPECT_GE(entry.nSeenTime, nNow - 7 * 86400 - 1);
}

TEST_F(OutboundTest, DnsSeedsOnTheTestNetworkAndThroughAHostNameProxy)
{
    fTestNetwork = true;
    std::string strLog = CaptureDebugLog([] {
        // On the test network the seeds contribute nothing, but the closing log line still appears
        // with a count of 0.
        EXPECT_EQ(RunDNSAddressSeed({{"seed.test", "seed.test"}}), 0);
    });
    EXPECT_THAT(strLog, HasSubstr("0 addresses found from DNS seeds\n"));
    fTestNetwork = false;

    ASSERT_TRUE(SetHostnameProxy(CService("127.0.0.1:9050", 0, false), 5));
    // With a host name proxy the seed's host is queued as a one-shot destination instead of being
    // looked up here, so no address is counted. The queue receives the second name of the pair,
    // not the label.
    CaptureDebugLog([] { EXPECT_EQ(RunDNSAddressSeed({{"label.test", "seed.test"}}), 0); });
    // An empty service takes the proxy away again, as the fixture does not do so.
    SetHostnameProxy(CService(), 0);
    EXPECT_EQ(GetOneShotDestinations(), std::vector<std::string>{"seed.test"});
}
