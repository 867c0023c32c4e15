/*
 * Checks the address types CNetAddr and CService: byte layout, ordering, serialization, text
 * forms, socket conversion, classification, grouping, hashing and reachability ratings. Addresses
 * are built from text through inet_pton or, where a test needs particular bytes, from hex through
 * SetRawBytes. The broader tests are tables of cases walked by a loop, and a label in each row
 * names the one that fails. The tests keep their values local, so they do not depend on the order
 * in which they run.
 */
#include "net/netaddress.h"
#include "serialize/streams.h"

#include "common/testbytes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <openssl/sha.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {
// A text that inet_pton rejects is recorded as a failure showing that text, and the test goes on.
// EXPECT is needed because ASSERT leaves with a bare return, which does not compile in a function
// that returns a value.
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
    // in_addr holds its bytes in network order too, so it must equal the tail of the raw form
    // without any swapping.
    EXPECT_EQ(std::memcmp(&back, a.GetRawBytes() + 12, 4), 0);

    EXPECT_FALSE(CNetAddr().IsIPv4Mapped());
    EXPECT_FALSE(CNetAddr().GetIPv4Address(&back));
    // Here ffff stands in bytes 8 and 9 and bytes 10 and 11 are zero, so the marker is two bytes
    // too early for the mapped form.
    EXPECT_FALSE(IPv6("::ffff:0:1.2.3.4").IsIPv4Mapped()) << "IPv4-translated is another form";
}

TEST(NetAddress, OrderComparesTheBytesUnsigned)
{
    // 200 > 10 > 1 as unsigned bytes; 0x80 would sort before 0x7f if the bytes were signed.
    std::vector<CNetAddr> expected = {IPv6("::1"),         IPv4("1.2.3.4"),          IPv4("11.0.0.1"),
                                      IPv4("127.255.0.0"), IPv4("128.0.0.0"),        IPv4("200.1.1.1"),
                                      IPv6("2001:db8::1"), IPv6("fd87:d87e:eb43::1")};
    // The set is filled in reverse, so the sorted result cannot come from the insertion order.
    // Equality with the whole vector also shows that no two of these addresses compare as
    // equivalent, since the set would have dropped one.
    std::set<CNetAddr> s(expected.rbegin(), expected.rend());
    EXPECT_EQ(std::vector<CNetAddr>(s.begin(), s.end()), expected);
    EXPECT_TRUE(IPv4("1.2.3.4") == IPv4("1.2.3.4"));
    EXPECT_TRUE(IPv4("1.2.3.4") != IPv4("1.2.3.5"));
    // An address must not sort before itself; std::set relies on this to recognise a duplicate.
    EXPECT_FALSE(IPv4("1.2.3.4") < IPv4("1.2.3.4"));
}

TEST(NetAddress, ServiceOrderIsAddressThenPort)
{
    // b1 has the lowest port but the highest address, so a8333 < b1 holds only if the address is
    // compared before the port.
    CService a80(IPv4("1.2.3.4"), 80), a8333(IPv4("1.2.3.4"), 8333), b1(IPv4("1.2.3.5"), 1);
    EXPECT_TRUE(a80 < a8333);
    EXPECT_FALSE(a8333 < a80);
    EXPECT_TRUE(a8333 < b1);
    EXPECT_TRUE(a80 != a8333);
    EXPECT_TRUE(a80 == CService(IPv4("1.2.3.4"), 80));
    // The port never enters address comparisons.
    const CNetAddr& x = a80;
    // The operators are chosen by the static type, so going through base references compares the
    // two services as plain addresses.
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
    // The 16 address bytes are followed by the port with its high byte first: 33112 = 0x81 * 256 +
    // 0x58, written as 8158.
    EXPECT_EQ(StreamHex(ss), "00000000000000000000ffff0b000001"
                             "8158");
    CService back;
    ss >> back;
    EXPECT_EQ(back, s);
    EXPECT_EQ(back.GetPortNumber(), 33112);
    // An empty stream shows that reading consumed exactly the 18 bytes that were written.
    EXPECT_TRUE(ss.empty());
}

