/*
 * Checks how the node collects its own addresses, scores them and offers the best one to peers.
 * AddLocal and ConfirmLocalAddress feed a shared table, which GetLocalAddressScore reads and from
 * which SelectLocalAddress and GetLocalPeerAddress choose. Network limits and the switches in
 * NetState() decide what may enter or be offered, so the order of the calls within a test matters.
 * The last test covers the listening port, which comes from the options and the choice of network.
 */
#include "net/peertestenv.h"

#include "common/lockedread.h"
#include "common/logcapture.h"
#include "net/netstate.h"
#include "util/network.h"

#include <gtest/gtest.h>

using namespace nettest;

using LocalAddressTest = PeerTest;

namespace {

// inet_pton returns 1 only on success. Throwing otherwise keeps a mistyped literal from becoming
// an address made of uninitialised bytes.
CNetAddr IPv6(const char* psz)
{
    struct in6_addr addr;
    if (inet_pton(AF_INET6, psz, &addr) != 1) throw std::runtime_error("bad IPv6 text");
    return CNetAddr(addr);
}

} // namespace

TEST_F(LocalAddressTest, OnlyRoutableAddressesEnterAndDiscoveryOffKeepsOnlyManualOnes)
{
    // Score 6 equals LOCAL_SCORE_MANUAL, as the log line checked below shows, so even the manual
    // score does not let a private address in. A refusal logs nothing.
    std::string strLog = CaptureDebugLog([] { EXPECT_FALSE(AddLocal(CService(IPv4("192.168.1.5"), 33112), 6)); });
    EXPECT_EQ(strLog, "");
    EXPECT_FALSE(AddLocal(CService(IPv4("127.0.0.1"), 33112), 6));

    NetState().fDiscoverLocal = false;
    for (int nScore : {LOCAL_SCORE_INTERFACE, LOCAL_SCORE_BIND, LOCAL_SCORE_UPNP, LOCAL_SCORE_IRC, LOCAL_SCORE_HTTP})
        EXPECT_FALSE(AddLocal(CService(IPv4("203.0.113.10"), 33112), nScore)) << nScore;
    strLog = CaptureDebugLog([] { EXPECT_TRUE(AddLocal(CService(IPv4("203.0.113.10"), 33112), LOCAL_SCORE_MANUAL)); });
    EXPECT_EQ(strLog, "AddLocal(203.0.113.10:33112,6)\n");

    // A limit on the network outranks the manual score, which was enough a moment ago.
    SetNetworkLimited(NET_IPV4, true);
    EXPECT_FALSE(AddLocal(CService(IPv4("203.0.113.11"), 33112), LOCAL_SCORE_MANUAL));
}

TEST_F(LocalAddressTest, ScoresGrowOnRepeatsAndALowerScoreChangesNothing)
{
    const CNetAddr addr = IPv4("203.0.113.10");
    int nPort = 0;
    EXPECT_TRUE(AddLocal(CService(addr, 1000), 2));
    EXPECT_EQ(GetLocalAddressScore(addr, &nPort), 2);
    EXPECT_EQ(nPort, 1000);
    // Offering the stored score again adds one, 2 to 3, and takes over the new port.
    EXPECT_TRUE(AddLocal(CService(addr, 2000), 2));
    EXPECT_EQ(GetLocalAddressScore(addr, &nPort), 3);
    EXPECT_EQ(nPort, 2000);
    // A score of 1 is below the stored 3, so neither score nor port changes. The call still
    // returns true, because the address itself is acceptable.
    EXPECT_TRUE(AddLocal(CService(addr, 3000), 1));
    EXPECT_EQ(GetLocalAddressScore(addr, &nPort), 3);
    EXPECT_EQ(nPort, 2000);
    EXPECT_TRUE(IsAddressReachable(addr));
    // A confirmation on any port raises the entry; an unknown address changes nothing.
    EXPECT_TRUE(ConfirmLocalAddress(CService(addr, 9)));
    EXPECT_EQ(GetLocalAddressScore(addr), 4);
    EXPECT_FALSE(ConfirmLocalAddress(CService(IPv4("203.0.113.99"), 9)));
    // Only the address is compared: port 1 was never added.
    EXPECT_TRUE(IsOwnAddress(CService(addr, 1)));
    EXPECT_FALSE(IsOwnAddress(CService(IPv4("203.0.113.99"), 1000)));
}

