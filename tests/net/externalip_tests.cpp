// Reading text lines from a socket, and learning the external address from echo services, each
// service a scripted HTTP server on loopback.
#include "net/externalip.h"

#include "common/logcapture.h"
#include "net/localaddress.h"
#include "net/loopbackserver.h"
#include "net/netstate.h"
#include "net/receiveline.h"
#include "util/shutdown.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/socket.h>

using namespace nettest;
using testing::HasSubstr;

namespace {

// The two ends of a local stream connection: [0] is read by the code under test, [1] written.
struct CSocketPair
{
    int fd[2];
    CSocketPair()
    {
        // Throws because a gtest ASSERT cannot be used in a constructor.
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd) != 0)
            throw std::runtime_error("socketpair");
    }
    ~CSocketPair()
    {
        close(fd[0]);
        // CloseWriter marks its end with -1; closing the number a second time could hit a
        // descriptor opened since.
        if (fd[1] != -1) close(fd[1]);
    }
    void Write(const std::string& str) { ASSERT_TRUE(SendText(fd[1], str)); }
    void CloseWriter()
    {
        close(fd[1]);
        fd[1] = -1;
    }
};

// Collects lines until ReceiveLine returns false, whatever the reason. Callers close the writing
// end first, otherwise the last read waits for the whole time-out.
std::vector<std::string> ReadAllLines(SOCKET hSocket, int nTimeoutMillis = 2000)
{
    std::vector<std::string> vLines;
    std::string strLine;
    while (ReceiveLine(hSocket, strLine, nTimeoutMillis))
        vLines.push_back(strLine);
    return vLines;
}

} // namespace

TEST(ReceiveLine, SplitsAtCarriageReturnsAndDropsLineFeeds)
{
    CSocketPair pair;
    // Each carriage return ends a line: "\r\n\r\n" gives the empty line, "bo\ndy" joins to "body",
    // and "tail", which has no carriage return, is ended by the close.
    pair.Write("HTTP/1.1 200 OK\r\nA: b\r\n\r\nbo\ndy\rtail");
    pair.CloseWriter();
    std::string strLog = CaptureDebugLog([&] {
        EXPECT_EQ(ReadAllLines(pair.fd[0]),
                  (std::vector<std::string>{"HTTP/1.1 200 OK", "A: b", "", "body", "tail"}));
    });
    // The partial last line comes back first; only the next read reports the end.
    EXPECT_EQ(strLog, "socket closed\n");
}

TEST(ReceiveLine, ALongLineComesBackInPiecesOf9000)
{
    CSocketPair pair;
    // The first carriage return comes after 9010 characters, so the cut after 9000 is due to the
    // length alone and the ten left over form the next line.
    pair.Write(std::string(9000, 'a') + std::string(10, 'b') + "\r");
    pair.CloseWriter();
    std::vector<std::string> vLines = ReadAllLines(pair.fd[0]);
    ASSERT_EQ(vLines.size(), 2u);
    EXPECT_EQ(vLines[0], std::string(9000, 'a'));
    EXPECT_EQ(vLines[1], std::string(10, 'b'));
}

TEST(ReceiveLine, ASilentPeerTimesOut)
{
    CSocketPair pair;
    // The writer stays open, so the end of the connection cannot end the wait. Text without a
    // carriage return does not count as a line when the time runs out.
    pair.Write("partial");
    std::string strLine;
    std::string strLog = CaptureDebugLog([&] { EXPECT_FALSE(ReceiveLine(pair.fd[0], strLine, 300)); });
    EXPECT_EQ(strLog, "socket receive timeout\n");
}

TEST(ReceiveLine, ShutdownEndsTheWait)
{
    CSocketPair pair;
    // The flag is shared by the whole process and must be reset below, or later reads would end
    // early too.
    fShuttingDown = true;
    std::string strLine;
    // Nothing is written and the writer stays open, so before the 60000 ms are over only the flag
    // can end this call.
    EXPECT_FALSE(ReceiveLine(pair.fd[0], strLine, 60000));
    fShuttingDown = false;
}

