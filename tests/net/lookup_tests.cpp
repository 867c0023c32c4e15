/*
 * Checks how text becomes network addresses and how proxy settings are kept. A text is split into
 * host and port, overlay names are decoded on the spot, and other hosts go to a resolver that can
 * be swapped, which the last tests use to see exactly what it is asked. The proxy tables and the
 * resolver are process-wide, so tests that change them also put them back or clear them. Most
 * checks on failing input also make sure that the caller's old value survives.
 */
#include "net/lookup.h"
#include "net/proxy.h"

#include "common/testbytes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <string>
#include <vector>

TEST(Lookup, SplitHostAndPort)
{
    struct Case
    {
        // A last colon counts as the port separator when the host is in brackets or has no other
        // colon, and only digits or nothing follow it. The port is then cut off even if it is out
        // of range: "name.example:65536" gives "name.example" and keeps 99. With other characters
        // after the colon, as in ":80x", the whole text stays the host.
        const char* text;
        const char* host;
        int nPort; // with 99 as the starting port
    };
    const Case cases[] = {
        {"1.2.3.4:8333", "1.2.3.4", 8333},
        {"1.2.3.4", "1.2.3.4", 99},
        {"[::1]:8333", "::1", 8333},
        {"[2001:db8::1]", "2001:db8::1", 99},
        {"::1", "::1", 99},
        {"2001:db8::1:8333", "2001:db8::1:8333", 99},
        {":8333", "", 8333},
        {"name.example:", "name.example", 99},
        {"name.example:0", "name.example", 99},
        {"name.example:65535", "name.example", 65535},
        {"name.example:65536", "name.example", 99},
        {"name.example:70000", "name.example", 99},
        {"name.example:-1", "name.example:-1", 99},
        {"name.example:http", "name.example:http", 99},
        {"name.example:80x", "name.example:80x", 99},
        {"[name.example]:1", "name.example", 1},
        {"", "", 99},
    };
    for (const Case& c : cases) {
        // 99 shows whether the port was left alone. The host is always written, even for an empty
        // text, so "unset" must never remain.
        int nPort = 99;
        std::string strHost = "unset";
        SplitHostAndPort(c.text, nPort, strHost);
        EXPECT_EQ(strHost, c.host) << c.text;
        EXPECT_EQ(nPort, c.nPort) << c.text;
    }
}

TEST(Lookup, OverlayNames)
{
    const std::string strName = "abcdefghijklmnop"; // 16 Base32 characters: 10 bytes
    CNetAddr tor;
    ASSERT_TRUE(tor.SetFromOverlayName(strName + ".onion"));
    EXPECT_TRUE(tor.IsTorAddress());
    EXPECT_EQ(tor.GetNetworkKind(), NET_TOR);
    // The 16 bytes are a fixed 6-byte prefix and the 10 decoded ones. The first eight letters,
    // with the values 0 to 7 at 5 bits each, give 00 44 32 14 c7.
    EXPECT_EQ(HexOf(tor.GetRawBytes(), tor.GetRawBytes() + 16), "fd87d87eeb43" "00443214c74254b635cf");
    EXPECT_EQ(tor.ToIPString(), strName + ".onion");

    CNetAddr upper;
    ASSERT_TRUE(upper.SetFromOverlayName("ABCDEFGHIJKLMNOP.onion"));
    EXPECT_EQ(upper, tor);
    EXPECT_EQ(upper.ToIPString(), strName + ".onion") << "printed in lower case";

    CNetAddr i2p;
    ASSERT_TRUE(i2p.SetFromOverlayName(strName + ".oc.b32.i2p"));
    EXPECT_TRUE(i2p.IsI2PAddress());
    EXPECT_EQ(i2p.GetNetworkKind(), NET_I2P);
    EXPECT_EQ(i2p.ToIPString(), strName + ".oc.b32.i2p");

    // In order: one letter short, no name at all, no dot, two letters too many, an empty I2P name,
    // an I2P name without ".oc.b32", and a suffix that is not at the end.
    const char* refused[] = {"abcdefghijklmno.onion", ".onion", "onion", "abcdefghijklmnopqr.onion",
                             ".oc.b32.i2p", "abcdefghijklmnop.i2p", "abcdefghijklmnop.onion.example"};
    for (const char* name : refused) {
        // Starting from a filled address shows that a refused name neither clears nor partly
        // overwrites it.
        CNetAddr addr = tor;
        EXPECT_FALSE(addr.SetFromOverlayName(name)) << name;
        EXPECT_EQ(addr, tor) << "unchanged: " << name;
    }

    // Overlay names never reach the resolver, whatever the lookup flag.
    std::vector<CNetAddr> v;
    ASSERT_TRUE(LookupHostAddresses((strName + ".onion").c_str(), v, 0, false));
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0], tor);
}

