// Listening sockets, and starting and stopping the node's threads.
#include "net/nodestart.h"

#include "common/dbtestenv.h"
#include "common/logcapture.h"
#include "net/addrman.h"
#include "net/connect.h"
#include "net/fakeproxy.h"
#include "net/listen.h"
#include "net/localaddress.h"
#include "net/netoptions.h"
#include "net/netstate.h"
#include "net/nodethreads.h"
#include "net/openconnections.h"
#include "net/peernode.h"
#include "net/portmapping.h"
#include "net/runningthreads.h"
#include "net/sockethandler.h"
#include "util/args.h"
#include "util/shutdown.h"
#include "util/time.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>

using testing::HasSubstr;

namespace {

// The tests bind to port 0, which lets the system pick a free port; getsockname then tells which
// one it was. The port arrives in network byte order and is converted for the caller.
uint16_t BoundPort(SOCKET hSocket)
{
    struct sockaddr_in addr;
    socklen_t nLen = sizeof(addr);
    getsockname(hSocket, reinterpret_cast<struct sockaddr*>(&addr), &nLen);
    return ntohs(addr.sin_port);
}

size_t PeerCount()
{
    // Node threads may add peers while a test polls this count, so the list is read under its
    // lock.
    LOCK(NetState().cs_vNodes);
    return NetState().vNodes.size();
}

// Closing alone would leave stale handles in the list, and the tests count its entries and use the
// first one, so it is emptied as well.
void CloseListenSockets()
{
    for (SOCKET& h : NetState().vListenSockets)
        CloseSocket(h);
    NetState().vListenSockets.clear();
}

} // namespace

TEST(BindListenSocket, ListensNonBlockingWithAddressReuseOnly)
{
    CloseListenSockets(); // none left by another test
    std::string strError;
    CaptureDebugLog([&] { ASSERT_TRUE(BindListenSocket(CService("127.0.0.1:0", 0, false), strError)); });
    EXPECT_EQ(strError, "");
    // A failed ASSERT inside the lambda above leaves only the lambda. This check stops the test
    // itself before the first entry is used.
    ASSERT_EQ(NetState().vListenSockets.size(), 1u);
    const SOCKET hSocket = NetState().vListenSockets[0];
    EXPECT_NE(fcntl(hSocket, F_GETFL) & O_NONBLOCK, 0);
    int nValue = 0;
    socklen_t nLen = sizeof(nValue);
    getsockopt(hSocket, SOL_SOCKET, SO_REUSEADDR, &nValue, &nLen);
    EXPECT_NE(nValue, 0);
    getsockopt(hSocket, SOL_SOCKET, SO_REUSEPORT, &nValue, &nLen);
    EXPECT_EQ(nValue, 0) << "a second node must not share the port";
    EXPECT_EQ(GetLocalAddressScore(CNetAddr("127.0.0.1", false)), -1) << "loopback is not routable";

    // The same port again fails as a second running node would.
    const std::string strAddr = "127.0.0.1:" + std::to_string(BoundPort(hSocket));
    // The first socket is still listening, so this bind must fail despite SO_REUSEADDR. The
    // message goes both to the caller and, with a newline, to the log, and the failed socket must
    // not join the list.
    std::string strLog =
        CaptureDebugLog([&] { EXPECT_FALSE(BindListenSocket(CService(strAddr, 0, false), strError)); });
    EXPECT_EQ(strError,
              "Unable to bind to " + strAddr + " on this computer. Solvenar is probably already running.");
    EXPECT_EQ(strLog, strError + "\n");
    EXPECT_EQ(NetState().vListenSockets.size(), 1u);
    CloseListenSockets();
}

TEST(BindListenSocket, IPv6AndNonLocalAddressesFail)
{
    CloseListenSockets(); // none left by another test
    std::string strError;
    const CService addrIPv6(CNetAddr(in6addr_loopback), 33112);
    CaptureDebugLog([&] { EXPECT_FALSE(BindListenSocket(addrIPv6, strError)); });
    EXPECT_EQ(strError, "Error: bind address family for " + addrIPv6.ToText() + " not supported");
    CaptureDebugLog([&] { EXPECT_FALSE(BindListenSocket(CService("192.0.2.1:33112", 0, false), strError)); });
    EXPECT_THAT(strError,
                HasSubstr("Unable to bind to 192.0.2.1:33112 on this computer (bind returned error "));
    EXPECT_TRUE(NetState().vListenSockets.empty());
}

