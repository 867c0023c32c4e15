// The socket thread's cycle, driven one cycle at a time in-process against real loopback
// connections, with the clock override where the rules' times are long.
#include "net/sockethandler.h"
#include "net/messageloop.h"

#include "chain/chainparams.h"
#include "common/lockedread.h"
#include "common/logcapture.h"
#include "net/banning.h"
#include "net/listen.h"
#include "net/localaddress.h"
#include "net/loopbackserver.h"
#include "net/netoptions.h"
#include "net/netstate.h"
#include "net/peernode.h"
#include "util/args.h"
#include "util/time.h"
#include "util/uisignals.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>

using namespace nettest;
using testing::HasSubstr;

namespace {

// Nothing here runs on a thread of its own: a peer is accepted, read, written or removed only when
// a test calls RunCycle, so between two cycles the state holds still and can be checked. Each test
// starts with one listening socket on loopback and a frozen clock, which also makes exact
// comparisons of times possible.
class SocketHandlerTest : public testing::Test
{
protected:
    // Keeps removed peers until it frees them, so TearDown has to empty it before the fixture goes
    // away.
    CSocketHandler handler;
    uint16_t nPort = 0;
    // The client ends, closed in TearDown. A test that closes one itself must also take it out of
    // here, or the same descriptor number would be closed a second time.
    std::vector<SOCKET> vClients;
    // The base that SetClock counts from, fixed in SetUp. SetClock(60) followed by SetClock(61)
    // therefore moves the clock by one second, not by 61.
    int64_t nNow = 0;

    void SetUp() override
    {
        NetState().fDiscoverLocal = false;
        nNow = GetUnixTime();
        SetTimeOverride(nNow);
        std::string strError;
        // Port 0 lets the kernel pick a free port; getsockname then reads back which one, from the
        // socket this call has just added at the end of the list.
        ASSERT_TRUE(BindListenSocket(CService("127.0.0.1:0", 0, false), strError)) << strError;
        struct sockaddr_in addr;
        socklen_t nLen = sizeof(addr);
        ASSERT_EQ(getsockname(NetState().vListenSockets.back(), reinterpret_cast<struct sockaddr*>(&addr), &nLen), 0);
        nPort = ntohs(addr.sin_port);
    }

    void TearDown() override
    {
        // The order matters: ReleaseAllPeers still runs cycles and sets the clock far ahead, so
        // the override is cleared only after it, and the listening sockets go last.
        for (SOCKET& h : vClients)
            CloseSocket(h);
        ReleaseAllPeers();
        SetTimeOverride(0);
        for (SOCKET& h : NetState().vListenSockets)
            CloseSocket(h);
        NetState().vListenSockets.clear();
        // Erasing the arguments alone changes nothing in force; the options are read again so that
        // the next test starts from the defaults.
        for (const char* psz : {"-maxconnections", "-maxreceivebuffer"})
            mapArgValues.erase(psz);
        SetNetOptions(ReadNetOptions());
    }

    // Drops every peer and lets the handler free them all, as the socket thread does once their
    // hold time is over: what the handler accepted is the handler's to delete.
    void ReleaseAllPeers()
    {
        {
            LOCK(NetState().cs_vNodes);
            for (CPeerNode* pnode : NetState().vNodes)
                pnode->CloseAndDisconnect();
        }
        // Far past any hold a test's clock jumps can have set.
        const int64_t nFarLater = nNow + 1000 * PEER_RELEASE_HOLD;
        CaptureDebugLog([&] {
            // The first pass takes the peers off the list and each later one sets the clock a full
            // hold and a second further, so a peer removed in pass 0 is due in pass 1. The bound
            // of three keeps a peer that is never freed from looping forever, and the checks below
            // then report it.
            for (int i = 0; i < 3 && (PeerCount() > 0 || handler.GetDisconnectedCount() > 0); i++) {
                SetTimeOverride(nFarLater + i * (PEER_RELEASE_HOLD + 1));
                handler.RunCycle(0, 0);
            }
        });
        EXPECT_EQ(PeerCount(), 0u);
        EXPECT_EQ(handler.GetDisconnectedCount(), 0u) << "a peer the test still holds a reference to";
    }

