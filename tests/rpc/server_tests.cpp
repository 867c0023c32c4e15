/*
 * Runs the RPC server on real loopback sockets and checks what a client sees byte for byte:
 * replies, login, keep-alive, limits, deadlines and stopping. In most tests a helper serves on its
 * own thread while a raw client sends requests and reads replies. The later tests call the
 * server's thread function itself, which takes its settings from the global argument map and
 * reports start-up errors through UI signals. Accepting and closing happen on other threads, so
 * tests poll the connection count or wait on the socket before they judge. Global state that a
 * test changes has to be put back for the tests after it.
 */
#include "rpc/server.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "net/runningthreads.h"
#include "rpc/http.h"
#include "rpc/jsonread.h"
#include "util/args.h"
#include "util/shutdown.h"
#include "util/uisignals.h"

#include "common/logcapture.h"
#include "common/tempdir.h"
#include "rpc/jsonprint.h"
#include "rpc/rpctestserver.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace rpctest;

namespace {

// No chain is loaded: the height is -1.
const std::string strBlockCountReply = "{\"result\":-1,\"error\":null,\"id\":";

// Puts its arguments into the reply as they are. The message must already be escaped for JSON, and
// the id must be JSON text: 1, null, or a string with its quotes.
std::string ErrorReply(int nCode, const std::string& strMessage, const std::string& strId)
{
    return "{\"result\":null,\"error\":{\"code\":" + std::to_string(nCode) + ",\"message\":\"" + strMessage +
           "\"},\"id\":" + strId + "}\n";
}

} // namespace

TEST(ServerTest, ListensOnBothLoopbackAddressesOnly)
{
    // The options ask for port 0, so the system picks a free port, and both addresses must answer
    // on that same number.
    CTestServer server;
    for (const char* pszAddress : {"127.0.0.1", "::1"}) {
        CRawClient client(server.Port(), pszAddress);
        client.Send(Post("{\"method\":\"getblockcount\",\"id\":1}"));
        CRawReply reply = client.ReadReply();
        EXPECT_EQ(reply.StatusLine(), "HTTP/1.1 200 OK") << pszAddress;
        EXPECT_EQ(reply.strBody, strBlockCountReply + "1}\n");
    }
}

TEST(ServerTest, NoAuthorizationGetsTheLoginPageAndNoLogLine)
{
    CTestServer server;
    CRawClient client(server.Port());
    // The helper runs the lambda and returns what was logged meanwhile. The whole exchange, up to
    // the close, lies inside it so that no late line is missed.
    std::string strLog = CaptureDebugLog([&] {
        client.Send("POST / HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}");
        CRawReply reply = client.ReadReply();
        EXPECT_EQ(reply.StatusLine(), "HTTP/1.0 401 Authorization Required");
        EXPECT_TRUE(reply.HasHeader("WWW-Authenticate: Basic realm=\"jsonrpc\""));
        // The page byte for byte (its form is checked on its own in the HTTP tests).
        const std::string strPage = BuildHttpReply(401, "", false);
        // The last 296 characters of the built reply are its body, so the comparison leaves out
        // the headers.
        EXPECT_EQ(reply.strBody, strPage.substr(strPage.size() - 296));
        EXPECT_TRUE(client.ClosedByServer());
    });
    // A request without credentials is no password attempt and must not be logged as one.
    EXPECT_EQ(strLog.find("incorrect password"), std::string::npos);
}

TEST(ServerTest, WrongPasswordIsLoggedAndSlowedDown)
{
    CTestServer server;
    CRawClient client(server.Port());
    std::string strLog = CaptureDebugLog([&] {
        // The clock starts before the request is sent, so the time measured includes the whole
        // pause. There is only a lower limit, which a slow machine cannot break.
        auto tStart = std::chrono::steady_clock::now();
        // The announced body never comes: the login is refused before it would be read.
        client.Send("POST / HTTP/1.1\r\nAuthorization: Basic " + BytesToBase64("tester:wrong") +
                    "\r\nContent-Length: 1000\r\n\r\n");
        CRawReply reply = client.ReadReply();
        EXPECT_GE(std::chrono::steady_clock::now() - tStart, std::chrono::milliseconds(250));
        EXPECT_EQ(reply.StatusLine(), "HTTP/1.0 401 Authorization Required");
        EXPECT_TRUE(client.ClosedByServer());
    });
    // One attempt gives one line, with the client's address and without its port.
    EXPECT_EQ(CountOccurrences(strLog, "ThreadRPCServer incorrect password attempt from 127.0.0.1\n"), 1u);
}

