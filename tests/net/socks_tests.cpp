/*
 * Runs the SOCKS4 and SOCKS5 client code against a fake proxy on loopback that follows a script of
 * reads and writes given in hex. Most checks compare two things: the exact bytes the proxy
 * received and the exact log text. The tables of replies go through ConnectSocket with the proxy
 * set for the destination's network, while other tests open a plain connection and call the
 * negotiation directly, or connect by name. The proxy settings and the timeout are shared by the
 * whole process, so TearDown puts them back after each test.
 */
#include "net/connect.h"
#include "net/lookup.h"
#include "net/netstate.h"
#include "net/proxy.h"
#include "net/socks.h"
#include "util/strencodings.h"

#include "common/logcapture.h"
#include "net/fakeproxy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Step = CFakeProxy::Step;

// The destination handed to the proxies: a loopback address, whose network (none: it is not
// routable) gets the proxy under test, so that nothing ever leaves this machine.
const CService DESTINATION = LoopbackService(8333); // 127.0.0.1:8333, port 0x208d

std::string Hex(const std::string& str)
{
    return HexOf(str.begin(), str.end());
}

class SocksTest : public testing::Test
{
protected:
    void SetUp() override { NetState().nConnectTimeoutMillis = 400; }
    void TearDown() override
    {
        SetNetworkProxy(NET_NONE, CService(), 0);
        SetHostnameProxy(CService(), 0);
        NetState().nConnectTimeoutMillis = DEFAULT_CONNECT_TIMEOUT_MILLIS;
    }

    // Connects to DESTINATION through the fake proxy of the given version; returns the log.
    std::string ConnectThrough(CFakeProxy& proxy, int nVersion, bool fExpected)
    {
        EXPECT_TRUE(SetNetworkProxy(NET_NONE, proxy.Address(), nVersion));
        return CaptureDebugLog([&] {
            // A value that is neither valid nor INVALID_SOCKET, so the check after a failure shows
            // that ConnectSocket itself wrote the result.
            SOCKET hSocket = 12345;
            bool fResult = ConnectSocket(DESTINATION, hSocket, 2000);
            EXPECT_EQ(fResult, fExpected);
            if (fResult) {
                EXPECT_NE(hSocket, INVALID_SOCKET);
                CloseSocket(hSocket);
            } else {
                EXPECT_EQ(hSocket, INVALID_SOCKET);
            }
        });
    }
};

// Version 4 and the connect command, then the port and address in network order and a user name
// ended by a zero byte: 2 + 2 + 4 + 5 = 13 bytes, the number the scripts read.
const std::string SOCKS4_REQUEST = "0401" "208d" "7f000001" "7573657200"; // port, address, "user"
// Version 5, one method offered, and that method is 0, no authentication.
const std::string SOCKS5_GREETING = "050100";
// Version 5, connect, a zero byte and address type 3, a name. Even a numeric address is sent as
// text: length 09, nine characters and two bytes of port, 16 bytes in all.
const std::string SOCKS5_REQUEST = "0501000309" + Hex("127.0.0.1") + "208d";

} // namespace

TEST_F(SocksTest, Socks4Replies)
{
    struct Case
    {
        std::vector<Step> vReply;
        bool fResult;
        std::string strLog;
    };
    // The second byte is the result. 5a (90) is success, 5b fails without an error line, 5c is
    // reported as 92, and ff as -1 because the byte is read as signed. The last two rows give
    // fewer than the eight bytes of a full reply.
    const Case cases[] = {
        {{CFakeProxy::Write("005a000000000000")}, true, "SOCKS4 connected 127.0.0.1:8333\n"},
        {{CFakeProxy::Write("005b000000000000")}, false, ""},
        {{CFakeProxy::Write("005c000000000000")}, false, "ERROR: Proxy returned error 92\n"},
        {{CFakeProxy::Write("00ff000000000000")}, false, "ERROR: Proxy returned error -1\n"},
        {{CFakeProxy::Write("005a0000")}, false, "ERROR: Error reading proxy response\n"},
        {{CFakeProxy::Silent()}, false, "ERROR: Error reading proxy response\n"},
    };
    for (const Case& c : cases) {
        // The proxy reads the whole request before it answers, so the received bytes can be
        // compared even when the reply is a failure.
        std::vector<Step> vSteps = {CFakeProxy::Read(13)};
        vSteps.insert(vSteps.end(), c.vReply.begin(), c.vReply.end());
        CFakeProxy proxy(vSteps);
        std::string strLog = ConnectThrough(proxy, 4, c.fResult);
        EXPECT_EQ(strLog, "SOCKS4 connecting 127.0.0.1:8333\n" + c.strLog) << c.vReply[0].hex;
        EXPECT_EQ(proxy.ReceivedHex(), SOCKS4_REQUEST);
    }
}