    SOCKET Connect()
    {
        SOCKET hSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        struct sockaddr_in addr;
        std::memset(&addr, 0, sizeof(addr));
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(nPort);
        // A blocking connect returns as soon as the kernel has queued the connection on the
        // listening socket, so no cycle has to run first. The peer appears in vNodes only after a
        // later cycle accepts it.
        EXPECT_EQ(connect(hSocket, reinterpret_cast<struct sockaddr*>(&addr), sizeof(addr)), 0);
        vClients.push_back(hSocket);
        return hSocket;
    }

    // Runs n cycles and returns what they logged. An empty result is how the tests show that a
    // cycle found nothing to report.
    std::string Cycles(int n)
    {
        return CaptureDebugLog([&] {
            for (int i = 0; i < n; i++)
                EXPECT_TRUE(handler.RunCycle(20, 0));
        });
    }

    static size_t PeerCount()
    {
        LOCK(NetState().cs_vNodes);
        return NetState().vNodes.size();
    }

    // The newest peer is Peer(PeerCount() - 1). With no peers that index wraps to the largest
    // size_t, fails the range check and gives null. The pointer is used after the lock is
    // released, which works because peers are freed only in cycles the test runs itself, after
    // their hold.
    static CPeerNode* Peer(size_t n)
    {
        LOCK(NetState().cs_vNodes);
        return n < NetState().vNodes.size() ? NetState().vNodes[n] : nullptr;
    }

    void SetClock(int64_t nSecondsLater) { SetTimeOverride(nNow + nSecondsLater); }

    // Whether the client's connection was closed by the node (end of stream within a second).
    static bool ClosedByNode(SOCKET hClient)
    {
        struct pollfd pfd = {hClient, POLLIN, 0};
        // Silence for the whole second counts as still open. After that recv gives 0 for an
        // orderly end and a negative value for a reset, and both count as closed. A waiting data
        // byte gives false, so a test must first read whatever the node sent.
        if (poll(&pfd, 1, 1000) <= 0) return false;
        char c;
        return recv(hClient, &c, 1, MSG_DONTWAIT) <= 0;
    }
};

} // namespace

TEST_F(SocketHandlerTest, AcceptsANonBlockingInboundPeerAndMovesBytesBothWays)
{
    SOCKET hClient = Connect();
    std::string strLog = Cycles(2);
    ASSERT_EQ(PeerCount(), 1u);
    CPeerNode* pnode = Peer(0);
    EXPECT_TRUE(pnode->fInbound);
    EXPECT_EQ(pnode->addrPeer.ToIPString(), "127.0.0.1");
    EXPECT_THAT(strLog, HasSubstr("accepted connection 127.0.0.1:"));
    EXPECT_NE(fcntl(pnode->hPeerSocket, F_GETFL) & O_NONBLOCK, 0) << "an accepted socket must not block";
    EXPECT_NE(fcntl(pnode->hPeerSocket, F_GETFD) & FD_CLOEXEC, 0);

    // The bytes wake the message handler out of its wait, and so does room made in the send
    // buffer (a wake left from before is used up first).
    WaitForMessageWork(std::chrono::milliseconds(0));
    ASSERT_TRUE(SendText(hClient, "hello node"));
    Cycles(3);
    {
        LOCK(pnode->cs_vRecv);
        EXPECT_EQ(pnode->vRecv.str(), "hello node");
    }
    // Equality, not a range, because the clock is frozen at nNow.
    EXPECT_EQ(pnode->nLastRecv, nNow);
    // This call also uses up the wake, so the one checked after the send below can only come from
    // the sending.
    EXPECT_TRUE(WaitForMessageWork(std::chrono::milliseconds(0))) << "received bytes wake the message handler";

    {
        LOCK(pnode->cs_vSend);
        // Raw bytes go straight into the send buffer under its lock, without any message framing,
        // since only the transport is tested here. 12 is the length of the text without its
        // terminator.
        pnode->vSend.write("hello client", 12);
    }
    Cycles(2);
    EXPECT_EQ(ReadUntilQuiet(hClient, 200), "hello client");
    {
        LOCK(pnode->cs_vSend);
        EXPECT_TRUE(pnode->vSend.empty());
    }
    EXPECT_EQ(pnode->nLastSend, nNow);
    EXPECT_TRUE(WaitForMessageWork(std::chrono::milliseconds(0))) << "sent bytes wake the message handler";
}