// Three ways to end a request: HTTP/1.1 keeps the connection by default, a "Connection: close"
// header ends it, and HTTP/1.0 ends it without being asked.
TEST(ServerTest, KeepAliveFollowsTheClient)
{
    CTestServer server;
    {
        CRawClient client(server.Port());
        // Both requests use the same socket, so the second reply proves that the connection was
        // really kept and not just promised in the header.
        for (int i = 0; i < 2; i++) {
            client.Send(Post("{\"method\":\"getblockcount\",\"id\":" + std::to_string(i) + "}"));
            CRawReply reply = client.ReadReply();
            EXPECT_TRUE(reply.HasHeader("Connection: keep-alive"));
            EXPECT_EQ(reply.strBody, strBlockCountReply + std::to_string(i) + "}\n");
        }
    }
    {
        CRawClient client(server.Port());
        client.Send(Post("{\"method\":\"getblockcount\",\"id\":1}", "Connection: close\r\n"));
        EXPECT_TRUE(client.ReadReply().HasHeader("Connection: close"));
        EXPECT_TRUE(client.ClosedByServer());
    }
    {
        CRawClient client(server.Port());
        client.Send(Post("{\"method\":\"getblockcount\",\"id\":1}", "", "HTTP/1.0"));
        EXPECT_TRUE(client.ReadReply().HasHeader("Connection: close"));
        EXPECT_TRUE(client.ClosedByServer());
    }
}

// The code decides the status: -32601 gives 404, -32600 gives 400, and the others here give 500.
// The id is returned as it was sent, quotes included, or as null when no request object could be
// read. A wrong number of parameters gives the help text as error -1.
TEST(ServerTest, ErrorRepliesCarryTheirStatusAndCloseTheConnection)
{
    struct Case
    {
        std::string strBody;
        const char* pszStatusLine;
        std::string strReply;
    } cases[] = {
        {"{\"method\":\"nosuch\",\"id\":1}", "HTTP/1.1 404 Not Found",
         ErrorReply(-32601, "Method not found", "1")},
        {"{\"method\":\"getblockcount\",\"params\":{},\"id\":\"a\"}", "HTTP/1.1 400 Bad Request",
         ErrorReply(-32600, "Params must be an array", "\"a\"")},
        {"5", "HTTP/1.1 500 Internal Server Error",
         ErrorReply(-32700, "Top-level object parse error", "null")},
        {"{\"method\":", "HTTP/1.1 500 Internal Server Error", ErrorReply(-32700, "Parse error", "null")},
        {"", "HTTP/1.1 500 Internal Server Error", ErrorReply(-32700, "Parse error", "null")},
        {"{\"method\":\"getblockcount\",\"params\":[1],\"id\":2}", "HTTP/1.1 500 Internal Server Error",
         ErrorReply(-1, "getblockcount\\nReturns the number of blocks in the longest block chain.", "2")},
    };
    CTestServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strBody);
        // A new connection for each case, since the server closes it after an error.
        CRawClient client(server.Port());
        // The client asks for keep-alive so that the close is clearly the server's decision.
        client.Send(Post(c.strBody, "Connection: keep-alive\r\n"));
        CRawReply reply = client.ReadReply();
        EXPECT_EQ(reply.StatusLine(), c.pszStatusLine);
        EXPECT_TRUE(reply.HasHeader("Connection: close"));
        EXPECT_EQ(reply.strBody, c.strReply);
        EXPECT_TRUE(client.ClosedByServer());
    }
}

// A batch gets status 200 even when some of its calls fail, since the errors are inside its array.
// Of repeated members the first one counts: id 1 and getblockcount win over id 2 and nosuch. Text
// after the first complete value is ignored.
TEST(ServerTest, BatchesDuplicatesAndTrailingData)
{
    struct Case
    {
        std::string strBody;
        std::string strReply;
    } cases[] = {
        {"[]", "[]\n"},
        {"[{\"method\":\"getblockcount\",\"id\":1},5,{\"method\":\"nosuch\",\"id\":2}]",
         "[" + strBlockCountReply +
             "1},{\"result\":null,\"error\":{\"code\":-32600,\"message\":\"Invalid Request "
             "object\"},\"id\":null},"
             "{\"result\":null,\"error\":{\"code\":-32601,\"message\":\"Method not found\"},\"id\":2}]\n"},
        {"{\"method\":\"getblockcount\",\"id\":1,\"id\":2,\"method\":\"nosuch\"}",
         strBlockCountReply + "1}\n"},
        {"  {\"method\":\"getblockcount\",\"id\":3}  garbage ][", strBlockCountReply + "3}\n"},
    };
    CTestServer server;
    // One connection serves all cases, so each body must be consumed to its end, garbage included,
    // or the next request would be misread.
    CRawClient client(server.Port());
    for (const Case& c : cases) {
        client.Send(Post(c.strBody));
        CRawReply reply = client.ReadReply();
        EXPECT_EQ(reply.StatusLine(), "HTTP/1.1 200 OK") << c.strBody;
        EXPECT_EQ(reply.strBody, c.strReply) << c.strBody;
        EXPECT_TRUE(reply.HasHeader("Connection: keep-alive"));
    }
}

