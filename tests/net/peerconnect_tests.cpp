// Opening outbound connections: the refusals, the hand-over of the outbound slot, and the peer
// a connection makes, against listeners on loopback.
#include "net/peerconnect.h"

#include "common/lockedread.h"
#include "common/logcapture.h"
#include "net/addrman.h"
#include "net/banning.h"
#include "net/fakeproxy.h"
#include "net/localaddress.h"
#include "net/netstate.h"
#include "net/peernode.h"
#include "util/sync.h"
#include "util/time.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <string>

using testing::HasSubstr;

namespace {

// Fixture with a real listener on loopback and a semaphore of two slots. A successful connect
// leaves its peer in NetState().vNodes, and nothing in these tests takes it out again, so the
// fixture owns whatever the list holds at the end.
class PeerConnectTest : public testing::Test
{
protected:
    // Two slots let a test tell "one taken" from "none taken" and "both taken" by counting how
    // often TryWait succeeds.
    CCountingSemaphore slots{2};
    uint16_t nPort = 0;
    SOCKET hListen = INVALID_SOCKET;

    void SetUp() override
    {
        hListen = ListenOnLoopback(nPort);
    }
    void TearDown() override
    {
        // Deleting and clearing happen under one hold of cs_vNodes, so no reader of the list meets
        // a pointer to a deleted peer. It is done here and not later because a peer may own a
        // ticket made on slots, which has to outlive it.
        LOCK(NetState().cs_vNodes);
        for (CPeerNode* pnode : NetState().vNodes)
            delete pnode;
        NetState().vNodes.clear();
        CloseSocket(hListen);
    }

    CPeerAddress Listener() const { return CPeerAddress(LoopbackService(nPort), 1); }
    // The unique_ptr lets a ticket change owner: a connect that succeeds leaves the caller's
    // pointer null, while a refused one leaves it set and still holding the slot.
    std::unique_ptr<CSemaphoreTicket> Ticket() { return std::make_unique<CSemaphoreTicket>(slots, true); }

    static size_t PeerCount()
    {
        LOCK(NetState().cs_vNodes);
        return NetState().vNodes.size();
    }
};

} // namespace