TEST_F(SocketHandlerTest, ASilentClientIsDroppedAfterTheFirstMinute)
{
    SOCKET hClient = Connect();
    Cycles(2);
    ASSERT_EQ(PeerCount(), 1u);
    // The limit is passed only when more than 60 seconds have gone by: at 60 the peer stays and
    // nothing is logged, at 61 it is dropped.
    SetClock(60);
    EXPECT_EQ(Cycles(2), "");
    ASSERT_EQ(PeerCount(), 1u);
    SetClock(61);
    std::string strLog = Cycles(2);
    EXPECT_THAT(strLog, HasSubstr("socket no message in first 60 seconds, 0 0\n"));
    EXPECT_EQ(PeerCount(), 0u);
    // Off the peer list, but the object is still kept by the handler for its hold time.
    EXPECT_EQ(handler.GetDisconnectedCount(), 1u);
    EXPECT_TRUE(ClosedByNode(hClient));
}

TEST_F(SocketHandlerTest, APeerWithoutAHandshakeIsDroppedAfterTheFirstMinuteWhateverItSends)
{
    // A header as a peer would frame it, with a payload size of its own choosing.
    const auto Header = [](const unsigned char* pchMagic, const char* pszCommand, uint32_t nSize) {
        std::string str(reinterpret_cast<const char*>(pchMagic), 4);
        std::string strCommand(pszCommand);
        strCommand.resize(12, '\0');
        str += strCommand;
        for (int i = 0; i < 4; i++)
            str += static_cast<char>(nSize >> (8 * i));
        return str + std::string(4, '\0');
    };
    // Flipping every bit of the first byte makes the magic differ whatever its real value is.
    const unsigned char pchOtherMagic[4] = {static_cast<unsigned char>(pchMessageMagic[0] ^ 0xff),
                                            pchMessageMagic[1], pchMessageMagic[2], pchMessageMagic[3]};
    // A whole message of 24 + 85 = 109 bytes. The dripped case sends only its first 30.
    const std::string strVersion = Header(pchMessageMagic, "version", 85) + std::string(85, 'v');
    struct Case
    {
        const char* pszWhat;
        std::vector<std::string> vPieces; // sent one a cycle, the last just before the minute
        // Copied into the peer's fVersionDone by the test, since no message handler runs here to
        // set it.
        bool fHandshakeDone;
    } cases[] = {
        {"junk", {std::string(300, '\x55')}, false},
        {"another network's magic", {Header(pchOtherMagic, "version", 85) + std::string(85, 'v')}, false},
        {"a length claim never filled",
         {Header(pchMessageMagic, "version", 0x1000000), std::string(1000, 'v')},
         false},
        {"a version dripped",
         {strVersion.substr(0, 10), strVersion.substr(10, 10), strVersion.substr(20, 10)},
         false},
        {"a completed handshake", {strVersion}, true},
    };
    for (const Case& c : cases) {
        // The case before left the clock at 61 seconds, so each case goes back to the base before
        // it connects.
        SetClock(0);
        SOCKET hClient = Connect();
        Cycles(2);
        CPeerNode* pnode = Peer(PeerCount() - 1);
        ASSERT_NE(pnode, nullptr) << c.pszWhat;
        // The node has sent its "version", as it does to a peer it connects to.
        {
            LOCK(pnode->cs_vSend);
            pnode->vSend.write(strVersion.data(), static_cast<std::ptrdiff_t>(strVersion.size()));
        }
        for (size_t i = 0; i < c.vPieces.size(); i++) {
            // Spreads the pieces evenly over the minute with integer division: three go out at 0,
            // 20 and 40 seconds, two at 0 and 30, a single one at 0.
            SetClock(i * 60 / c.vPieces.size());
            ASSERT_TRUE(SendText(hClient, c.vPieces[i])) << c.pszWhat;
            Cycles(3);
        }
        // Reading the node's bytes also empties the client's socket, without which ClosedByNode
        // below would find data instead of the end of the stream.
        EXPECT_EQ(ReadUntilQuiet(hClient, 100), strVersion) << c.pszWhat;
        pnode->fVersionDone = c.fHandshakeDone;
        // With bytes moved in both directions the rule for silent peers cannot apply, so a drop at
        // 61 seconds has to come from the handshake rule.
        ASSERT_NE(pnode->nLastRecv, 0) << c.pszWhat;
        ASSERT_NE(pnode->nLastSend, 0) << c.pszWhat;
        SetClock(60);
        EXPECT_EQ(Cycles(2), "") << c.pszWhat;
        EXPECT_FALSE(pnode->fDisconnectRequested) << c.pszWhat;
        SetClock(61);
        const std::string strLog = Cycles(2);
        if (c.fHandshakeDone) {
            EXPECT_FALSE(pnode->fDisconnectRequested) << c.pszWhat << ": " << strLog;
            // The peer that stayed is closed by hand, so that the count after the loop is zero.
            pnode->CloseAndDisconnect();
            Cycles(1);
        } else {
            EXPECT_THAT(strLog, HasSubstr("socket no version handshake in first 60 seconds\n")) << c.pszWhat;
            EXPECT_TRUE(ClosedByNode(hClient)) << c.pszWhat;
        }
    }
    EXPECT_EQ(PeerCount(), 0u);
}