namespace {

// An echo service that answers every request with the given body after a minimal header.
CEchoServiceSetting ServiceAt(const CLoopbackServer& server, const std::string& strKeyword)
{
    return CEchoServiceSetting{"127.0.0.1", "127.0.0.1", server.Port(), "/", strKeyword};
}

std::function<void(SOCKET)> AnswerWith(const std::string& strBody, std::string* pstrRequest = nullptr)
{
    // The body is copied because the returned function outlives this call. Of the request only the
    // pointer is copied, so the string it points to must outlive the server.
    return [strBody, pstrRequest](SOCKET hSocket) {
        // The request is read first: closing a TCP socket with unread input can reset the
        // connection and lose the answer.
        std::string strRequest = ReadUntilQuiet(hSocket);
        if (pstrRequest) *pstrRequest = strRequest;
        SendText(hSocket, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n" + strBody);
    };
}

} // namespace

TEST(QueryEchoService, ReadsTheAnswerAfterTheKeywordOrOnTheFirstBodyLine)
{
    struct Case
    {
        std::string strBody;
        std::string strKeyword;
        const char* pszExpected; // null: no address
    } cases[] = {
        {"<html><body>Current IP Address: 1.2.3.4</body></html>\r\n", "Address:", "1.2.3.4"},
        {"header line\r\nYour Address:  \t 8.8.4.4  <br>\r\n", "Address:", "8.8.4.4"},
        {"1.2.3.4\r\n", "", "1.2.3.4"},
        {"   \r\n", "", nullptr},
        {"<b>1.2.3.4</b>\r\n", "", nullptr},
        {"192.168.1.10\r\n", "", nullptr},            // private: not routable
        {"localhost\r\n", "", nullptr},               // a name is never resolved
        {"no keyword here\r\n", "Address:", nullptr}, // the body ends before the keyword
    };
    for (const Case& c : cases) {
        CLoopbackServer server(AnswerWith(c.strBody));
        CNetAddr ip;
        bool fFound = false;
        std::string strLog = CaptureDebugLog([&] {
            fFound = QueryEchoService(server.Address(), FormatEchoRequest(ServiceAt(server, c.strKeyword)),
                                      c.strKeyword, ip, 2000);
        });
        EXPECT_EQ(fFound, c.pszExpected != nullptr) << c.strBody;
        if (c.pszExpected) {
            EXPECT_EQ(ip.ToText(), c.pszExpected);
        }
        // The received text is logged even when it turns out to be no usable address. Only the
        // case whose body lacks its keyword is left out of this check.
        if (c.strBody.find(c.strKeyword) != std::string::npos) {
            EXPECT_THAT(strLog, HasSubstr("GetMyExternalIP() received [")) << c.strBody;
        }
    }
}

TEST(QueryEchoService, SendsTheRequestOfTheService)
{
    // Declared before the server and so destroyed after it, because the server's handler writes to
    // it.
    std::string strRequest;
    CLoopbackServer server(AnswerWith("1.2.3.4\r\n", &strRequest));
    CEchoServiceSetting service{"127.0.0.1", "echo.example", server.Port(), "/simple/", ""};
    CNetAddr ip;
    CaptureDebugLog(
        [&] { EXPECT_TRUE(QueryEchoService(server.Address(), FormatEchoRequest(service), "", ip, 2000)); });
    // The whole text is compared, so the order of the headers and the empty line that ends them
    // count too. The second field of the setting becomes the Host header, while the connection
    // itself goes to server.Address().
    EXPECT_EQ(strRequest, "GET /simple/ HTTP/1.1\r\n"
                          "Host: echo.example\r\n"
                          "User-Agent: Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1)\r\n"
                          "Connection: close\r\n"
                          "\r\n");
}

TEST(QueryEchoService, FailuresAreReported)
{
    CNetAddr ip;
    {
        // Nobody listens.
        uint16_t nPort;
        // Opening a listener and closing it again yields a port number on which a connect is
        // refused.
        SOCKET hListen = ListenOnLoopback(nPort);
        CloseSocket(hListen);
        std::string strLog = CaptureDebugLog([&] {
            EXPECT_FALSE(QueryEchoService(LoopbackService(nPort), "GET / HTTP/1.1\r\n\r\n", "", ip, 2000));
        });
        // The expected text stops before the port, which the system chose.
        EXPECT_THAT(strLog, HasSubstr("ERROR: GetMyExternalIP() : connection to 127.0.0.1:"));
    }
    {
        // The connection ends inside the headers.
        CLoopbackServer server([](SOCKET hSocket) { SendText(hSocket, "HTTP/1.1 200 OK\r\nA: b"); });
        std::string strLog = CaptureDebugLog([&] {
            EXPECT_FALSE(QueryEchoService(server.Address(), "GET / HTTP/1.1\r\n\r\n", "", ip, 2000));
        });
        EXPECT_THAT(strLog, HasSubstr("ERROR: GetMyExternalIP() : connection closed"));
    }
    {
        // The service never answers: the line time-out ends the query.
        CLoopbackServer server([](SOCKET hSocket) { ReadUntilQuiet(hSocket, 1500); });
        // The limit of 300 ms is well below the 1500 given to the server's read, so the query
        // gives up while the connection is still open.
        std::string strLog = CaptureDebugLog(
            [&] { EXPECT_FALSE(QueryEchoService(server.Address(), "GET / HTTP/1.1\r\n\r\n", "", ip, 300)); });
        EXPECT_THAT(strLog, HasSubstr("socket receive timeout"));
    }
}

TEST(GetMyExternalIP, TriesEachServiceInTurnAndTheFirstAnswerEntersTheLocalTable)
{
    NetState().fDiscoverLocal = true;
    CLoopbackServer bad(AnswerWith("10.0.0.1\r\n"), 2);
    CLoopbackServer good(AnswerWith("<p>Address: 203.0.114.7</p>\r\n"));
    std::vector<CEchoServiceSetting> vServices = {ServiceAt(bad, ""), ServiceAt(good, "Address:")};
    CaptureDebugLog([&] { RunExternalIPDiscovery(vServices, 2000); });
    // One connection at each server shows that the good answer ended the search within the first
    // pass.
    EXPECT_EQ(bad.Accepted(), 1);
    EXPECT_EQ(good.Accepted(), 1);
    EXPECT_EQ(GetLocalAddressScore(CNetAddr("203.0.114.7", false)), LOCAL_SCORE_HTTP);
}

TEST(GetMyExternalIP, GivesUpAfterTwoPassesOverTheServices)
{
    CLoopbackServer first(AnswerWith("nothing\r\n"), 2);
    CLoopbackServer second(AnswerWith("nothing\r\n"), 2);
    CNetAddr ip;
    CaptureDebugLog([&] {
        EXPECT_FALSE(GetMyExternalIP(ip, {ServiceAt(first, ""), ServiceAt(second, "")}, 2000));
    });
    // Two passes over two services make four queries, two at each server.
    EXPECT_EQ(first.Accepted(), 2);
    EXPECT_EQ(second.Accepted(), 2);
}
