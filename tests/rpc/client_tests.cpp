/*
 * Checks the client side of JSON-RPC: typed words become typed parameters, parameters become a
 * one-line request body, and a server's reply becomes printed text and an exit code. The first
 * tests call the conversion and formatting functions directly. The later ones use a fixture whose
 * Run writes the port into the shared mapArgValues, calls CommandLineRPC and keeps the captured
 * output in strOut and strErr until the next Run. The peer is either a CTestServer or a
 * CFakeServer with one canned reply, and it must be listening before Run is called.
 */
#include "common/chainread.h"
#include "rpc/client.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "rpc/jsonread.h"
#include "util/args.h"

#include "common/commalocale.h"
#include "rpc/jsonprint.h"
#include "rpc/rpctestserver.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace rpctest;

namespace {

// A failed parse marks the test as failed but still returns, because gtest's ASSERT macros cannot
// be used in a function that returns a value.
CJsonValue Parse(const std::string& str)
{
    CJsonValue value;
    EXPECT_TRUE(ParseJsonValue(str, value)) << str;
    return value;
}

// Gives the message of the runtime_error, or an empty string when nothing is thrown, so comparing
// with an expected message also fails if a bad word is accepted. Exceptions of other types are not
// caught here.
std::string ConversionError(const std::string& strMethod, const std::vector<std::string>& vWords)
{
    try {
        ConvertParamsByCommand(strMethod, vWords);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(ClientTest, ConvertsByMethodAndPosition)
{
    // A word in a position without a type stays a string: the third word of sendtoaddress comes
    // out as "7" in quotes, the third of sendmany as the number 6. 4294967296 is 2^32, so an
    // integer must not be cut to 32 bits.
    struct Case
    {
        const char* pszMethod;
        std::vector<std::string> vWords;
        const char* pszParams;
    } cases[] = {
        {"setgenerate", {"true", "5"}, "[true,5]"},
        {"sendtoaddress", {"addr", "1"}, "[\"addr\",1.00000000]"},
        {"sendtoaddress", {"addr", "0.5", "7"}, "[\"addr\",0.50000000,\"7\"]"},
        {"sendmany", {"", "{\"a\":1}"}, "[\"\",{\"a\":1}]"},
        {"sendmany", {"", "{\"a\":1}", "6"}, "[\"\",{\"a\":1},6]"},
        {"getblockhash", {"4294967296"}, "[4294967296]"},
        {"getblockhash", {"-1"}, "[-1]"},
        {"createrawtransaction", {"[]", "{}"}, "[[],{}]"},
        {"getnetworkhashps", {"120"}, "[\"120\"]"},
        {"help", {"5"}, "[\"5\"]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WriteJson(ConvertParamsByCommand(c.pszMethod, c.vWords)), c.pszParams) << c.pszMethod;

    // A word that is valid JSON of the wrong type gets the type message; one that is no JSON at
    // all gets the parse message with the word in it.
    EXPECT_EQ(ConversionError("setgenerate", {"1"}), "value is type int, expected bool");
    EXPECT_EQ(ConversionError("sendtoaddress", {"addr", "abc"}), "Error parsing JSON:abc");
    EXPECT_EQ(ConversionError("sendtoaddress", {"addr", "\"1\""}), "value is type str, expected real");
    EXPECT_EQ(ConversionError("getblockhash", {"1.5"}), "value is type real, expected int");
    EXPECT_EQ(ConversionError("sendmany", {"", "[1]"}), "value is type array, expected obj");
}

// A typed word is one whole JSON value, white space around it allowed: "1,5" is refused, never
// taken as 1, and the decimal point holds in a comma locale.
TEST(ClientTest, TypedWordsConvertWholeAndWithoutTheLocale)
{
    CCommaLocale comma;
    // Without a comma locale in force the checks below would prove nothing about the decimal
    // point, so the test stops here.
    ASSERT_TRUE(comma.fSet);
    EXPECT_EQ(WriteJson(ConvertParamsByCommand("sendtoaddress", {"addr", "1.5"})), "[\"addr\",1.50000000]");
    EXPECT_EQ(WriteJson(ConvertParamsByCommand("settxfee", {" 0.5\n"})), "[0.50000000]");
    EXPECT_EQ(WriteJson(ConvertParamsByCommand("setgenerate", {"true ", "\t2"})), "[true,2]");
    struct Case
    {
        const char* pszMethod;
        std::vector<std::string> vWords;
        const char* pszWord;
    } cases[] = {
        {"sendtoaddress", {"addr", "1,5"}, "1,5"},
        {"sendtoaddress", {"addr", "1,5x"}, "1,5x"},
        {"sendtoaddress", {"addr", "1.5 KOLT"}, "1.5 KOLT"},
        {"move", {"", "x", "2 3"}, "2 3"},
        {"setgenerate", {"true1"}, "true1"},
        {"sendmany", {"", "{\"a\":1}}"}, "{\"a\":1}}"},
        {"getblockhash", {"7;"}, "7;"},
    };
    // The message must quote the whole word, not just the part where parsing stopped.
    for (const Case& c : cases)
        EXPECT_EQ(ConversionError(c.pszMethod, c.vWords), std::string("Error parsing JSON:") + c.pszWord);
}

TEST(ClientTest, RequestBodyIsOneLine)
{
    EXPECT_EQ(FormatRPCRequest("getblockhash", Parse("[1]").GetArray(), 1),
              "{\"method\":\"getblockhash\",\"params\":[1],\"id\":1}\n");
}

namespace {

// A server that answers the next connection with a fixed text (or nothing) and closes it.
class CFakeServer
{
public:
    // Listening starts before the thread does, so once the constructor returns nPort is valid and
    // a client can connect even if accept has not been reached yet.
    explicit CFakeServer(std::string strReplyIn) : strReply(std::move(strReplyIn))
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        // Port 0 lets the kernel pick a free port; getsockname below reads back which one, in
        // network byte order.
        addr.sin_port = 0;
        inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd, 1) != 0)
            throw std::runtime_error("cannot listen");
        socklen_t nLen = sizeof(addr);
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &nLen);
        nPort = ntohs(addr.sin_port);
        thread = std::thread([this] {
            int fdConn = accept(fd, nullptr, nullptr);
            // Reached when the destructor shuts the socket down before any client came.
            if (fdConn < 0) return;
            char buf[4096];
            std::string strRequest;
            // Searches all the text collected so far, since the blank line that ends the headers
            // may be split over two reads. The reply does not depend on what was asked.
            while (strRequest.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = recv(fdConn, buf, sizeof(buf), 0);
                if (n <= 0) break;
                strRequest.append(buf, static_cast<size_t>(n));
            }
            // MSG_NOSIGNAL turns a write to a client that has gone into an error return; otherwise
            // SIGPIPE could end the whole test process.
            send(fdConn, strReply.data(), strReply.size(), MSG_NOSIGNAL);
            close(fdConn);
        });
    }
    ~CFakeServer()
    {
        // The order matters: shutdown wakes a thread still blocked in accept, join waits for it,
        // and only then is the descriptor closed, so the thread cannot use a number that has been
        // given out again.
        shutdown(fd, SHUT_RDWR);
        thread.join();
        close(fd);
    }
    uint16_t nPort;

private:
    std::string strReply;
    int fd;
    // Started at the end of the constructor body, after strReply and fd, which it reads, have been
    // set.
    std::thread thread;
};

// The length is computed from the body, so a reply built here is never cut short or overlong.
std::string HttpReply(const std::string& strStatus, const std::string& strBody)
{
    return "HTTP/1.1 " + strStatus + "\r\nContent-Length: " + std::to_string(strBody.size()) + "\r\n\r\n" +
           strBody;
}

class CommandLineTest : public ::testing::Test
{
protected:
    // Output of the latest Run; each call overwrites both.
    std::string strOut, strErr;

    void SetUp() override
    {
        mapArgValues["-rpcuser"] = TEST_USER;
        mapArgValues["-rpcpassword"] = TEST_PASSWORD;
    }
    void TearDown() override
    {
        // mapArgValues outlives the test, so settings left in it would reach later tests. Erasing
        // a key that was not set does nothing.
        for (const char* psz : {"-rpcuser", "-rpcpassword", "-rpcport", "-rpcconnect"})
            mapArgValues.erase(psz);
    }

    int Run(uint16_t nPort, std::vector<std::string> vArgs)
    {
        mapArgValues["-rpcport"] = std::to_string(nPort);
        // Takes the place of argv[0], the program name.
        vArgs.insert(vArgs.begin(), "solvenard");
        // Holds pointers into the strings of vArgs, so it is filled after the insert above, and
        // vArgs must not change until the call is over.
        std::vector<char*> vArgv;
        for (std::string& str : vArgs)
            vArgv.push_back(&str[0]);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int nRet = CommandLineRPC(static_cast<int>(vArgv.size()), vArgv.data());
        strOut = testing::internal::GetCapturedStdout();
        strErr = testing::internal::GetCapturedStderr();
        return nRet;
    }
};

} // namespace

TEST_F(CommandLineTest, PrintsResultsAndErrorsWithTheirExitCodes)
{
    CTestServer server;
    struct Case
    {
        std::vector<std::string> vArgs;
        // The value CommandLineRPC returns: the server's error code without its sign (-5 gives 5,
        // -32601 gives 32601), or 87 for a failure found by the client itself, such as a missing
        // method or a word of the wrong type.
        int nExit;
        std::string strOut;
        std::string strErr;
    } cases[] = {
        {{"-datadir=/x", "help", "stop"}, 0, "stop\nStop Solvenar server.\n", ""},
        {{"getblockcount"}, 0, std::to_string(UNDER_CS_MAIN(ChainState().nBestHeight)) + "\n", ""},
        {{"nosuch"}, 32601, "", "error: {\"code\":-32601,\"message\":\"Method not found\"}\n"},
        {{"getblock", "00"}, 5, "", "error: {\"code\":-5,\"message\":\"Block not found\"}\n"},
        // An absolute path and a negative number after the method are parameters.
        {{"help", "/tmp"}, 0, "help: unknown command: /tmp\n", ""},
        {{"getblockhash", "-1"}, 1, "", "error: {\"code\":-1,\"message\":\"Block number out of range.\"}\n"},
        {{"-x"}, 87, "", "error: too few parameters\n"},
        {{"setgenerate", "1"}, 87, "", "error: value is type int, expected bool\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(server.Port(), c.vArgs), c.nExit) << c.vArgs.back();
        EXPECT_EQ(strOut, c.strOut);
        EXPECT_EQ(strErr, c.strErr);
    }
}

TEST_F(CommandLineTest, LocalFailures)
{
    CTestServer server;
    mapArgValues["-rpcpassword"] = "wrong";
    EXPECT_EQ(Run(server.Port(), {"getblockcount"}), 87);
    EXPECT_EQ(strErr, "error: incorrect rpcuser or rpcpassword (authorization failed)\n");

    // Without any credentials nothing is tried.
    mapArgValues.erase("-rpcuser");
    mapArgValues.erase("-rpcpassword");
    EXPECT_EQ(Run(server.Port(), {"getblockcount"}), 87);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the message and leaves the rest open.
    EXPECT_EQ(strErr.rfind("error: You must set rpcpassword=<password> in the configuration file:\n", 0), 0u)
        << strErr;

    // A password is needed again, or the run would end at the credentials check without trying to
    // connect.
    mapArgValues["-rpcpassword"] = "x";
    uint16_t nClosedPort;
    {
        // Borrows a free port; when the scope ends the listener is closed and connecting to that
        // port is refused.
        CFakeServer fake("");
        nClosedPort = fake.nPort;
    }
    EXPECT_EQ(Run(nClosedPort, {"getblockcount"}), 87);
    EXPECT_EQ(strErr, "error: couldn't connect to server\n");
}

TEST_F(CommandLineTest, RepliesOfOtherServers)
{
    // An error object in the body decides the outcome under status 500 and 404 alike, while a 403
    // with an empty body is reported by its status. A null result prints nothing and exits with 0.
    // In the last row the error is looked at although a result is present, and its code must be an
    // integer.
    struct Case
    {
        std::string strReply;
        int nExit;
        std::string strOut;
        std::string strErr;
    } cases[] = {
        {HttpReply("403 Forbidden", ""), 87, "", "error: server returned HTTP error 403\n"},
        {HttpReply("500 Internal Server Error",
                   "{\"result\":null,\"error\":{\"code\":-5,\"message\":\"m\"},\"id\":1}"),
         5, "", "error: {\"code\":-5,\"message\":\"m\"}\n"},
        {HttpReply("404 Not Found",
                   "{\"result\":null,\"error\":{\"code\":-32601,\"message\":\"x\"},\"id\":1}"),
         32601, "", "error: {\"code\":-32601,\"message\":\"x\"}\n"},
        {"", 87, "", "error: no response from server\n"},
        {HttpReply("200 OK", "not json"), 87, "", "error: couldn't parse reply from server\n"},
        {HttpReply("200 OK", "{}"), 87, "",
         "error: expected reply to have result, error and id properties\n"},
        {HttpReply("200 OK", "[1]"), 87, "", "error: value is type array, expected obj\n"},
        {HttpReply("200 OK", "{\"result\":null,\"error\":null,\"id\":1}"), 0, "", ""},
        {HttpReply("200 OK", "{\"result\":{\"a\":[1,2]},\"error\":null,\"id\":1}"), 0,
         "{\n    \"a\" : [\n        1,\n        2\n    ]\n}\n", ""},
        {HttpReply("200 OK", "{\"result\":1,\"error\":{\"code\":\"x\"},\"id\":1}"), 87, "",
         "error: value is type str, expected int\n"},
    };
    for (const Case& c : cases) {
        // Each fake answers a single connection, so every row needs its own.
        CFakeServer fake(c.strReply);
        EXPECT_EQ(Run(fake.nPort, {"getinfo"}), c.nExit) << c.strReply;
        EXPECT_EQ(strOut, c.strOut);
        EXPECT_EQ(strErr, c.strErr);
    }
}