TEST(NetAddress, Texts)
{
    EXPECT_EQ(IPv4("198.51.100.1").ToIPString(), "198.51.100.1");
    // IPv6 text is written as eight hex groups without leading zeros, and a run of zero groups is
    // not shortened to "::".
    EXPECT_EQ(IPv6("2001:db8::1").ToIPString(), "2001:db8:0:0:0:0:0:1");
    EXPECT_EQ(CNetAddr().ToIPString(), "0:0:0:0:0:0:0:0");
    EXPECT_EQ(IPv6("::ffff:0:1.2.3.4").ToText(), "0:0:0:0:ffff:0:102:304");
    EXPECT_EQ(CService(IPv4("1.2.3.4"), 33112).ToIPPortString(), "1.2.3.4:33112");
    // The brackets keep the colon before the port apart from the colons inside the IPv6 address.
    EXPECT_EQ(CService(IPv6("2001:db8::1"), 33112).ToText(), "[2001:db8:0:0:0:0:0:1]:33112");
    EXPECT_EQ(CService(IPv4("1.2.3.4"), 65535).ToPortString(), "65535");

    // Tor and I2P show their Base32 names.
    CNetAddr tor = IPv6("fd87:d87e:eb43::");
    EXPECT_TRUE(tor.IsTorAddress());
    // After the six prefix bytes come ten zero bytes, which are 80 bits or 16 Base32 characters of
    // five bits. The Base32 digit for zero is "a", hence sixteen of them.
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
    // Filling the buffer with 0xff keeps the checks below from passing on bytes that FillSockaddr
    // did not write.
    std::memset(&out, 0xff, sizeof(out));
    // The length goes in as the size of the buffer and comes back as the size of the address
    // written, 16 bytes for IPv4.
    int nLen = sizeof(out);
    ASSERT_TRUE(s.FillSockaddr(reinterpret_cast<struct sockaddr*>(&out), &nLen));
    EXPECT_EQ(nLen, 16);
    EXPECT_EQ(out.sin_family, AF_INET);
    EXPECT_EQ(out.sin_port, htons(33112));
    EXPECT_EQ(out.sin_addr.s_addr, sin.sin_addr.s_addr);

    // Too small a buffer, or an address that is not IPv4: nothing written.
    int nSmall = 15;
    EXPECT_FALSE(s.FillSockaddr(reinterpret_cast<struct sockaddr*>(&out), &nSmall));
    // A refused call leaves the length as the caller set it; 15 is one byte short of what IPv4
    // needs.
    EXPECT_EQ(nSmall, 15);
    int nLen6 = sizeof(out);
    EXPECT_FALSE(
        CService(IPv6("2001:db8::1"), 1).FillSockaddr(reinterpret_cast<struct sockaddr*>(&out), &nLen6));

    struct sockaddr_in6 sin6;
    std::memset(&sin6, 0, sizeof(sin6));
    sin6.sin6_family = AF_INET6;
    // A family that is refused must leave the service with its earlier address and port, so it
    // starts from a value that can be recognised.
    CService unchanged(IPv4("1.1.1.1"), 5);
    EXPECT_FALSE(unchanged.SetFromSockaddr(reinterpret_cast<struct sockaddr*>(&sin6)));
    EXPECT_EQ(unchanged, CService(IPv4("1.1.1.1"), 5));
}

namespace {
// Takes the 16 bytes exactly as given, which allows layouts that are awkward to write as address
// text.
CNetAddr FromHex(const std::string& hex)
{
    std::vector<unsigned char> v = HexBytes(hex);
    // SetRawBytes receives a pointer without a length, so the count is checked here; 32 hex digits
    // make 16 bytes.
    EXPECT_EQ(v.size(), 16u) << hex;
    CNetAddr a;
    a.SetRawBytes(v.data());
    return a;
}

// Tor and I2P addresses by their prefix and 10 further bytes.
CNetAddr Tor(unsigned char b6 = 0x12)
{
    CNetAddr a = FromHex("fd87d87eeb43000000000000000000ff");
    std::vector<unsigned char> v(a.GetRawBytes(), a.GetRawBytes() + 16);
    // Byte 6 is the first one after the six-byte prefix. The group test varies it, because the
    // group of a Tor address is taken from its top four bits.
    v[6] = b6;
    a.SetRawBytes(v.data());
    return a;
}
CNetAddr I2P()
{
    return FromHex("fd60db4dddb5120000000000000000ff");
}
} // namespace