TEST_F(PeerConnectTest, AConnectionBecomesAnOutboundPeerThatHoldsTheSlot)
{
    std::unique_ptr<CSemaphoreTicket> pticket = Ticket();
    // The test never accepts on hListen; the kernel completes the loopback handshake into the
    // listen backlog, so the connect can succeed within this one thread.
    std::string strLog = CaptureDebugLog([&] { EXPECT_TRUE(OpenOutboundConnection(Listener(), &pticket)); });
    EXPECT_EQ(pticket, nullptr) << "the slot moved into the peer";
    ASSERT_EQ(PeerCount(), 1u);
    CPeerNode* pnode = UNDER_LOCK(NetState().cs_vNodes, NetState().vNodes[0]);
    EXPECT_TRUE(pnode->fOutboundNode);
    EXPECT_FALSE(pnode->fOneShot);
    EXPECT_FALSE(pnode->fInbound);
    ASSERT_TRUE(pnode->outboundSlot);
    EXPECT_TRUE(pnode->outboundSlot->HoldsSlot());
    EXPECT_EQ(pnode->strAddrText, LoopbackService(nPort).ToText());
    // A blocking descriptor would let one silent peer stall the thread that reads it.
    EXPECT_NE(fcntl(pnode->hPeerSocket, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_FALSE(UNDER_LOCK(pnode->cs_vSend, pnode->vSend.empty())) << "the version message is queued";
    EXPECT_THAT(strLog, HasSubstr("trying connection 127.0.0.1:"));
    EXPECT_THAT(strLog, HasSubstr("connected 127.0.0.1:"));

    // One slot of two is held by the peer.
    EXPECT_TRUE(slots.TryWait());
    // The peer's ticket has one slot and the first TryWait took the other, so the count is now
    // zero.
    EXPECT_FALSE(slots.TryWait());
    // Returns the slot taken by the successful TryWait; the peer's slot stays with its ticket.
    slots.Post();
}

TEST_F(PeerConnectTest, RefusedDestinationsKeepTheTicketAndConnectNothing)
{
    // Connected without a ticket, so both slots are still free for the tickets made in the loop
    // below.
    ASSERT_TRUE(CaptureDebugLog([&] { OpenOutboundConnection(Listener()); }).find("connected") !=
                std::string::npos);
    ASSERT_EQ(PeerCount(), 1u);

    uint16_t nOtherPort;
    // A second live listener: an attempt on this port would succeed, so a false result comes from
    // the address comparison and not from a failed connect.
    SOCKET hOther = ListenOnLoopback(nOtherPort);
    struct Case
    {
        const char* pszWhat;
        CPeerAddress addr;
        // Empty: no destination text.
        std::string strDest;
    } cases[] = {
        {"same address, another port", CPeerAddress(LoopbackService(nOtherPort), 1), ""},
        {"same address text", CPeerAddress(), LoopbackService(nPort).ToText()},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CSemaphoreTicket> pticket = Ticket();
        EXPECT_FALSE(OpenOutboundConnection(c.addr, &pticket, c.strDest.empty() ? nullptr : c.strDest.c_str()))
            << c.pszWhat;
        ASSERT_NE(pticket, nullptr);
        EXPECT_TRUE(pticket->HoldsSlot()) << c.pszWhat;
    }
    EXPECT_EQ(PeerCount(), 1u);
    CloseSocket(hOther);
}

TEST_F(PeerConnectTest, BannedOwnAndUnreachableAddresses)
{
    // The listener is still open and the ban runs for another 100 seconds, so the ban is what
    // refuses this attempt.
    BanAddress(CNetAddr("127.0.0.1", false), GetUnixTime() + 100);
    std::unique_ptr<CSemaphoreTicket> pticket = Ticket();
    EXPECT_FALSE(OpenOutboundConnection(Listener(), &pticket));
    EXPECT_TRUE(pticket && pticket->HoldsSlot());
    {
        // The ban has to go first, or the next attempt would be refused before it reached the
        // closed port.
        LOCK(NetState().cs_setBanned);
        NetState().setBanned.clear();
    }

    // Nobody listens there any more: the connect fails and the ticket stays.
    CloseSocket(hListen);
    CaptureDebugLog([&] { EXPECT_FALSE(OpenOutboundConnection(Listener(), &pticket)); });
    EXPECT_TRUE(pticket && pticket->HoldsSlot());
    EXPECT_EQ(PeerCount(), 0u);
}

TEST_F(PeerConnectTest, OwnAddressesAreNeverConnected)
{
    const CService addrOwn("8.8.8.8:33112", 0, false);
    ASSERT_TRUE(AddLocal(addrOwn, LOCAL_SCORE_MANUAL));
    std::string strLog = CaptureDebugLog([&] {
        EXPECT_EQ(ConnectPeerNode(CPeerAddress(addrOwn, 1)), nullptr);
        EXPECT_FALSE(OpenOutboundConnection(CPeerAddress(addrOwn, 1)));
    });
    // An attempt would have logged "trying connection", so an empty log shows that both entry
    // points refuse before they open a socket.
    EXPECT_EQ(strLog, "") << "no attempt is made";
}

TEST_F(PeerConnectTest, ADestinationTextIsConnectedByNameAsAOneShotPeer)
{
    // Numeric text with a port, so resolving it needs no name server.
    const std::string strDest = LoopbackService(nPort).ToText();
    std::unique_ptr<CSemaphoreTicket> pticket = Ticket();
    CaptureDebugLog(
        [&] { EXPECT_TRUE(OpenOutboundConnection(CPeerAddress(), &pticket, strDest.c_str(), true)); });
    ASSERT_EQ(PeerCount(), 1u);
    const CPeerNode* pnode = UNDER_LOCK(NetState().cs_vNodes, NetState().vNodes[0]);
    EXPECT_TRUE(pnode->fOneShot);
    EXPECT_EQ(pnode->strAddrText, strDest);
    // The address passed in was a default CPeerAddress, so this value can only have come from
    // resolving the text.
    EXPECT_EQ(pnode->addrPeer.ToText(), strDest) << "the resolved destination";
}

TEST_F(PeerConnectTest, ConnectPeerNodeReusesAConnectedPeerWithAReference)
{
    CPeerNode* pnode = nullptr;
    CaptureDebugLog([&] { pnode = ConnectPeerNode(Listener()); });
    ASSERT_NE(pnode, nullptr);
    // Read after the first call, so the check below measures just the reference that the second
    // call adds for its caller, whatever count a new peer starts with.
    const int nRefs = pnode->nUseCount;
    std::string strLog = CaptureDebugLog([&] { EXPECT_EQ(ConnectPeerNode(Listener()), pnode); });
    EXPECT_EQ(strLog, "") << "nothing new is opened";
    EXPECT_EQ(pnode->nUseCount, nRefs + 1);
    EXPECT_EQ(PeerCount(), 1u);
    {
        LOCK(NetState().cs_vNodes);
        // The cast passes the CNetAddr part alone, so this lookup cannot depend on the port.
        EXPECT_EQ(FindPeerNode(static_cast<const CNetAddr&>(pnode->addrPeer)), pnode);
        EXPECT_EQ(FindPeerNode(pnode->strAddrText), pnode);
        EXPECT_EQ(FindPeerNode(CService("127.0.0.9:1", 0, false)), nullptr);
    }
}
