#include "net/netaddress.h"
#include "serialize/streams.h"

#include "common/testbytes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {
CNetAddr IPv4(const char* text)
{
    struct in_addr a;
    EXPECT_EQ(inet_pton(AF_INET, text, &a), 1) << text;
    return CNetAddr(a);
}

CNetAddr IPv6(const char* text)
{
    struct in6_addr a;
    EXPECT_EQ(inet_pton(AF_INET6, text, &a), 1) << text;
    return CNetAddr(a);
}
} // namespace

TEST(NetAddress, IPv4IsMappedIntoTheIPv6Form)
{
    CNetAddr a = IPv4("1.2.3.4");
    EXPECT_TRUE(a.IsIPv4Mapped());
    CDataStream ss(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    ss << a;
    EXPECT_EQ(StreamHex(ss), "00000000000000000000ffff01020304");
    struct in_addr back;
    ASSERT_TRUE(a.GetIPv4Address(&back));
    EXPECT_EQ(std::memcmp(&back, a.GetRawBytes() + 12, 4), 0);

    EXPECT_FALSE(CNetAddr().IsIPv4Mapped());
    EXPECT_FALSE(CNetAddr().GetIPv4Address(&back));
    EXPECT_FALSE(IPv6("::ffff:0:1.2.3.4").IsIPv4Mapped()) << "IPv4-translated is another form";
}

TEST(NetAddress, OrderComparesTheBytesUnsigned)
{
    // 200 > 10 > 1 as unsigned bytes; 0x80 would sort before 0x7f if the bytes were signed.
    std::vector<CNetAddr> expected = {IPv6("::1"),         IPv4("1.2.3.4"),          IPv4("11.0.0.1"),
                                      IPv4("127.255.0.0"), IPv4("128.0.0.0"),        IPv4("200.1.1.1"),
                                      IPv6("2001:db8::1"), IPv6("fd87:d87e:eb43::1")};
    std::set<CNetAddr> s(expected.rbegin(), expected.rend());
    EXPECT_EQ(std::vector<CNetAddr>(s.begin(), s.end()), expected);
    EXPECT_TRUE(IPv4("1.2.3.4") == IPv4("1.2.3.4"));
    EXPECT_TRUE(IPv4("1.2.3.4") != IPv4("1.2.3.5"));
    EXPECT_FALSE(IPv4("1.2.3.4") < IPv4("1.2.3.4"));
}

TEST(NetAddress, ServiceOrderIsAddressThenPort)
{
    CService a80(IPv4("1.2.3.4"), 80), a8333(IPv4("1.2.3.4"), 8333), b1(IPv4("1.2.3.5"), 1);
    EXPECT_TRUE(a80 < a8333);
    EXPECT_FALSE(a8333 < a80);
    EXPECT_TRUE(a8333 < b1);
    EXPECT_TRUE(a80 != a8333);
    EXPECT_TRUE(a80 == CService(IPv4("1.2.3.4"), 80));
    // The port never enters address comparisons.
    const CNetAddr& x = a80;
    const CNetAddr& y = a8333;
    EXPECT_TRUE(x == y);
    EXPECT_FALSE(x < y || y < x);
    // Ports compare unsigned.
    EXPECT_TRUE(CService(IPv4("1.2.3.4"), 0x7fff) < CService(IPv4("1.2.3.4"), 0x8000));
}

TEST(NetAddress, ServicePortIsBigEndian)
{
    CService s(IPv4("11.0.0.1"), 33112); // 0x8158
    CDataStream ss(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    ss << s;
    EXPECT_EQ(StreamHex(ss), "00000000000000000000ffff0b000001"
                             "8158");
    CService back;
    ss >> back;
    EXPECT_EQ(back, s);
    EXPECT_EQ(back.GetPortNumber(), 33112);
    EXPECT_TRUE(ss.empty());
}

TEST(NetAddress, Texts)
{
    EXPECT_EQ(IPv4("198.51.100.1").ToIPString(), "198.51.100.1");
    EXPECT_EQ(IPv6("2001:db8::1").ToIPString(), "2001:db8:0:0:0:0:0:1");
    EXPECT_EQ(CNetAddr().ToIPString(), "0:0:0:0:0:0:0:0");
    EXPECT_EQ(IPv6("::ffff:0:1.2.3.4").ToText(), "0:0:0:0:ffff:0:102:304");
    EXPECT_EQ(CService(IPv4("1.2.3.4"), 33112).ToIPPortString(), "1.2.3.4:33112");
    EXPECT_EQ(CService(IPv6("2001:db8::1"), 33112).ToText(), "[2001:db8:0:0:0:0:0:1]:33112");
    EXPECT_EQ(CService(IPv4("1.2.3.4"), 65535).ToPortString(), "65535");

    // Tor and I2P show their Base32 names.
    CNetAddr tor = IPv6("fd87:d87e:eb43::");
    EXPECT_TRUE(tor.IsTorAddress());
    EXPECT_EQ(tor.ToIPString(), "aaaaaaaaaaaaaaaa.onion");
    EXPECT_EQ(CService(tor, 9050).ToIPPortString(), "aaaaaaaaaaaaaaaa.onion:9050");
    CNetAddr i2p = IPv6("fd60:db4d:ddb5::");
    EXPECT_TRUE(i2p.IsI2PAddress());
    EXPECT_EQ(i2p.ToIPString(), "aaaaaaaaaaaaaaaa.oc.b32.i2p");
}

TEST(NetAddress, SocketAddresses)
{
    struct sockaddr_in sin;
    std::memset(&sin, 0, sizeof(sin));
    sin.sin_family = AF_INET;
    sin.sin_port = htons(33112);
    inet_pton(AF_INET, "127.0.0.1", &sin.sin_addr);

    CService s;
    ASSERT_TRUE(s.SetFromSockaddr(reinterpret_cast<struct sockaddr*>(&sin)));
    EXPECT_EQ(s, CService(IPv4("127.0.0.1"), 33112));

    struct sockaddr_in out;
    std::memset(&out, 0xff, sizeof(out));
    int nLen = sizeof(out);
    ASSERT_TRUE(s.FillSockaddr(reinterpret_cast<struct sockaddr*>(&out), &nLen));
    EXPECT_EQ(nLen, 16);
    EXPECT_EQ(out.sin_family, AF_INET);
    EXPECT_EQ(out.sin_port, htons(33112));
    EXPECT_EQ(out.sin_addr.s_addr, sin.sin_addr.s_addr);

    // Too small a buffer, or an address that is not IPv4: nothing written.
    int nSmall = 15;
    EXPECT_FALSE(s.FillSockaddr(reinterpret_cast<struct sockaddr*>(&out), &nSmall));
    EXPECT_EQ(nSmall, 15);
    int nLen6 = sizeof(out);
    EXPECT_FALSE(
        CService(IPv6("2001:db8::1"), 1).FillSockaddr(reinterpret_cast<struct sockaddr*>(&out), &nLen6));

    struct sockaddr_in6 sin6;
    std::memset(&sin6, 0, sizeof(sin6));
    sin6.sin6_family = AF_INET6;
    CService unchanged(IPv4("1.1.1.1"), 5);
    EXPECT_FALSE(unchanged.SetFromSockaddr(reinterpret_cast<struct sockaddr*>(&sin6)));
    EXPECT_EQ(unchanged, CService(IPv4("1.1.1.1"), 5));
}