TEST(NetAddress, ValidityAndRoutability)
{
    // In these rows a routable address is also valid, and an address that is not routable has the
    // kind NET_NONE even when it is valid.
    struct Case
    {
        CNetAddr addr;
        bool fValid;
        bool fRoutable;
        NetworkKind kind;
        const char* what;
    };
    // Ranges are tested on both sides of their edges: 172.16/12 covers second bytes 16 to 31, so
    // 172.15 and 172.32 are public. Tor and I2P prefixes begin with fd and so lie inside the
    // unique local range fc00::/7, yet they must count as routable. The row with the early prefix
    // has ffff in bytes 7 and 8 instead of 10 and 11.
    const Case cases[] = {
        {CNetAddr(), false, false, NET_NONE, "all zero"},
        {IPv4("0.0.0.0"), false, false, NET_NONE, "IPv4 any"},
        {IPv4("255.255.255.255"), false, false, NET_NONE, "IPv4 broadcast"},
        {IPv4("0.0.0.1"), true, false, NET_NONE, "0/8 is local"},
        {IPv4("127.0.0.1"), true, false, NET_NONE, "loopback"},
        {IPv6("::1"), true, false, NET_NONE, "IPv6 loopback"},
        {FromHex("00000000000000ffff00000001020304"), false, false, NET_NONE, "prefix three bytes early"},
        {IPv4("10.1.2.3"), true, false, NET_NONE, "10/8"},
        {IPv4("172.16.0.1"), true, false, NET_NONE, "172.16/12 low end"},
        {IPv4("172.31.255.255"), true, false, NET_NONE, "172.16/12 high end"},
        {IPv4("172.15.0.1"), true, true, NET_IPV4, "below 172.16/12"},
        {IPv4("172.32.0.1"), true, true, NET_IPV4, "above 172.16/12"},
        {IPv4("192.168.0.1"), true, false, NET_NONE, "192.168/16"},
        {IPv4("192.169.0.1"), true, true, NET_IPV4, "next to 192.168/16"},
        {IPv4("169.254.1.1"), true, false, NET_NONE, "IPv4 link-local"},
        {IPv4("1.2.3.4"), true, true, NET_IPV4, "public IPv4"},
        {IPv6("2001:db8::1"), false, false, NET_NONE, "documentation range"},
        {IPv6("2001:10::1"), true, false, NET_NONE, "ORCHID"},
        {IPv6("2001:1f::1"), true, false, NET_NONE, "ORCHID high end"},
        {IPv6("2001:20::1"), true, true, NET_IPV6, "above ORCHID"},
        {IPv6("fe80::1"), true, false, NET_NONE, "IPv6 link-local"},
        {IPv6("fe80:0:0:1::1"), true, true, NET_IPV6, "outside fe80::/64"},
        {IPv6("fc00::1"), true, false, NET_NONE, "unique local"},
        {IPv6("fdff::1"), true, false, NET_NONE, "unique local high end"},
        {Tor(), true, true, NET_TOR, "Tor inside fc00::/7"},
        {I2P(), true, true, NET_I2P, "I2P inside fc00::/7"},
        {IPv6("2002:102:304::"), true, true, NET_IPV6, "6to4"},
        {IPv6("2001:0:4136:e378:8000:63bf:fefd:fffe"), true, true, NET_IPV6, "Teredo"},
        {IPv6("64:ff9b::102:304"), true, true, NET_IPV6, "NAT64"},
        {IPv6("::ffff:0:1.2.3.4"), true, true, NET_IPV6, "IPv4-translated"},
        {IPv6("2a00:1450::1"), true, true, NET_IPV6, "public IPv6"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.addr.IsValidAddress(), c.fValid) << c.what;
        EXPECT_EQ(c.addr.IsPubliclyRoutable(), c.fRoutable) << c.what;
        EXPECT_EQ(c.addr.GetNetworkKind(), c.kind) << c.what;
    }
}