// Covers two clients that would block a naive stop: one that has sent nothing and one that stopped
// in the middle of a header.
TEST(ServerTest, StopClosesIdleConnectionsAndNeverWaitsOnAClient)
{
    CTestServer server;
    CRawClient clientIdle(server.Port());
    CRawClient clientHalfway(server.Port());
    clientHalfway.Send("POST / HTTP/1.1\r\nAuthor");
    // A connect returns once the system has queued the connection, which may be before the server
    // has accepted it. The loop gives the server up to five seconds, 500 times 10 ms.
    for (int i = 0; i < 500 && server.ConnectionCount() < 2; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server.ConnectionCount(), 2u);
    // A connection can be counted before its thread is, so the thread count gets a wait of its
    // own.
    for (int i = 0; i < 500 && vnRunningThreads[THREAD_RPCHANDLER] < 2; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(vnRunningThreads[THREAD_RPCHANDLER], 2);
    EXPECT_EQ(vnRunningThreads[THREAD_RPCLISTENER], 0) << "waiting for clients is not running";
    server.StopAndWait();
    EXPECT_EQ(server.ConnectionCount(), 0u);
    EXPECT_EQ(vnRunningThreads[THREAD_RPCHANDLER], 0);
    EXPECT_EQ(vnRunningThreads[THREAD_RPCLISTENER], 0);
    EXPECT_TRUE(clientIdle.ClosedByServer());
    EXPECT_TRUE(clientHalfway.ClosedByServer());
}

// A connection thread that outlives the stop timeout (here: one writing a reply its client does
// not take) no longer holds the stop: Run gives up on it and says so, and the server, which the
// thread still uses, stays until the thread has ended; the reply then arrives whole.
TEST(ServerTest, RunWaitsForTheConnectionsNoLongerThanTheStopTimeout)
{
    // Uses the server directly and not the helper, because the test needs the result of Run and
    // has to stop the server without waiting for the thread.
    CRPCServerOptions options = TestServerOptions();
    options.stopTimeout = std::chrono::milliseconds(200);
    CRPCServer server;
    std::string strError;
    ASSERT_TRUE(server.Start(options, strError)) << strError;
    // Has three states: -1 while Run has not returned, 0 when it gave up on a connection, 1 when
    // all of them ended.
    std::atomic<int> nRunResult{-1};
    std::thread thread([&] { nRunResult = server.Run() ? 1 : 0; });

    // A batch whose reply is far more than the sockets buffer.
    std::string strBatch = "[";
    // Help texts are long and the requests short, so 4000 calls make a reply that blocks its
    // writer while the client does not read.
    const int nCalls = 4000;
    for (int i = 0; i < nCalls; i++)
        strBatch += std::string(i ? "," : "") + "{\"method\":\"help\",\"id\":" + std::to_string(i) + "}";
    strBatch += "]";
    CRawClient client(server.GetPort());
    client.Send(Post(strBatch));
    // Its first bytes are in: the call has run and its thread writes the reply.
    ASSERT_TRUE(client.Readable(60000));
    // The client has read nothing yet, so the connection thread is still stuck in its write when
    // the stop comes.
    server.Stop();
    for (int i = 0; i < 3000 && nRunResult < 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(nRunResult, 0);
    // The connection still counts after Run has returned, which is how an owner knows that the
    // server object is still in use.
    EXPECT_EQ(server.ConnectionCount(), 1u);

    // Reading makes room in the sockets, so the blocked thread can write the rest and end.
    const CRawReply reply = client.ReadReply();
    EXPECT_TRUE(reply.fComplete);
    // The last call has id 3999; finding it shows that the end of the batch arrived too.
    EXPECT_NE(reply.strBody.find("\"id\":" + std::to_string(nCalls - 1) + "}"), std::string::npos);
    EXPECT_TRUE(client.ClosedByServer());
    thread.join();
    // The server is destroyed at the end of this scope, so the test waits until the last
    // connection thread has left it.
    for (int i = 0; i < 3000 && server.ConnectionCount() != 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server.ConnectionCount(), 0u);
}

TEST(ServerTest, TheShutdownFlagStopsTheServer)
{
    CTestServer server;
    CRawClient client(server.Port());
    // Waits for the accept, so that the flag is tested on a connection the server already holds.
    for (int i = 0; i < 500 && server.ConnectionCount() < 1; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Nothing calls Stop here: the server has to notice the flag by itself and close its client.
    fShuttingDown = true;
    EXPECT_TRUE(client.ClosedByServer());
    server.StopAndWait();
    // The flag is global and would stop the servers of later tests. It is reset only after the
    // server thread has ended, so that the server cannot miss it.
    fShuttingDown = false;
}

TEST(ServerTest, ConnectionsBeyondTheBoundAreClosed)
{
    CRPCServerOptions options = TestServerOptions();
    options.nMaxConnections = 2;
    CTestServer server(options);
    // Both have logged in: neither makes room for a third.
    CRawClient client1(server.Port()), client2(server.Port());
    // Reading each reply makes sure that both are accepted and logged in before the third
    // connects.
    for (CRawClient* pclient : {&client1, &client2}) {
        pclient->Send(Post("{\"method\":\"getblockcount\",\"id\":1}"));
        EXPECT_EQ(pclient->ReadReply().strBody, strBlockCountReply + "1}\n");
    }
    CRawClient client3(server.Port());
    // The connect itself succeeds, because the system completes it; the refusal shows as a close
    // with no data.
    EXPECT_TRUE(client3.ClosedByServer());
    // The first two are still served.
    client1.Send(Post("{\"method\":\"getblockcount\",\"id\":1}"));
    EXPECT_EQ(client1.ReadReply().strBody, strBlockCountReply + "1}\n");
}

// Connections that never log in cannot lock callers out: at the bound the oldest of them is closed
// and the caller is served.
TEST(ServerTest, SilentConnectionsAtTheBoundMakeRoomForACaller)
{
    CRPCServerOptions options = TestServerOptions();
    options.nMaxConnections = 4;
    CTestServer server(options);
    // Held by pointer because a client can be neither copied nor moved.
    std::vector<std::unique_ptr<CRawClient>> vSilent;
    for (size_t i = 0; i < options.nMaxConnections; i++) {
        vSilent.push_back(std::make_unique<CRawClient>(server.Port()));
        // One at a time, so that the first is the oldest.
        for (int j = 0; j < 1000 && server.ConnectionCount() < i + 1; j++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The bound must be reached exactly, or the caller would find a free place and nothing would
    // have to be closed.
    ASSERT_EQ(server.ConnectionCount(), options.nMaxConnections);
    vSilent[1]->Send("POST / HTTP/1.1\r\nAuthor"); // halfway through a head is not logged in either

    CRawClient caller(server.Port());
    caller.Send(Post("{\"method\":\"getblockcount\",\"id\":7}"));
    EXPECT_EQ(caller.ReadReply().strBody, strBlockCountReply + "7}\n");
    // The first client made room. The second has not logged in either but is younger, so it stays.
    EXPECT_TRUE(vSilent[0]->ClosedByServer());
    // A close makes a socket readable as well, so nothing readable means that this connection is
    // still open.
    EXPECT_FALSE(vSilent[1]->Readable(0));
}

// A client that stays silent is closed: a fresh connection after the request deadline, one that
// stops halfway through a head too, a kept-alive one after the longer idle deadline.
TEST(ServerTest, SilentClientsAreClosedAfterTheirDeadlines)
{
    CRPCServerOptions options = TestServerOptions();
    // The two deadlines are far apart, so a close within the ten seconds the client waits can only
    // come from the short one. The second half of the test swaps them.
    options.requestTimeout = std::chrono::milliseconds(300);
    options.idleTimeout = std::chrono::milliseconds(60000);
    {
        CTestServer server(options);
        // After its first reply this connection falls under the idle deadline, no longer under the
        // request deadline.
        CRawClient clientKept(server.Port());
        clientKept.Send(Post("{\"method\":\"getblockcount\",\"id\":1}"));
        EXPECT_EQ(clientKept.ReadReply().strBody, strBlockCountReply + "1}\n");
        // Opened after the kept-alive connection went idle, closed first.
        CRawClient clientSilent(server.Port());
        CRawClient clientHalfway(server.Port());
        clientHalfway.Send("POST / HTTP/1.1\r\nAuthorization: Basic ");
        EXPECT_TRUE(clientSilent.ClosedByServer());
        EXPECT_TRUE(clientHalfway.ClosedByServer());
        EXPECT_FALSE(clientKept.Readable(0)) << "the idle deadline is the longer one";
        // A further request shows that the kept connection still works and was not just left open.
        clientKept.Send(Post("{\"method\":\"getblockcount\",\"id\":2}"));
        EXPECT_EQ(clientKept.ReadReply().strBody, strBlockCountReply + "2}\n");
    }
    // Now the request deadline is the long one, so the close below proves that the idle deadline
    // works by itself.
    options.requestTimeout = std::chrono::milliseconds(60000);
    options.idleTimeout = std::chrono::milliseconds(300);
    {
        CTestServer server(options);
        CRawClient clientKept(server.Port());
        clientKept.Send(Post("{\"method\":\"getblockcount\",\"id\":1}"));
        EXPECT_EQ(clientKept.ReadReply().strBody, strBlockCountReply + "1}\n");
        EXPECT_TRUE(clientKept.ClosedByServer());
    }
    // Both deadlines are the figures the README names unless a caller chooses others.
    EXPECT_EQ(CRPCServerOptions().requestTimeout, std::chrono::milliseconds(30000));
    EXPECT_EQ(CRPCServerOptions().idleTimeout, std::chrono::milliseconds(60000));
}

// A client that sends its request a byte at a time, each byte well within the silence allowed,
// still has to finish the head and the body within the request deadline from its first byte:
// otherwise a few such clients would hold every thread for as long as they like.
TEST(ServerTest, ARequestDrippedByteByByteEndsAtItsDeadline)
{
    CRPCServerOptions options = TestServerOptions();
    // Long enough for many bytes 100 ms apart, so a deadline that started again with each byte
    // would not end these requests.
    options.requestTimeout = std::chrono::milliseconds(2000);
    CTestServer server(options);
    // One drips a header line (well within the line bound), the other sends its head whole and
    // drips a long body.
    CRawClient clientHead(server.Port()), clientBody(server.Port());
    clientHead.Send("POST / HTTP/1.1\r\nX-Filler: ");
    const std::string strLongPost = Post(std::string(100000, ' '));
    // Adding 4 takes in the line breaks that end the head. The body of 100000 bytes is announced
    // but not sent, and the at most 400 bytes dripped below cannot complete it.
    clientBody.Send(strLongPost.substr(0, strLongPost.find("\r\n\r\n") + 4));
    bool fHeadClosed = false, fBodyClosed = false;
    // Far more bytes, about 100 ms apart, than the deadline lets through.
    for (int i = 0; i < 400 && !(fHeadClosed && fBodyClosed); i++) {
        // Sending stops once a client is seen closed. The two waits of up to 50 ms each set the
        // pace, so 400 rounds take up to about 40 seconds against a deadline of two.
        if (!fHeadClosed) clientHead.Send("a");
        if (!fBodyClosed) clientBody.Send(" ");
        if (!fHeadClosed && clientHead.Readable(50)) fHeadClosed = clientHead.ClosedByServer();
        if (!fBodyClosed && clientBody.Readable(50)) fBodyClosed = clientBody.ClosedByServer();
    }
    EXPECT_TRUE(fHeadClosed);
    EXPECT_TRUE(fBodyClosed);
    // A request sent whole is served as ever.
    CRawClient caller(server.Port());
    caller.Send(Post("{\"method\":\"getblockcount\",\"id\":1}"));
    EXPECT_EQ(caller.ReadReply().strBody, strBlockCountReply + "1}\n");
}

// A request whose body the client cuts short (it announces more than it sends and closes its
// side) runs nothing and gets no reply.
TEST(ServerTest, ABodyCutShortRunsNothing)
{
    CTestServer server;
    CRawClient client(server.Port());
    std::string strLog = CaptureDebugLog([&] {
        const std::string strBody = "{\"method\":\"getblockcount\",\"id\":1}";
        // The length is computed with 20 spaces that are then cut off. What arrives is a complete
        // JSON request, so only the announced length tells the server that something is missing.
        std::string strRequest = Post(strBody + std::string(20, ' '));
        client.Send(strRequest.substr(0, strRequest.size() - 20));
        // Closes the sending side alone, so the client could still receive a reply if the server
        // wrote one.
        client.ShutdownWrite();
        CRawReply reply = client.ReadReply();
        // An empty head means that the connection ended before a full head came in.
        EXPECT_EQ(reply.strHead, "");
        EXPECT_FALSE(reply.fComplete);
        // Waits inside the capture until the connection has ended, so that a call run late would
        // still be in the log.
        for (int i = 0; i < 1000 && server.ConnectionCount() > 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(server.ConnectionCount(), 0u);
    });
    EXPECT_EQ(strLog.find("method=getblockcount"), std::string::npos) << strLog;
}

// A head past the bounds (a line too long, too many lines) is refused with 400 and
// "Connection: close", and that reply reaches the client although the rest of its head is unread.
TEST(ServerTest, AHeadPastTheBoundsGetsARefusalThatArrives)
{
    std::string strMany = "POST / HTTP/1.1\r\n";
    // The loop includes the limit itself and so writes one header line more than is allowed.
    for (size_t i = 0; i <= MAX_HTTP_HEADER_LINES; i++)
        strMany += "X-" + std::to_string(i) + ": 1\r\n";
    // The cases are a header line of four times the line limit, a request line that is too long,
    // and too many lines followed by more data.
    const std::string cases[] = {
        "POST / HTTP/1.1\r\nX-Long: " + std::string(4 * MAX_HTTP_LINE_SIZE, 'a') + "\r\n\r\n",
        "POST /" + std::string(MAX_HTTP_LINE_SIZE, 'p') + " HTTP/1.1\r\n\r\n",
        strMany + std::string(20000, 'z') + "\r\n\r\n",
    };
    CTestServer server;
    for (const std::string& strRequest : cases) {
        CRawClient client(server.Port());
        // All of it is sent before anything is read, so the server refuses while input is still
        // waiting. Closing a TCP socket with unread input can send a reset that destroys a reply
        // on its way.
        client.Send(strRequest);
        CRawReply reply = client.ReadReply();
        EXPECT_EQ(reply.StatusLine(), "HTTP/1.1 400 Bad Request") << strRequest.substr(0, 40);
        EXPECT_TRUE(reply.HasHeader("Connection: close"));
        // The reply has its full announced length, so the close did not cut it off.
        EXPECT_TRUE(reply.fComplete);
        EXPECT_TRUE(client.ClosedByServer());
    }
}

// Checks the server against an HTTP client that was not written for it. It needs python3 on the
// path.
TEST(ServerTest, PythonHttpClientWithBasicAuth)
{
    CTestServer server;
    CTempDirectory dir;
    const std::string strScript = dir / "call.py";
    // The script spells out the test credentials, so it has to change along with the constants.
    // Python's client reconnects silently when a connection was closed, which is why the script
    // prints the Connection header.
    WriteWholeFile(
        strScript,
        "import base64, http.client, json, sys\n"
        "conn = http.client.HTTPConnection('127.0.0.1', int(sys.argv[1]), timeout=10)\n"
        "auth = base64.b64encode(b'tester:pw123456').decode()\n"
        "for i in range(2):\n"
        "    conn.request('POST', '/', json.dumps({'method': 'help', 'params': ['stop'], 'id': i}),\n"
        "                 {'Authorization': 'Basic ' + auth, 'Content-Type': 'application/json'})\n"
        "    r = conn.getresponse()\n"
        "    body = json.loads(r.read())\n"
        "    print(r.status, r.getheader('Connection'), body['result'].split('\\n')[0], body['id'])\n");
    FILE* pipe = popen(("python3 " + strScript + " " + std::to_string(server.Port())).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string strOut;
    char buf[256];
    // Reads to the end of the output before pclose, which waits for the script to exit.
    while (fgets(buf, sizeof(buf), pipe))
        strOut += buf;
    // An exception in the script gives a non-zero exit status, so this catches a failed request
    // even before the output is compared.
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(strOut, "200 keep-alive stop 0\n200 keep-alive stop 1\n");
}

namespace {

// Runs ThreadRPCServer with the settings until it returns or the time runs out; the messages it
// shows are collected.
class ThreadRPCServerTest : public ::testing::Test
{
protected:
    // Filled by the signal handler below, in the order shown. A test that starts the server more
    // than once clears it or counts on.
    std::vector<std::string> vMessages;
    // How often the server asked the program to quit; a failed start is expected to ask once.
    int nQuitRequests = 0;

    void SetUp() override
    {
        // Passes the message on to the console function as well, so that a test can see whether
        // that way of showing it leaves traces in the captured log.
        connMessage = coreUISignals.ShowMessageBox.connect(
            [this](const std::string& strMessage, const std::string&, int nStyle) {
                vMessages.push_back(strMessage);
                ConsoleMessageBox(strMessage, "Error", nStyle);
            });
        connQuit = coreUISignals.RequestQuit.connect([this] { nQuitRequests++; });
    }

    void TearDown() override
    {
        // The argument map is global, so settings left in it would reach later tests. A test that
        // sets any other option has to erase it itself.
        for (const char* psz : {"-rpcuser", "-rpcpassword", "-rpcport", "-server", "-rpcssl"})
            mapArgValues.erase(psz);
    }

    // The debug log (and standard error) written while the server ran.
    std::string RunServer()
    {
        // Runs on the calling thread and returns when the server does, so it suits starts that
        // fail. A server that starts well needs a thread of its own.
        return CaptureDebugLog([] { ThreadRPCServer(); });
    }

private:
    // These disconnect when destroyed. They are declared after the members that the handlers write
    // to, so they go first and no handler can reach a destroyed vector.
    boost::signals2::scoped_connection connMessage;
    boost::signals2::scoped_connection connQuit;
};

} // namespace

TEST_F(ThreadRPCServerTest, AnEmptyPasswordSuggestsOneAndOpensNoPort)
{
    // The message names the option in use, so the expected text below depends on this setting.
    mapArgValues["-server"] = "1";
    std::string strLog = RunServer();
    ASSERT_EQ(vMessages.size(), 1u);
    EXPECT_EQ(nQuitRequests, 1);
    const std::string& strMessage = vMessages[0];
    // A search backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(
        strMessage.rfind(
            "To use the \"-server\" option, you must set a rpcpassword in the configuration file:\n ", 0),
        0u)
        << strMessage;
    size_t nPos = strMessage.find("rpcpassword=");
    ASSERT_NE(nPos, std::string::npos);
    // "rpcpassword=" has 12 characters; the password is what lies between it and the end of the
    // line.
    std::string strPassword = strMessage.substr(nPos + 12, strMessage.find('\n', nPos) - nPos - 12);
    EXPECT_GE(strPassword.size(), 40u);
    // Shown, never logged.
    EXPECT_EQ(strLog.find(strPassword), std::string::npos);
    // The name is searched for too, so that no other form of the suggestion gets into the log.
    EXPECT_EQ(strLog.find("rpcpassword="), std::string::npos);

    RunServer();
    ASSERT_EQ(vMessages.size(), 2u);
    // The old password must be absent from the second message; a fixed suggestion would be the
    // same on every node.
    EXPECT_EQ(vMessages[1].find(strPassword), std::string::npos) << "a new password every start";
}

TEST_F(ThreadRPCServerTest, PortOutsideTheRangeIsAStartUpError)
{
    mapArgValues["-rpcpassword"] = "pw";
    // The values lie just outside the range at both ends, and some would pass if cut down: 65536
    // becomes 0 in 16 bits, -1 becomes 65535, and 4294967296 becomes 0 in 32 bits.
    for (const char* pszPort : {"0", "65536", "-1", "4294967296"}) {
        vMessages.clear();
        mapArgValues["-rpcport"] = pszPort;
        RunServer();
        ASSERT_EQ(vMessages.size(), 1u) << pszPort;
        EXPECT_NE(vMessages[0].find("-rpcport"), std::string::npos) << vMessages[0];
    }
    // The messages are cleared for each port but this count is not, so four failed starts add up
    // to four.
    EXPECT_EQ(nQuitRequests, 4);
}

TEST_F(ThreadRPCServerTest, ABindFailureNamesThePortAndAsksForShutdown)
{
    // Holds its port for the whole test, so the server started below cannot bind it.
    CTestServer serverHolding;
    mapArgValues["-rpcpassword"] = "pw";
    mapArgValues["-rpcport"] = std::to_string(serverHolding.Port());
    RunServer();
    ASSERT_EQ(vMessages.size(), 1u);
    // Only the start is compared, because the reason after the colon comes from the system.
    EXPECT_EQ(vMessages[0].rfind("An error occured while setting up the RPC port " +
                                     std::to_string(serverHolding.Port()) + " for listening: ",
                                 0),
              0u)
        << vMessages[0];
    EXPECT_EQ(nQuitRequests, 1);
}

TEST_F(ThreadRPCServerTest, TlsWithoutACertificateStopsStartUp)
{
    CTempDirectory dir;
    mapArgValues["-rpcpassword"] = "pw";
    mapArgValues["-rpcport"] = "1"; // never bound: the missing file ends start-up first
    mapArgValues["-rpcssl"] = "1";
    // The directory is new and empty, so the path is valid but there is no such file.
    mapArgValues["-rpcsslcertificatechainfile"] = dir / "server.cert";
    std::string strLog = RunServer();
    // TearDown does not know this option.
    mapArgValues.erase("-rpcsslcertificatechainfile");
    EXPECT_NE(
        strLog.find("ThreadRPCServer ERROR: missing server certificate file " + (dir / "server.cert") + "\n"),
        std::string::npos);
    ASSERT_EQ(vMessages.size(), 1u);
    EXPECT_EQ(nQuitRequests, 1);
}

namespace {

// A port that was free a moment ago: the system picks it for a socket bound to port 0, which is
// then closed.
uint16_t RecentlyFreePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    // The port in the zeroed address is 0, which asks the system to choose one.
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    socklen_t nLen = sizeof(addr);
    // Reads back the port chosen; nLen must hold the size of the buffer before the call.
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &nLen);
    // From here on another program could take the port, so the number is likely to be free but not
    // reserved.
    close(fd);
    return ntohs(addr.sin_port);
}

} // namespace

TEST_F(ThreadRPCServerTest, ServesFromTheSettingsUntilStopped)
{
    const uint16_t nPort = RecentlyFreePort();
    mapArgValues["-rpcuser"] = TEST_USER;
    mapArgValues["-rpcpassword"] = TEST_PASSWORD;
    mapArgValues["-rpcport"] = std::to_string(nPort);
    std::string strLog = CaptureDebugLog([&] {
        // Serving blocks, so the function gets a thread of its own while the test acts as client.
        std::thread thread(ThreadRPCServer);
        std::unique_ptr<CRawClient> pclient;
        // The client's constructor throws while nothing listens yet, so the test retries for about
        // five seconds.
        for (int i = 0; i < 500 && !pclient; i++) {
            try {
                pclient = std::make_unique<CRawClient>(nPort);
            } catch (const std::runtime_error&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        ASSERT_TRUE(pclient);
        pclient->Send(Post("{\"method\":\"getblockcount\",\"id\":1}"));
        EXPECT_EQ(pclient->ReadReply().strBody, strBlockCountReply + "1}\n");
        // Stops the server through the free function, since this test has no server object to
        // call. The join after it makes sure that the last log line falls inside the capture.
        StopRPCServer();
        thread.join();
        EXPECT_TRUE(pclient->ClosedByServer());
    });
    EXPECT_TRUE(vMessages.empty());
    EXPECT_NE(strLog.find("ThreadRPCServer started\n"), std::string::npos);
    EXPECT_NE(strLog.find("ThreadRPCServer exited\n"), std::string::npos);
    // Both counts must be back at 0, which shows that the listener and the connection threads have
    // signed off.
    EXPECT_EQ(vnRunningThreads[THREAD_RPCLISTENER], 0);
    EXPECT_EQ(vnRunningThreads[THREAD_RPCHANDLER], 0);
}

TEST(ServerTest, WithoutIPv6LoopbackItServesOn127001)
{
    // Hold [::1] at a port, so that only 127.0.0.1 can take it. Another program may hold that port
    // on 127.0.0.1: then try another one.
    for (int nAttempt = 0; nAttempt < 20; nAttempt++) {
        int fd = socket(AF_INET6, SOCK_STREAM, 0);
        int nOne = 1;
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &nOne, sizeof(nOne));
        sockaddr_in6 addr{};
        addr.sin6_family = AF_INET6;
        addr.sin6_addr = in6addr_loopback;
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd, 1) != 0) {
            close(fd);
            GTEST_SKIP() << "no IPv6 loopback here: the fallback is what every start takes";
        }
        socklen_t nLen = sizeof(addr);
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &nLen);
        CRPCServerOptions options = TestServerOptions();
        // The server gets the very port that is held on ::1, so its IPv6 bind must fail.
        options.nPort = ntohs(addr.sin6_port);
        std::string strLog;
        std::unique_ptr<CTestServer> pserver;
        bool fPortTaken = false;
        // The failed bind is logged while the server starts, so the construction has to happen
        // inside the capture.
        strLog = CaptureDebugLog([&] {
            try {
                pserver = std::make_unique<CTestServer>(options);
            } catch (const std::runtime_error&) {
                fPortTaken = true;
            }
        });
        if (fPortTaken) {
            close(fd);
            continue;
        }
        // The fallback must leave a trace that names the address and port it had to do without.
        EXPECT_NE(strLog.find("ThreadRPCServer: cannot listen on [::1]:" + std::to_string(options.nPort)),
                  std::string::npos)
            << strLog;
        CRawClient client(pserver->Port());
        client.Send(Post("{\"method\":\"getblockcount\",\"id\":1}"));
        EXPECT_EQ(client.ReadReply().strBody, strBlockCountReply + "1}\n");
        // The IPv6 socket is held until the reply has been read, so the request was served while
        // ::1 was taken.
        close(fd);
        return;
    }
    FAIL() << "127.0.0.1 was taken at every port tried";
}