TEST(Lookup, AddressTextsAndNames)
{
    CService s;
    ASSERT_TRUE(LookupService("127.0.0.1:8333", s, 1, false));
    EXPECT_EQ(s.ToText(), "127.0.0.1:8333");
    // The port argument applies only when the text has none. In the bracketed text below, 7 comes
    // from the text.
    ASSERT_TRUE(LookupServiceNumeric("127.0.0.1", s, 33112));
    EXPECT_EQ(s.ToText(), "127.0.0.1:33112");
    ASSERT_TRUE(LookupServiceNumeric("[127.0.0.2]:7", s));
    EXPECT_EQ(s.ToText(), "127.0.0.2:7");

    // Without name lookup a name does not resolve; "localhost" resolves from the hosts file.
    CService unchanged = s;
    EXPECT_FALSE(LookupService("localhost", s, 1, false));
    // A failed lookup leaves the output as it was, so callers must go by the return value.
    EXPECT_EQ(s, unchanged);
    ASSERT_TRUE(LookupService("localhost", s, 1, true));
    EXPECT_TRUE(s.IsLocalHost());
    EXPECT_TRUE(s.IsIPv4Mapped()) << "IPv4 results only";

    // IPv6 texts are not asked for: the resolver gives IPv4 only.
    std::vector<CNetAddr> v;
    EXPECT_FALSE(LookupHostAddresses("::1", v, 0, false));
    EXPECT_FALSE(LookupHostAddresses("", v, 0, true));
    std::vector<CService> vs;
    EXPECT_FALSE(LookupServices("", vs, 1, true));

    // The text constructors stay all zero when the text does not resolve.
    EXPECT_EQ(CService("127.0.0.1:5"), LookupService("127.0.0.1:5", s, 0, false) ? s : CService());
    // The port 5 is dropped along with the address, so the result equals a default CService.
    EXPECT_EQ(CService("no-such-name.invalid", 5, false), CService());
    EXPECT_EQ(CNetAddr("no-such-name.invalid"), CNetAddr());
    EXPECT_EQ(CNetAddr(std::string("127.0.0.1")).ToText(), "127.0.0.1");
    EXPECT_EQ(CService(std::string("0.0.0.0:0")).ToText(), "0.0.0.0:0");
}

TEST(Lookup, LongNamesAreRefusedNotCut)
{
    // The first 255 characters of this 256-character text are a valid ".onion" name (decoding
    // stops at the first '='): cut, it would resolve.
    std::string strName = "abcdefghijklmnop" + std::string(255 - 16 - 6, '=') + ".onion";
    // 16 letters, 255 - 16 - 6 = 233 fill characters and the 6 of ".onion" make exactly the
    // longest text allowed.
    ASSERT_EQ(strName.size(), 255u);
    std::vector<CNetAddr> v;
    EXPECT_TRUE(LookupHostAddresses(strName.c_str(), v, 0, false)) << "255 characters are looked up";
    EXPECT_FALSE(LookupHostAddresses((strName + "x").c_str(), v, 0, false));
    CService s;
    // The limit applies to the host after the port is split off: 256 characters remain here.
    EXPECT_FALSE(LookupService((strName + "x:8333").c_str(), s, 1, false));
    EXPECT_EQ(CNetAddr(strName + "x"), CNetAddr());
}