TEST_F(SocketHandlerTest, InactivityRulesOfAnEstablishedConnection)
{
    struct Case
    {
        // Ages in seconds at the moment the rules are checked. 5401 is one second more than 90
        // minutes.
        int64_t nLastRecvAgo;
        int64_t nLastSendAgo;
        bool fSendPending;
        const char* pszLine; // null: the peer stays
    } cases[] = {
        {10, 10, false, nullptr},
        {5401, 10, false, "socket inactivity timeout\n"},
        {10, 5401, false, nullptr}, // an empty send buffer counts as sending
        {10, 5401, true, "socket not sending\n"},
    };
    for (const Case& c : cases) {
        Connect();
        Cycles(2);
        CPeerNode* pnode = Peer(PeerCount() - 1);
        ASSERT_NE(pnode, nullptr);
        // Established: the handshake is over.
        pnode->fVersionDone = true;
        if (c.fSendPending) {
            // A client that never reads: once the socket buffers are full nothing more is written.
            {
                LOCK(pnode->cs_vSend);
                std::vector<char> vch(16 * 1024 * 1024, 'x');
                pnode->vSend.write(vch.data(), static_cast<std::ptrdiff_t>(vch.size()));
            }
            size_t nLeft = 0;
            // Starts from SIZE_MAX so that the body runs at least once, and ends when three cycles
            // in a row leave the size unchanged, which means the kernel takes no more. The lock is
            // taken after Cycles, so it is not held while the handler runs.
            for (size_t nBefore = SIZE_MAX; nBefore != nLeft;) {
                nBefore = nLeft;
                Cycles(3);
                LOCK(pnode->cs_vSend);
                nLeft = pnode->vSend.size();
            }
            // Without bytes left over, this case would be the same as the one with an empty
            // buffer.
            ASSERT_GT(nLeft, 0u);
        }
        const int64_t nLater = 10000;
        SetClock(nLater);
        // The clock jumps first and the times are then set relative to it, with no cycle in
        // between that could judge the peer by its old times. An age of 5401 becomes nNow + 4599,
        // still later than the connection itself.
        pnode->nLastRecv = nNow + nLater - c.nLastRecvAgo;
        pnode->nLastSend = nNow + nLater - c.nLastSendAgo;
        // Given the same age as the last send, so that in the pending case neither time is recent.
        pnode->nSendBufferEmptyTime = nNow + nLater - c.nLastSendAgo;
        std::string strLog = Cycles(3);
        if (c.pszLine) {
            EXPECT_THAT(strLog, HasSubstr(c.pszLine));
            // The peer may already be off the list here, but its object can still be read because
            // the clock has not moved past its hold.
            EXPECT_TRUE(pnode->fDisconnectRequested);
        } else {
            EXPECT_FALSE(pnode->fDisconnectRequested) << strLog;
        }
        pnode->CloseAndDisconnect();
        Cycles(1);
        SetClock(0);
    }
}