TEST_F(LocalAddressTest, NetworkFlags)
{
    EXPECT_TRUE(AddLocal(CService(IPv6("2a00:1450::1"), 33112), 2));
    EXPECT_TRUE(IsAddressReachable(IPv6("2a00:1450::2")));
    EXPECT_TRUE(IsAddressReachable(IPv4("198.51.100.1")));
    // NET_NONE cannot be limited, so this call has no effect.
    SetNetworkLimited(NET_NONE, true);
    EXPECT_FALSE(IsNetworkLimited(NET_NONE));
    SetNetworkLimited(NET_IPV4, true);
    EXPECT_TRUE(IsAddressLimited(IPv4("198.51.100.1")));
    EXPECT_FALSE(IsAddressReachable(IPv4("198.51.100.1")));
}

TEST_F(LocalAddressTest, TheBestEntryIsOfferedAndListeningOffOffersNone)
{
    // The higher address goes in first, so the tie below cannot be settled by order of entry.
    EXPECT_TRUE(AddLocal(CService(IPv4("203.0.113.20"), 1), 3));
    EXPECT_TRUE(AddLocal(CService(IPv4("203.0.113.10"), 2), 3));
    const CNetAddr peer = IPv4("198.51.100.1");
    CService addr;
    // Equal scores: the lower address.
    ASSERT_TRUE(SelectLocalAddress(addr, &peer));
    EXPECT_EQ(addr.ToText(), "203.0.113.10:2");
    // A score above the other entry's 3 now outweighs the lower address.
    EXPECT_TRUE(AddLocal(CService(IPv4("203.0.113.20"), 1), 5));
    ASSERT_TRUE(SelectLocalAddress(addr, &peer));
    EXPECT_EQ(addr.ToText(), "203.0.113.20:1");
    CPeerAddress addrLocal = GetLocalPeerAddress(&peer);
    EXPECT_EQ(addrLocal.ToText(), "203.0.113.20:1");
    EXPECT_EQ(addrLocal.nServices, 1u);

    // With listening off the table stays filled, but the offer is an all-zero address without
    // services.
    NetState().fListenDisabled = true;
    addrLocal = GetLocalPeerAddress(&peer);
    EXPECT_EQ(addrLocal.ToText(), "0.0.0.0:0");
    EXPECT_EQ(addrLocal.nServices, 0u);
}

TEST_F(LocalAddressTest, AdvertisingQueuesOncePerChangeAndOnlyAfterTheHandshake)
{
    CPeerNode* pdone = AddConnectedPeer("198.51.100.1");
    CPeerNode* pnew = AddPeer(PeerAddress("198.51.100.2", 33112), true);
    EXPECT_TRUE(AddLocal(CService(IPv4("203.0.113.10"), 33112), 3));
    AdvertiseLocalAddress();
    std::vector<CPeerAddress> vQueued = UNDER_LOCK(pdone->cs_addrQueue, pdone->vAddrQueued);
    // One entry, though both AddLocal and AdvertiseLocalAddress ran: an unchanged address is not
    // queued twice.
    ASSERT_EQ(vQueued.size(), 1u);
    EXPECT_EQ(vQueued[0].ToText(), "203.0.113.10:33112");
    EXPECT_TRUE(UNDER_LOCK(pnew->cs_addrQueue, pnew->vAddrQueued.empty()));
    // A better address for that peer is queued as well.
    EXPECT_TRUE(AddLocal(CService(IPv4("203.0.113.30"), 33112), 6));
    vQueued = UNDER_LOCK(pdone->cs_addrQueue, pdone->vAddrQueued);
    // AddLocal alone queued this one, with no call to AdvertiseLocalAddress. The earlier entry
    // stays in front of it.
    ASSERT_EQ(vQueued.size(), 2u);
    EXPECT_EQ(vQueued[1].ToText(), "203.0.113.30:33112");
}

TEST_F(LocalAddressTest, ListenPort)
{
    EXPECT_EQ(GetListenPortNumber(), 32112); // the tests run on the test network
    fTestNetwork = false;
    EXPECT_EQ(GetListenPortNumber(), 33112);
    mapArgValues["-port"] = "70000";
    SetNetOptions(ReadNetOptions());
    // The port is cut to 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(GetListenPortNumber(), 4464);
    // The flag is global, and other tests expect the test network.
    fTestNetwork = true;
}