TEST_F(SocksTest, Socks4NeedsAnIPv4Destination)
{
    CFakeProxy proxy({});
    SOCKET hSocket;
    // Connects without any negotiation, so there is an open socket for NegotiateSocks4 to close
    // when it fails.
    ASSERT_TRUE(ConnectDirect(proxy.Address(), hSocket, 2000));
    CNetAddr tor;
    ASSERT_TRUE(tor.SetFromOverlayName("aaaaaaaaaaaaaaaa.onion"));
    std::string strLog = CaptureDebugLog([&] { EXPECT_FALSE(NegotiateSocks4(CService(tor, 1), hSocket)); });
    EXPECT_EQ(strLog, "SOCKS4 connecting aaaaaaaaaaaaaaaa.onion:1\nERROR: Proxy destination is not IPv4\n");
    EXPECT_EQ(hSocket, INVALID_SOCKET) << "closed";
    // The destination is rejected before anything is written.
    EXPECT_EQ(proxy.ReceivedHex(), "");
}

TEST_F(SocksTest, Socks5Replies)
{
    const std::string strName200(200, 'n');
    struct Case
    {
        std::vector<Step> vSteps; // after the greeting has been read
        bool fResult;
        std::string strError;
        std::string strReceived;
    };
    const std::string both = SOCKS5_GREETING + SOCKS5_REQUEST;
    // The common path: the proxy accepts the method, reads the 16-byte request and then sends the
    // given bytes as its reply.
    auto reply = [](const std::string& hex) {
        return std::vector<Step>{CFakeProxy::Write("0500"), CFakeProxy::Read(16), CFakeProxy::Write(hex)};
    };
    // A reply is four bytes, an address whose length depends on the fourth, and two bytes of port.
    // Type 01 takes 4 bytes, 04 takes 16, and 03 a length byte and that many characters: c8 is
    // 200, and 00 is accepted too. The short rows stop inside each of these parts in turn. An
    // error code is reported from the first four bytes alone, so those rows send no address.
    std::vector<Case> cases = {
        {reply("05000001" "01020304" "0001"), true, "", both},
        {reply("05000004" "000102030405060708090a0b0c0d0e0f" "0001"), true, "", both},
        {reply("05000003" "c8" + Hex(strName200) + "0001"), true, "", both},
        {reply("05000003" "00" "0001"), true, "", both},
        {reply("050a0001"), false, "Proxy error: unknown", both},
        {reply("04000001" "01020304" "0001"), false, "Proxy failed to accept request", both},
        {reply("05000101" "01020304" "0001"), false, "Error: malformed proxy response", both},
        {reply("05000002" "01020304" "0001"), false, "Error: malformed proxy response", both},
        {reply("05000005"), false, "Error: malformed proxy response", both},
        {reply("05000001" "0102"), false, "Error reading from proxy", both},
        {reply("05000004" "0001020304"), false, "Error reading from proxy", both},
        {reply("05000003" "c8" + Hex(strName200.substr(0, 199))), false, "Error reading from proxy", both},
        {reply("05000003"), false, "Error reading from proxy", both},
        {reply("05000001" "01020304"), false, "Error reading from proxy", both},
        {reply("05000001" "01020304" "00"), false, "Error reading from proxy", both},
        {reply("0500"), false, "Error reading proxy response", both},
        {{CFakeProxy::Write("0500"), CFakeProxy::Read(16), CFakeProxy::Silent()}, false,
         "Error reading proxy response", both},
        {{CFakeProxy::Write("0501")}, false, "Proxy failed to initialize", SOCKS5_GREETING},
        {{CFakeProxy::Write("0400")}, false, "Proxy failed to initialize", SOCKS5_GREETING},
        {{CFakeProxy::Write("05")}, false, "Error reading proxy response", SOCKS5_GREETING},
        {{CFakeProxy::Silent()}, false, "Error reading proxy response", SOCKS5_GREETING},
    };
    // Every reply code.
    const char* texts[] = {"general failure",       "connection not allowed", "network unreachable",
                           "host unreachable",      "connection refused",     "TTL expired",
                           "protocol error",        "address type not supported"};
    // Code 1 gives the reply 05010001 and the first text, code 8 gives 05080001 and the last.
    for (int nCode = 1; nCode <= 8; nCode++)
        cases.push_back({reply(FormatString("05%02x0001", nCode)), false, std::string("Proxy error: ") + texts[nCode - 1],
                         both});

    for (const Case& c : cases) {
        // The greeting is three bytes long and is read before any of the case's own steps.
        std::vector<Step> vSteps = {CFakeProxy::Read(3)};
        vSteps.insert(vSteps.end(), c.vSteps.begin(), c.vSteps.end());
        CFakeProxy proxy(vSteps);
        std::string strLog = ConnectThrough(proxy, 5, c.fResult);
        std::string strExpected = "SOCKS5 connecting 127.0.0.1\n" +
                                  (c.fResult ? std::string("SOCKS5 connected 127.0.0.1\n") : "ERROR: " + c.strError + "\n");
        EXPECT_EQ(strLog, strExpected) << c.vSteps.back().hex;
        // When the proxy refuses the method, only the greeting may have arrived: the destination
        // is not sent.
        EXPECT_EQ(proxy.ReceivedHex(), c.strReceived) << c.vSteps.back().hex;
    }
}