TEST_F(SocketHandlerTest, AClientThatFloodsPastTheReceiveLimitIsDropped)
{
    mapArgValues["-maxreceivebuffer"] = "1"; // 1000 bytes
    // The new limit takes effect only when the options are read again, so this comes before the
    // client connects.
    SetNetOptions(ReadNetOptions());
    SOCKET hClient = Connect();
    Cycles(2);
    ASSERT_EQ(PeerCount(), 1u);
    // Nothing takes bytes out of vRecv in this test, so the amounts add up: 1000, then 1001.
    ASSERT_TRUE(SendText(hClient, std::string(1000, 'a')));
    EXPECT_EQ(Cycles(3), "") << "at the limit, not above it";
    ASSERT_EQ(PeerCount(), 1u);
    // The limit is checked before each read: the byte past the limit is read, the next one is not.
    ASSERT_TRUE(SendText(hClient, "b"));
    EXPECT_EQ(Cycles(3), "");
    // The check now sees 1001 bytes, more than 1000, and drops the peer before "c" is read, which
    // is why the log says 1001 and not 1002.
    ASSERT_TRUE(SendText(hClient, "c"));
    std::string strLog = Cycles(4);
    EXPECT_THAT(strLog, HasSubstr("socket recv flood control disconnect (1001 bytes)\n"));
    EXPECT_EQ(PeerCount(), 0u);
    // Closing a TCP socket with a byte still unread can reach the client as a reset, which
    // ClosedByNode counts as closed too.
    EXPECT_TRUE(ClosedByNode(hClient));
}

TEST_F(SocketHandlerTest, InboundConnectionsBeyondTheLimitAreRefused)
{
    struct Case
    {
        // Eight of the places are not open to inbound peers: 10 leaves 2 and 8 leaves none. 3 is
        // lower still and must give 0 as well, not a difference that has wrapped around to a huge
        // number.
        const char* pszMaxConnections;
        size_t nAccepted;
    } cases[] = {{"10", 2}, {"8", 0}, {"3", 0}};
    for (const Case& c : cases) {
        mapArgValues["-maxconnections"] = c.pszMaxConnections;
        SetNetOptions(ReadNetOptions());
        std::vector<SOCKET> vMine;
        for (int i = 0; i < 3; i++) {
            // One client at a time, with cycles in between, so that clients are accepted in index
            // order and those from nAccepted on are the refused ones.
            vMine.push_back(Connect());
            Cycles(2);
        }
        EXPECT_EQ(PeerCount(), c.nAccepted) << c.pszMaxConnections;
        for (size_t i = c.nAccepted; i < vMine.size(); i++)
            EXPECT_TRUE(ClosedByNode(vMine[i])) << c.pszMaxConnections << " client " << i;
        {
            LOCK(NetState().cs_vNodes);
            for (CPeerNode* pnode : NetState().vNodes)
                pnode->CloseAndDisconnect();
        }
        // Takes the closed peers off the list, so the next case counts from zero.
        Cycles(1);
    }
}

