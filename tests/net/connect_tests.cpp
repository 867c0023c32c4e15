/*
 * Runs ConnectDirect against listeners on loopback and checks the socket it hands back and the log
 * line of each kind of failure: refused, unsupported network, timed out.
 */
#include "net/connect.h"

#include "common/logcapture.h"
#include "net/fakeproxy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>

TEST(ConnectDirect, ConnectsABlockingSocket)
{
    uint16_t nPort;
    SOCKET hListen = ListenOnLoopback(nPort);
    SOCKET hSocket;
    ASSERT_TRUE(ConnectDirect(LoopbackService(nPort), hSocket, 2000));
    EXPECT_EQ(fcntl(hSocket, F_GETFL) & O_NONBLOCK, 0) << "blocking again";
    EXPECT_NE(fcntl(hSocket, F_GETFD) & FD_CLOEXEC, 0) << "not inherited by child processes";
    CloseSocket(hSocket);
    CloseSocket(hListen);
}

TEST(ConnectDirect, AClosedPortFailsAtOnce)
{
    uint16_t nPort;
    SOCKET hListen = ListenOnLoopback(nPort);
    CloseSocket(hListen); // nobody listens there now
    // Preset to something other than INVALID_SOCKET, so the check below proves that the failing
    // call overwrote it.
    SOCKET hSocket = 7;
    std::string strLog;
    strLog = CaptureDebugLog([&] { EXPECT_FALSE(ConnectDirect(LoopbackService(nPort), hSocket, 60000)); });
    EXPECT_EQ(hSocket, INVALID_SOCKET);
    // A refusal can come straight from connect() or only show after select(), so both log lines
    // are accepted.
    EXPECT_THAT(strLog, testing::AnyOf("connect() failed after select(): Connection refused\n",
                                       "connect() failed: 111\n"));
}

TEST(ConnectDirect, OnlyIPv4IsConnectedDirectly)
{
    CNetAddr tor;
    ASSERT_TRUE(tor.SetFromOverlayName("aaaaaaaaaaaaaaaa.onion"));
    SOCKET hSocket = 7;
    std::string strLog = CaptureDebugLog([&] { EXPECT_FALSE(ConnectDirect(CService(tor, 8333), hSocket, 100)); });
    EXPECT_EQ(strLog, "Cannot connect to aaaaaaaaaaaaaaaa.onion:8333: unsupported network\n");
    EXPECT_EQ(hSocket, INVALID_SOCKET);
}

TEST(ConnectDirect, AConnectionThatIsNeverAnsweredTimesOut)
{
    // A listener that accepts nothing with the smallest backlog: once its queue is full, the
    // system drops further handshakes and those connects stay pending.
    uint16_t nPort;
    SOCKET hListen = ListenOnLoopback(nPort);
    // A second listen() on a listening socket changes its backlog, here from the 4 set by
    // ListenOnLoopback to 0.
    ASSERT_EQ(listen(hListen, 0), 0);
    std::vector<SOCKET> vFilled;
    std::string strLog;
    bool fTimedOut = false;
    for (int n = 0; n < 8 && !fTimedOut; n++) {
        SOCKET hSocket;
        // strLog is replaced on each try, so after the loop it holds the log of the last one,
        // which is the timeout if one came within 8 tries.
        strLog = CaptureDebugLog([&] {
            if (ConnectDirect(LoopbackService(nPort), hSocket, 300))
                vFilled.push_back(hSocket);
            else
                fTimedOut = true;
        });
    }
    EXPECT_TRUE(fTimedOut);
    EXPECT_EQ(strLog, "connection timeout\n");
    for (SOCKET& h : vFilled)
        CloseSocket(h);
    CloseSocket(hListen);
}