TEST_F(SocksTest, Socks5NameLengths)
{
    // 255 characters go out; 256 fail before anything is sent.
    const std::string strName255(255, 'a');
    {
        // The length travels in one byte, so 255 (ff) is the longest name possible. The request is
        // 5 + 255 + 2 = 262 bytes.
        CFakeProxy proxy({CFakeProxy::Read(3), CFakeProxy::Write("0500"), CFakeProxy::Read(5 + 255 + 2),
                          CFakeProxy::Write("05000001" "01020304" "0001")});
        SOCKET hSocket;
        ASSERT_TRUE(ConnectDirect(proxy.Address(), hSocket, 2000));
        EXPECT_TRUE(NegotiateSocks5(strName255, 0x1234, hSocket));
        CloseSocket(hSocket);
        EXPECT_EQ(proxy.ReceivedHex(), SOCKS5_GREETING + "05010003ff" + Hex(strName255) + "1234");
    }
    {
        // The script would read a greeting, but none comes: the name is checked before the first
        // write.
        CFakeProxy proxy({CFakeProxy::Read(3)});
        SOCKET hSocket;
        ASSERT_TRUE(ConnectDirect(proxy.Address(), hSocket, 2000));
        std::string strLog = CaptureDebugLog([&] { EXPECT_FALSE(NegotiateSocks5(strName255 + "a", 1, hSocket)); });
        EXPECT_EQ(strLog, "SOCKS5 connecting " + strName255 + "a\nERROR: Hostname too long\n");
        EXPECT_EQ(hSocket, INVALID_SOCKET);
        EXPECT_EQ(proxy.ReceivedHex(), "");
    }
}

TEST_F(SocksTest, NamesFromOutsideAreEscapedInTheLog)
{
    // The proxy refuses the method, so the exchange ends right after the greeting and the log
    // stays at two lines.
    CFakeProxy proxy({CFakeProxy::Read(3), CFakeProxy::Write("0501")});
    SOCKET hSocket;
    ASSERT_TRUE(ConnectDirect(proxy.Address(), hSocket, 2000));
    std::string strLog = CaptureDebugLog([&] { NegotiateSocks5("evil\nERROR: forged\x01", 1, hSocket); });
    // Written out raw, the line break in the name would start what looks like a separate error
    // line. It appears as \x0a, and the control byte as \x01.
    EXPECT_EQ(strLog, "SOCKS5 connecting evil\\x0aERROR: forged\\x01\nERROR: Proxy failed to initialize\n");
}

TEST_F(SocksTest, ConnectingByNameThroughTheHostnameProxy)
{
    // Lookups are allowed here, which shows that it is the proxy, not this switch, that keeps the
    // name from being resolved.
    NetState().fHostnameLookupAllowed = true;
    CFakeProxy proxy({CFakeProxy::Read(3), CFakeProxy::Write("0500"), CFakeProxy::Read(5 + 12 + 2),
                      CFakeProxy::Write("05000001" "01020304" "0001")});
    ASSERT_TRUE(SetHostnameProxy(proxy.Address(), 5));
    CService addr(LoopbackService(1));
    SOCKET hSocket;
    // With a host-name proxy the name is never looked up here.
    EXPECT_TRUE(ConnectSocketToName(addr, hSocket, "peer.example:8333", 1, 2000));
    EXPECT_EQ(addr.ToText(), "0.0.0.0:0");
    CloseSocket(hSocket);
    // 0c is the length of "peer.example", 12. The port is 8333 (208d), from the text, not the
    // default of 1 passed with it.
    EXPECT_EQ(proxy.ReceivedHex(), SOCKS5_GREETING + "050100030c" + Hex("peer.example") + "208d");
}

TEST_F(SocksTest, ConnectingByNameWithoutAProxy)
{
    uint16_t nPort;
    SOCKET hListen = ListenOnLoopback(nPort);
    CService addr;
    SOCKET hSocket;
    // The port in the text wins over the default of 1. The connection completes in the listener's
    // queue, so nothing has to accept it.
    EXPECT_TRUE(ConnectSocketToName(addr, hSocket, ("127.0.0.1:" + std::to_string(nPort)).c_str(), 1, 2000));
    EXPECT_EQ(addr, LoopbackService(nPort));
    CloseSocket(hSocket);
    EXPECT_TRUE(ConnectSocketToName(addr, hSocket, "127.0.0.1", nPort, 2000)) << "the default port";
    CloseSocket(hSocket);

    // A name that does not resolve here (lookups off) and no host-name proxy: false.
    NetState().fHostnameLookupAllowed = false;
    // addr still holds the address from the call before, so the check below shows that a failure
    // clears it.
    EXPECT_FALSE(ConnectSocketToName(addr, hSocket, "localhost", nPort, 2000));
    EXPECT_EQ(hSocket, INVALID_SOCKET);
    EXPECT_EQ(addr.ToText(), "0.0.0.0:0");
    // TearDown does not restore this switch, so the test does it itself.
    NetState().fHostnameLookupAllowed = true;
    CloseSocket(hListen);
}