TEST_F(SocketHandlerTest, ABannedAddressIsDroppedUntilItsBanEnds)
{
    BanAddress(CNetAddr("127.0.0.1", false), nNow + 100);
    SOCKET hClient = Connect();
    std::string strLog = Cycles(2);
    // The client's port stands between the two parts and changes from run to run, so the line is
    // matched in two pieces.
    EXPECT_THAT(strLog, HasSubstr("connection from 127.0.0.1:"));
    EXPECT_THAT(strLog, HasSubstr(" dropped (banned)\n"));
    EXPECT_EQ(PeerCount(), 0u);
    EXPECT_TRUE(ClosedByNode(hClient));

    // One second past the end of the ban, and the same address is let in.
    SetClock(101);
    Connect();
    Cycles(2);
    EXPECT_EQ(PeerCount(), 1u);
}

TEST_F(SocketHandlerTest, ARemovedPeerIsFreedOnlyAfterTheHoldAndItsLastReference)
{
    SOCKET hClient = Connect();
    Cycles(2);
    CPeerNode* pnode = Peer(0);
    ASSERT_NE(pnode, nullptr);
    {
        LOCK(NetState().cs_vNodes);
        pnode->TakeReference(); // another thread still works on it
    }
    CloseSocket(hClient);
    // The descriptor is already closed; leaving its number in the list would make TearDown close
    // it again.
    vClients.clear();
    std::string strLog = Cycles(3);
    EXPECT_THAT(strLog, HasSubstr("socket closed\n"));
    EXPECT_EQ(PeerCount(), 0u);
    // The descriptor is given back at once, while the object has to wait for both the hold and the
    // last reference.
    EXPECT_EQ(pnode->hPeerSocket, INVALID_SOCKET) << "closed at removal";
    EXPECT_EQ(handler.GetDisconnectedCount(), 1u);

    SetClock(900);
    Cycles(1);
    EXPECT_EQ(handler.GetDisconnectedCount(), 1u) << "15 minutes have not passed";
    // The hold counts from the removal at second 0, so 900 is still within it and 901 is past it.
    // From here only the reference keeps the object.
    SetClock(901);
    Cycles(1);
    EXPECT_EQ(handler.GetDisconnectedCount(), 1u) << "a reference is still held";
    {
        LOCK(NetState().cs_vNodes);
        pnode->DropReference();
    }
    // This cycle frees the object, so pnode must not be used after it.
    Cycles(1);
    EXPECT_EQ(handler.GetDisconnectedCount(), 0u);
}

TEST_F(SocketHandlerTest, TheConnectionCountIsSignalledOnlyWhenItChanged)
{
    std::vector<int> vCounts;
    // Declared after vCounts and so destroyed before it, when the test body ends. The peers that
    // TearDown releases can then no longer call the lambda, which refers to the vector.
    boost::signals2::scoped_connection connection =
        coreUISignals.NotifyConnectionCountChanged.connect([&](int n) { vCounts.push_back(n); });
    SOCKET hFirst = Connect();
    // More cycles than the change needs, so that a count signalled again without a change would
    // show up as an extra entry.
    Cycles(3);
    Connect();
    Cycles(3);
    CloseSocket(hFirst);
    vClients.erase(vClients.begin());
    Cycles(4);
    EXPECT_EQ(vCounts, (std::vector<int>{1, 2, 1}));
}