TEST(NetAddress, RangeTests)
{
    // Each range test against an address just inside and one just outside.
    struct Case
    {
        // A pointer to a member function lets one loop run a different range test for each row.
        bool (CNetAddr::*pTest)() const;
        CNetAddr inside;
        CNetAddr outside;
        const char* what;
    };
    // The pairs sit close to the edge of the range where they can: ORCHID is 2001:10::/28, so
    // 2001:1f:: is inside and 2001:20:: is outside. IsLocalHost has two rows because it covers
    // both 127/8 and 0/8. Tor and I2P serve as each other's outside address.
    const Case cases[] = {
        {&CNetAddr::IsPrivateIPv4, IPv4("10.255.255.255"), IPv4("11.0.0.0"), "RFC 1918"},
        {&CNetAddr::IsLinkLocalIPv4, IPv4("169.254.0.0"), IPv4("169.253.255.255"), "RFC 3927"},
        {&CNetAddr::IsDocumentationRange, IPv6("2001:db8:ffff::"), IPv6("2001:db9::"), "RFC 3849"},
        {&CNetAddr::Is6to4, IPv6("2002:ffff::"), IPv6("2003::"), "RFC 3964"},
        {&CNetAddr::IsTeredo, IPv6("2001:0:ffff::"), IPv6("2001:1::"), "RFC 4380"},
        {&CNetAddr::IsUniqueLocal, IPv6("fc00::"), IPv6("fe00::"), "RFC 4193"},
        {&CNetAddr::IsOrchid, IPv6("2001:1f::"), IPv6("2001:20::"), "RFC 4843"},
        {&CNetAddr::IsLinkLocalIPv6, IPv6("fe80::ffff:ffff:ffff:ffff"), IPv6("fe80:0:0:1::"), "RFC 4862"},
        {&CNetAddr::IsNat64, IPv6("64:ff9b::ffff:ffff"), IPv6("64:ff9b:0:0:1::"), "RFC 6052"},
        {&CNetAddr::IsIPv4Translated, IPv6("::ffff:0:ffff:ffff"), IPv6("::fffe:0:0:0"), "RFC 6145"},
        {&CNetAddr::IsLocalHost, IPv4("127.255.255.255"), IPv4("128.0.0.0"), "loopback"},
        {&CNetAddr::IsLocalHost, IPv4("0.255.255.255"), IPv6("::2"), "local"},
        {&CNetAddr::IsTorAddress, Tor(), I2P(), "OnionCat"},
        {&CNetAddr::IsI2PAddress, I2P(), Tor(), "GarliCat"},
    };
    for (const Case& c : cases) {
        // The inner parentheses are required, since a call binds more tightly than the .*
        // operator.
        EXPECT_TRUE((c.inside.*c.pTest)()) << c.what << " " << c.inside.ToIPString();
        EXPECT_FALSE((c.outside.*c.pTest)()) << c.what << " " << c.outside.ToIPString();
    }
    // The IPv4 tests look at IPv4-mapped addresses only.
    EXPECT_FALSE(IPv6("::ffff:0:10.0.0.1").IsPrivateIPv4());
    EXPECT_FALSE(IPv6("::ffff:0:127.0.0.1").IsLocalHost());
}