TEST(ProxySettings, NetworkProxies)
{
    const CService proxy = CService("127.0.0.1:9050");
    struct Case
    {
        CService addr;
        int nVersion;
        bool fAccepted;
    };
    // Versions 4 and 5 need a valid proxy address, and other nonzero versions are refused. Version
    // 0 means no proxy and is accepted with an empty address.
    const Case cases[] = {
        {proxy, 4, true},  {proxy, 5, true},      {CService(), 4, false}, {CService(), 5, false},
        {proxy, 6, false}, {proxy, -1, false},    {proxy, 1, false},      {CService(), 0, true},
    };
    for (const Case& c : cases) {
        // Puts a known entry back before each case, so that a refused call can be seen to leave it
        // alone.
        SetNetworkProxy(NET_IPV4, CService("127.0.0.9:1"), 5);
        EXPECT_EQ(SetNetworkProxy(NET_IPV4, c.addr, c.nVersion), c.fAccepted) << c.nVersion;
        CProxyEntry entry = GetNetworkProxyEntry(NET_IPV4);
        if (c.fAccepted) {
            EXPECT_EQ(entry.nSocksVersion, c.nVersion);
            EXPECT_EQ(entry.addrProxy, c.addr);
        } else {
            EXPECT_EQ(entry.nSocksVersion, 5) << "unchanged";
            EXPECT_EQ(entry.addrProxy, CService("127.0.0.9:1"));
        }
    }

    // A recognisable value, to show that a query without a proxy does not write to its output.
    CService out("127.0.0.3:3");
    SetNetworkProxy(NET_TOR, CService(), 0);
    EXPECT_FALSE(GetNetworkProxy(NET_TOR, out));
    EXPECT_EQ(out, CService("127.0.0.3:3")) << "untouched";
    ASSERT_TRUE(SetNetworkProxy(NET_TOR, proxy, 5));
    ASSERT_TRUE(GetNetworkProxy(NET_TOR, out));
    EXPECT_EQ(out, proxy);

    // Any port of a proxy's address counts; a cleared entry does not.
    EXPECT_TRUE(IsProxyAddress(CNetAddr("127.0.0.1")));
    // Stored with version 0, this address must not count as a proxy.
    SetNetworkProxy(NET_IPV4, CService("127.0.0.5:1"), 0);
    EXPECT_FALSE(IsProxyAddress(CNetAddr("127.0.0.5")));
    SetNetworkProxy(NET_TOR, CService(), 0);
    EXPECT_FALSE(IsProxyAddress(CNetAddr("127.0.0.1")));

    // NET_MAX is the first index past the table. The assertion fires in a child process, so this
    // one goes on with its settings intact.
    EXPECT_DEATH(SetNetworkProxy(static_cast<NetworkKind>(NET_MAX), proxy, 5), "net >= 0 && net < NET_MAX");
}

TEST(ProxySettings, HostnameProxy)
{
    const CService proxy = CService("127.0.0.1:9050");
    EXPECT_FALSE(HaveHostnameProxy());
    EXPECT_FALSE(SetHostnameProxy(proxy, 4)) << "SOCKS 4 cannot carry a name";
    EXPECT_FALSE(SetHostnameProxy(CService(), 5));
    // Neither refused call may leave a half-set proxy behind.
    EXPECT_FALSE(HaveHostnameProxy());
    EXPECT_TRUE(SetHostnameProxy(proxy, 5));
    EXPECT_TRUE(HaveHostnameProxy());
    EXPECT_EQ(GetHostnameProxyEntry().addrProxy, proxy);
    EXPECT_FALSE(IsProxyAddress(proxy)) << "the host-name proxy is not looked at";
    EXPECT_TRUE(SetHostnameProxy(CService(), 0));
    EXPECT_FALSE(HaveHostnameProxy());
}