TEST(StopNode, BoundsTheWaitForBusyThreadsAndNamesThem)
{
    dbtest::TestDataDirectory();
    // A JSON-RPC connection kept open by an idle client never lowers its counter.
    vnRunningThreads[THREAD_RPCHANDLER]++;
    // The counters are raised by hand with no thread behind them, so they cannot fall while
    // StopNode waits and its time limit must end the wait.
    vnRunningThreads[THREAD_SOCKETHANDLER]++;
    CStopNodeLimits limits;
    limits.nBusyWaitMillis = 100;
    limits.nTotalWaitMillis = 300;
    // Running out of time is not a failure: StopNode still returns true, names both busy threads
    // and goes on to write the peers file.
    std::string strLog = CaptureDebugLog([&] { EXPECT_TRUE(StopNode(limits)); });
    EXPECT_THAT(strLog,
                HasSubstr("StopNode()\nThreadSocketHandler still running\nThreadsRPCServer still running\n"));
    EXPECT_THAT(strLog, HasSubstr("Flushed 0 addresses to peers.dat"));
    // The counters are shared by the whole process; left raised, they would make the next test's
    // check for zero fail.
    vnRunningThreads[THREAD_RPCHANDLER]--;
    vnRunningThreads[THREAD_SOCKETHANDLER]--;
    fShuttingDown = false;
}

TEST(StopNode, AnIdleNodeStopsWithinASecondAndWritesThePeersFile)
{
    const boost::filesystem::path pathData = dbtest::TestDataDirectory();
    // Removing the file first means that finding it at the end proves this run wrote it.
    boost::filesystem::remove(pathData / "peers.dat");
    NetState().fDiscoverLocal = false;
    NetState().fPortMappingEnabled = false;
    mapArgValues["-dnsseed"] = "0";
    // Changes to the argument map take effect when the options are read again, which is why the
    // same call follows the clean-up at the end.
    SetNetOptions(ReadNetOptions());
    std::string strError;
    ASSERT_TRUE(BindListenSocket(CService("127.0.0.1:0", 0, false), strError));
    // Read before the node starts, while this thread is the only user of the listening sockets.
    const uint16_t nPort = BoundPort(NetState().vListenSockets[0]);

    // Set on the node's thread, read on this one.
    std::atomic<bool> fGenerateAsked{false};
    SetGenerationStarter([&] { fGenerateAsked = true; });
    std::string strLog = CaptureDebugLog([&] {
        ASSERT_TRUE(StartNodeThread(ThreadStartNode));
        // Wait for the socket thread, then connect an inbound client that stays idle.
        for (int i = 0; i < 6000 && !fGenerateAsked; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        SOCKET hClient;
        ASSERT_TRUE(ConnectDirect(LoopbackService(nPort), hClient, 2000));
        // A connect can succeed as soon as the system has queued it, before the node accepts it,
        // so the peer list is polled. The loop gives up after 6000 waits of 10 ms, about a minute.
        for (int i = 0; i < 6000 && PeerCount() == 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(PeerCount(), 1u);

        CStopNodeLimits limits;
        // With both limits at one second, a thread that does not react to the shutdown shows up as
        // "still running" in the log.
        limits.nBusyWaitMillis = 1000;
        limits.nTotalWaitMillis = 1000;
        EXPECT_TRUE(StopNode(limits));
        // The client closes only after StopNode has returned, so the node has to stop with an idle
        // connection still open.
        CloseSocket(hClient);
    });
    EXPECT_TRUE(fGenerateAsked) << "the miners are switched on or off";
    EXPECT_THAT(strLog, HasSubstr("DNS seeding disabled\n"));
    EXPECT_THAT(strLog, HasSubstr("accepted connection 127.0.0.1:"));
    EXPECT_THAT(strLog, testing::Not(HasSubstr("still running")));
    EXPECT_EQ(GetLiveNodeThreadCount(), 0);
    // No counter may stay raised, since the clean-up below frees peers that a running thread could
    // still be using.
    for (const std::atomic<int>& n : vnRunningThreads)
        EXPECT_EQ(n, 0);
    EXPECT_TRUE(boost::filesystem::exists(pathData / "peers.dat"));
    ASSERT_NE(NetState().outboundSlots, nullptr);
    // The starter holds a reference to a local variable of this test and must be removed before
    // that variable goes away.
    SetGenerationStarter(nullptr);
    mapArgValues.erase("-dnsseed");
    SetNetOptions(ReadNetOptions());
    // A stopped node leaves its peers listed until the process ends; with no node thread left
    // they are the test's to free.
    LOCK(NetState().cs_vNodes);
    for (CPeerNode* pnode : NetState().vNodes)
        delete pnode;
    NetState().vNodes.clear();
}