TEST(NetAddress, Groups)
{
    struct Case
    {
        CNetAddr addr;
        std::string group;
        const char* what;
    };
    // The first byte of a group is the network and the rest is the kept prefix. IPv4 carried in
    // another form falls into the group of that IPv4 address: Teredo bytes fe fd invert to 01 02.
    // Where a prefix ends inside a byte, the unused low bits are set: Tor byte 0x12 or 0x1a
    // becomes 0x1f, and the /36 of 2011:470:abcd keeps the a of ab and gives af.
    const Case cases[] = {
        {CNetAddr(), "00", "all zero"},
        {IPv4("127.0.0.1"), "00", "local"},
        {IPv4("10.1.2.3"), "00", "private"},
        {IPv4("1.2.3.4"), "010102", "IPv4 /16"},
        {IPv4("1.2.200.1"), "010102", "same /16"},
        {IPv6("::ffff:0:1.2.3.4"), "010102", "IPv4-translated"},
        {IPv6("64:ff9b::1.2.3.4"), "010102", "NAT64"},
        {IPv6("2002:102:304::"), "010102", "6to4 embeds its IPv4"},
        {FromHex("200100000000000000000000fefd0000"), "010102", "Teredo holds the IPv4 inverted"},
        {Tor(0x12), "031f", "Tor: 4 bits, the rest set"},
        {Tor(0x1a), "031f", "Tor: same top 4 bits"},
        {I2P(), "041f", "I2P"},
        {IPv6("2a00:1450:4001::1"), "022a001450", "IPv6 /32"},
        {IPv6("2011:470:abcd::1"), "0220110470af", "the one /36 prefix"},
        {IPv6("2001:470:abcd::1"), "022001047" "0", "0x01 in byte 1 is an ordinary /32"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexOf(c.addr.GetAddressGroup()), c.group) << c.what;
}

TEST(NetAddress, HashKeyAndNetworkNames)
{
    // First 8 bytes of SHA-256(SHA-256(16 bytes)), little-endian; the digest of 1.2.3.4 mapped is
    // computed here independently of the hash helper.
    CNetAddr a = IPv4("1.2.3.4");
    unsigned char h1[32], h2[32];
    SHA256(a.GetRawBytes(), 16, h1);
    SHA256(h1, 32, h2);
    uint64_t nExpected = 0;
    // Going from h2[7] down to h2[0] shifts the first digest byte into the lowest place, which is
    // the little-endian reading.
    for (int i = 7; i >= 0; i--)
        nExpected = (nExpected << 8) | h2[i];
    EXPECT_EQ(a.GetHash64(), nExpected);
    EXPECT_NE(a.GetHash64(), IPv4("1.2.3.5").GetHash64());

    // The key is the 16 address bytes followed by the port, high byte first, the same layout as
    // the serialized service.
    EXPECT_EQ(HexOf(CService(IPv4("1.2.3.4"), 33112).GetKeyBytes()), "00000000000000000000ffff010203048158");

    struct Case
    {
        const char* text;
        NetworkKind kind;
    };
    // Letter case is ignored, but the rest must match exactly: a trailing space, an empty text or
    // "onion" gives NET_NONE.
    const Case names[] = {{"ipv4", NET_IPV4}, {"IPv4", NET_IPV4}, {"IPV6", NET_IPV6}, {"tor", NET_TOR},
                          {"Tor", NET_TOR},   {"i2p", NET_I2P},   {"onion", NET_NONE}, {"", NET_NONE},
                          {"ipv4 ", NET_NONE}};
    for (const Case& c : names)
        EXPECT_EQ(ParseNetworkName(c.text), c.kind) << c.text;
}

TEST(NetAddress, ReachabilityRatings)
{
    const CNetAddr ipv4 = IPv4("1.2.3.4"), ipv6 = IPv6("2a00:1450::1"), tunnelled = IPv6("2002:102:304::1"),
                   tor = Tor(), i2p = I2P(), teredo = IPv6("2001:0:4136:e378:8000:63bf:fefd:fffe"),
                   none = IPv4("10.0.0.1");
    // Columns: no partner, unroutable partner, IPv4, IPv6, Tor, I2P, Teredo.
    const CNetAddr* partners[] = {nullptr, &none, &ipv4, &ipv6, &tor, &i2p, &teredo};
    struct Row
    {
        const CNetAddr* pOwn;
        int ratings[7];
        const char* what;
    };
    // Each row rates one own address against the seven partners in column order; a higher number
    // is better. A missing partner and an unroutable one rate the same. Native IPv6 reaches 5 with
    // an IPv6 partner while a tunnelled address stays at 3, and an unroutable own address gets 0
    // throughout.
    const Row rows[] = {
        {&ipv4, {4, 4, 4, 4, 4, 1, 4}, "IPv4"},
        {&ipv6, {3, 3, 1, 5, 1, 1, 3}, "native IPv6"},
        {&tunnelled, {3, 3, 1, 3, 1, 1, 3}, "tunnelled IPv6"},
        {&tor, {6, 6, 1, 1, 6, 1, 1}, "Tor"},
        {&i2p, {6, 6, 1, 1, 1, 6, 1}, "I2P"},
        {&teredo, {2, 2, 1, 2, 1, 1, 2}, "Teredo"},
        {&none, {0, 0, 0, 0, 0, 0, 0}, "unroutable"},
    };
    for (const Row& r : rows)
        for (int i = 0; i < 7; i++)
            EXPECT_EQ(r.pOwn->RateReachability(partners[i]), r.ratings[i]) << r.what << " column " << i;
}

TEST(NetAddress, ASocketAddressOfAnotherFamilyStopsTheProgramInEveryBuild)
{
    struct sockaddr_in sin;
    std::memset(&sin, 0, sizeof(sin));
    sin.sin_family = AF_INET6;
    // The death test runs the constructor in a child process and looks for the condition in its
    // error output. SetFromSockaddr refuses a wrong family by returning false, whereas this
    // constructor has no result to report it with and ends the program.
    EXPECT_DEATH(CService{sin}, "addr.sin_family == AF_INET");
}