TEST_F(SocketHandlerTest, DescriptorsAbove1023AreServed)
{
    // Push the next descriptors past the range a select() set can hold.
    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_cur < 1200) {
        // The soft limit can be raised no further than the hard one; where that is below 1200 the
        // test is skipped.
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 1200);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur < 1200) GTEST_SKIP() << "the descriptor limit is too low";
    std::vector<int> vFillers;
    // open returns the lowest free descriptor, so the fillers close every gap up to 1100 and the
    // sockets made afterwards get higher numbers.
    while (vFillers.empty() || vFillers.back() < 1100)
        vFillers.push_back(open("/dev/null", O_RDONLY | O_CLOEXEC));

    SOCKET hClient = Connect();
    ASSERT_GT(hClient, 1023);
    Cycles(2);
    ASSERT_EQ(PeerCount(), 1u);
    // The client's descriptor and the node's are both past the range, but it is this one that the
    // handler has to wait on.
    EXPECT_GT(Peer(0)->hPeerSocket, 1023);
    ASSERT_TRUE(SendText(hClient, "past the set"));
    Cycles(3);
    LOCK(Peer(0)->cs_vRecv);
    EXPECT_EQ(Peer(0)->vRecv.str(), "past the set");
    for (int fd : vFillers)
        close(fd);
}

TEST_F(SocketHandlerTest, ASlowReaderKeepsTheSendBufferNearItsLimitAndADrainGivesTheStorageBack)
{
    // The node's end of a socket pair whose far end takes a few kilobytes a cycle, while the send
    // buffer is kept topped up to its limit, as the message handler does for a peer that asks for
    // block after block.
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    // Small kernel buffers let little leave in one cycle, so the backlog stays in vSend, where it
    // is measured.
    const int nSmallBuffer = 16384;
    setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &nSmallBuffer, sizeof(nSmallBuffer));
    setsockopt(fds[1], SOL_SOCKET, SO_RCVBUF, &nSmallBuffer, sizeof(nSmallBuffer));
    // This peer does not come through the accepting code, so the test makes the socket
    // non-blocking itself; a write to a full socket would otherwise stall the cycle.
    ASSERT_EQ(fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK), 0);
    CPeerNode* pnode = new CPeerNode(fds[0], CPeerAddress(CService("203.0.113.7:4000", 0, false), 1), "", true);
    // The reference that belongs to the peer's place in vNodes. The test never drops it, yet
    // TearDown expects the peer to be freed like an accepted one.
    pnode->TakeReference();
    {
        LOCK(NetState().cs_vNodes);
        NetState().vNodes.push_back(pnode);
    }

    const size_t nLimit = 200000;
    const std::vector<char> vchMessage(20000, 'b');
    size_t nRead = 0, nWritten = 0, nMostStored = 0, nMostCapacity = 0;
    std::vector<char> vchFar(8192);
    // Takes at most 8192 bytes a call and does not wait. With nothing there it returns -1, which
    // ends the draining loop further down.
    const auto readFarEnd = [&] {
        const ssize_t n = recv(fds[1], vchFar.data(), vchFar.size(), MSG_DONTWAIT);
        if (n > 0) nRead += static_cast<size_t>(n);
        return n;
    };
    for (int nCycle = 0; nCycle < 1500; nCycle++) {
        {
            LOCK(pnode->cs_vSend);
            // Writes only while the size is below 200000, so the unread bytes reach at most 199999
            // + 20000 = 219999.
            while (pnode->vSend.size() < nLimit) {
                pnode->vSend.write(vchMessage.data(), static_cast<std::ptrdiff_t>(vchMessage.size()));
                nWritten += vchMessage.size();
            }
            // Measured right after the top-up and before the cycle sends anything, when the buffer
            // is fullest.
            nMostStored = std::max<size_t>(nMostStored, pnode->vSend.StoredSize());
            nMostCapacity = std::max<size_t>(nMostCapacity, pnode->vSend.StoredCapacity());
        }
        ASSERT_TRUE(handler.RunCycle(0, 0));
        readFarEnd();
    }
    // The buffer has to turn over about ten times, or bytes already sent could not have piled up
    // in the storage and the bounds below would prove nothing.
    ASSERT_GT(nRead, 10 * nLimit) << "the far end read too little for the test to show anything";
    // Unread bytes stay below the limit plus one message; the stored bytes at most about twice that.
    const size_t nMostUnread = nLimit + vchMessage.size();
    EXPECT_LE(nMostStored, 2 * nMostUnread + DATASTREAM_COMPACT_SIZE);
    // The capacity gets twice the allowance of the stored bytes, since a growing buffer may
    // reserve up to about double what it holds.
    EXPECT_LE(nMostCapacity, 4 * nMostUnread + 2 * DATASTREAM_COMPACT_SIZE);

    // Once the far end has everything, the storage is given back.
    for (int nCycle = 0; nRead < nWritten && nCycle < 100000; nCycle++) {
        ASSERT_TRUE(handler.RunCycle(0, 0));
        while (readFarEnd() > 0) {
        }
    }
    EXPECT_EQ(nRead, nWritten);
    {
        LOCK(pnode->cs_vSend);
        EXPECT_TRUE(pnode->vSend.empty());
        EXPECT_LE(pnode->vSend.StoredCapacity(), DATASTREAM_KEPT_CAPACITY);
    }
    // Only the far end is the test's to close; the other one belongs to the peer.
    close(fds[1]);
}