namespace {

// A fake resolver: "five.example" gives 127.0.0.1 to 127.0.0.5 with an IPv6 result among them;
// it keeps the hints it was asked with.
struct addrinfo lastHints;
std::string strLastHost;

// Stands in for getaddrinfo and takes the same arguments. An unknown host returns before the
// result pointer is set, so there is nothing to free.
int FakeResolve(const char* pszHost, const char*, const struct addrinfo* pHints, struct addrinfo** ppResult)
{
    strLastHost = pszHost;
    lastHints = *pHints;
    if (strLastHost != "five.example") return EAI_NONAME;
    struct addrinfo* pHead = nullptr;
    // ppNext points at the link to fill next, first the head and then each ai_next, so the results
    // keep their order.
    struct addrinfo** ppNext = &pHead;
    for (int n = 1; n <= 6; n++) {
        // The empty parentheses zero the structure. The null ai_next ends the list.
        struct addrinfo* ai = new addrinfo();
        if (n == 2) {
            auto* sin6 = new sockaddr_in6();
            sin6->sin6_family = AF_INET6;
            ai->ai_family = AF_INET6;
            ai->ai_addr = reinterpret_cast<sockaddr*>(sin6);
            ai->ai_addrlen = sizeof(*sin6);
        } else {
            auto* sin = new sockaddr_in();
            sin->sin_family = AF_INET;
            // Numbers after the IPv6 entry at n = 2 move down by one, so n = 1, 3, 4, 5, 6 give
            // the last bytes 1 to 5 without a gap. The address must be in network byte order.
            sin->sin_addr.s_addr = htonl(0x7f000000 | static_cast<uint32_t>(n - (n > 2 ? 1 : 0)));
            ai->ai_family = AF_INET;
            ai->ai_addr = reinterpret_cast<sockaddr*>(sin);
            ai->ai_addrlen = sizeof(*sin);
        }
        *ppNext = ai;
        ppNext = &ai->ai_next;
    }
    *ppResult = pHead;
    return 0;
}

// Each address is deleted as the type it was created with, chosen by family. The next pointer is
// read first, because the entry holding it is deleted too.
void FakeFree(struct addrinfo* ai)
{
    while (ai) {
        struct addrinfo* pNext = ai->ai_next;
        if (ai->ai_family == AF_INET6)
            delete reinterpret_cast<sockaddr_in6*>(ai->ai_addr);
        else
            delete reinterpret_cast<sockaddr_in*>(ai->ai_addr);
        delete ai;
        ai = pNext;
    }
}

// Puts the fake resolver in place for one test. The previous one is kept in old and goes back in
// TearDown; without that, later lookups would still reach the fake.
class FakeResolverTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CResolver fake = {FakeResolve, FakeFree};
        old = SetResolver(&fake);
    }
    void TearDown() override { SetResolver(&old); }
    CResolver old;
};

} // namespace

TEST_F(FakeResolverTest, ResultsInResolverOrderUpToTheLimit)
{
    std::vector<CService> v;
    // The limit counts only usable results: the IPv6 entry comes second, yet two IPv4 addresses
    // are returned.
    ASSERT_TRUE(LookupServices("five.example:8333", v, 1, true, 2));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].ToText(), "127.0.0.1:8333");
    EXPECT_EQ(v[1].ToText(), "127.0.0.2:8333") << "the IPv6 result is skipped";
    EXPECT_EQ(strLastHost, "five.example");

    // A limit of 0 means no limit. The five results replace the two from before, and each gets the
    // default port.
    ASSERT_TRUE(LookupServices("five.example", v, 33112, true, 0));
    ASSERT_EQ(v.size(), 5u);
    for (int n = 0; n < 5; n++)
        EXPECT_EQ(v[n].ToText(), "127.0.0." + std::to_string(n + 1) + ":33112");

    EXPECT_FALSE(LookupServices("none.example", v, 1, true, 0));
}

TEST_F(FakeResolverTest, AskedForIPv4StreamsOnlyAndNumericWithoutLookup)
{
    std::vector<CNetAddr> v;
    // Only the recorded host and hints matter here, so the result is ignored.
    LookupHostAddresses("[five.example]", v, 0, true);
    EXPECT_EQ(strLastHost, "five.example") << "brackets dropped";
    EXPECT_EQ(lastHints.ai_family, AF_INET);
    EXPECT_EQ(lastHints.ai_socktype, SOCK_STREAM);
    EXPECT_EQ(lastHints.ai_protocol, IPPROTO_TCP);
    EXPECT_EQ(lastHints.ai_flags & AI_NUMERICHOST, 0);
    // Without name lookup the resolver is still called, but told to accept numeric texts only.
    LookupHostAddresses("five.example", v, 0, false);
    EXPECT_NE(lastHints.ai_flags & AI_NUMERICHOST, 0);

    // Overlay names and over-long names never reach the resolver.
    strLastHost.clear();
    // strLastHost was just cleared, so a call that reached the resolver would show up in it. The
    // second text is 256 characters long, one over the limit.
    LookupHostAddresses("abcdefghijklmnop.onion", v, 0, true);
    LookupHostAddresses(std::string(256, 'a').c_str(), v, 0, true);
    EXPECT_EQ(strLastHost, "");
}