TEST_F(SocketHandlerTest, ARemovedPeerGivesBackItsBuffersAndTablesOnceNoThreadUsesIt)
{
    SOCKET hClient = Connect();
    Cycles(2);
    CPeerNode* pnode = Peer(0);
    ASSERT_NE(pnode, nullptr);
    // A peer that announced many hashes and asked for much.
    {
        LOCK(NetState().cs_vNodes);
        pnode->TakeReference(); // the message handler still works on it
    }
    const std::vector<char> vchBytes(300000, 'x');
    {
        LOCK(pnode->cs_vSend);
        pnode->vSend.write(vchBytes.data(), static_cast<std::ptrdiff_t>(vchBytes.size()));
    }
    // Distinct hashes, so that each table really grows to 20000 entries.
    for (uint64_t i = 1; i <= 20000; i++) {
        const CInv inv(INV_TYPE_TX, uint256(i));
        pnode->AddKnownInventory(inv);
        pnode->mapInvRequestTimes.emplace(static_cast<int64_t>(i), inv);
        pnode->setInvScheduled.insert(inv);
    }
    {
        LOCK(pnode->cs_vRecv);
        for (uint64_t i = 1; i <= 20000; i++)
            pnode->vGetDataPending.push_back(CInv(INV_TYPE_TX, uint256(i)));
    }
    pnode->CloseAndDisconnect();
    // The clock stands still for the whole test, so what is released here depends on the
    // references alone and not on the hold.
    Cycles(2);
    ASSERT_EQ(PeerCount(), 0u);
    ASSERT_EQ(handler.GetDisconnectedCount(), 1u);
    EXPECT_FALSE(pnode->BuffersReleased()) << "released while another thread holds a reference";
    EXPECT_EQ(pnode->mapInvRequestTimes.size(), 20000u);

    {
        LOCK(NetState().cs_vNodes);
        pnode->DropReference();
    }
    // One cycle without the reference is enough to empty the buffers and tables, while the object
    // stays counted as disconnected.
    Cycles(1);
    ASSERT_EQ(handler.GetDisconnectedCount(), 1u) << "the object itself stays for the hold";
    EXPECT_TRUE(pnode->BuffersReleased());
    {
        LOCK(pnode->cs_vSend);
        EXPECT_EQ(pnode->vSend.StoredCapacity(), 0u);
    }
    EXPECT_EQ(UNDER_LOCK(pnode->cs_inventory, pnode->setInvSeen.size()), 0u);
    EXPECT_TRUE(pnode->mapInvRequestTimes.empty());
    EXPECT_TRUE(pnode->setInvScheduled.empty());
    EXPECT_TRUE(UNDER_LOCK(pnode->cs_vRecv, pnode->vGetDataPending.empty()));
    (void)hClient;
}
