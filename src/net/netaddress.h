// Network addresses: CNetAddr, 16 bytes laid out like an IPv6 address (IPv4 addresses mapped into
// ::ffff:0:0/96, Tor and I2P names under their 6-byte prefixes), and CService, an address with a
// 16-bit port held in host order and serialized big-endian.
#ifndef SOLVENAR_NET_NETADDRESS_H
#define SOLVENAR_NET_NETADDRESS_H

#include "serialize/serialize.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>

// Network kinds of a publicly routable address; NET_NONE for every address that is not.
enum NetworkKind
{
    NET_NONE = 0,
    NET_IPV4 = 1,
    NET_IPV6 = 2,
    NET_TOR = 3,
    NET_I2P = 4,

    NET_MAX = 5, // number of kinds: the size of per-network tables
};

// How well a local address can be reached from a partner address; higher is better.
enum ReachabilityRating
{
    RATE_UNREACHABLE = 0,
    RATE_DEFAULT = 1,
    RATE_TEREDO = 2,
    RATE_IPV6_TUNNELLED = 3,
    RATE_IPV4 = 4,
    RATE_IPV6_NATIVE = 5,
    RATE_SAME_OVERLAY = 6,
};

// "ipv4", "ipv6", "tor" or "i2p" in any letter case; NET_NONE for any other text.
NetworkKind ParseNetworkName(std::string strName);

// Bytes 0-11 of an IPv4 address; bytes 12-15 are a.b.c.d.
inline constexpr unsigned char IPV4_MAPPED_PREFIX[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
// Bytes 0-5 of a Tor address; bytes 6-15 are the 10 bytes that the ".onion" name encodes.
inline constexpr unsigned char ONIONCAT_PREFIX[6] = {0xfd, 0x87, 0xd8, 0x7e, 0xeb, 0x43};
// Bytes 0-5 of an I2P address; bytes 6-15 are the 10 bytes that the ".oc.b32.i2p" name encodes.
inline constexpr unsigned char GARLICAT_PREFIX[6] = {0xfd, 0x60, 0xdb, 0x4d, 0xdd, 0xb5};

class CNetAddr
{
protected:
    unsigned char ipBytes[16]; // network order, most significant first

public:
    CNetAddr() { std::memset(ipBytes, 0, sizeof(ipBytes)); }
    explicit CNetAddr(const struct in_addr& ipv4Addr);
    explicit CNetAddr(const struct in6_addr& ipv6Addr);
    // The first address the text resolves to (host names only when fAllowLookup is set), else
    // the zero address.
    explicit CNetAddr(const char* pszName, bool fAllowLookup = false);
    explicit CNetAddr(const std::string& strName, bool fAllowLookup = false);

    void SetAddress(const CNetAddr& other) { std::memcpy(ipBytes, other.ipBytes, sizeof(ipBytes)); }
    // Sets all 16 bytes from p.
    void SetRawBytes(const unsigned char* p) { std::memcpy(ipBytes, p, sizeof(ipBytes)); }
    unsigned char GetByte(int n) const { return ipBytes[n]; }
    const unsigned char* GetRawBytes() const { return ipBytes; }

    // A ".onion" or ".oc.b32.i2p" name whose Base32 part decodes to exactly 10 bytes sets the
    // address under the Tor or I2P prefix, true; any other text: false, the address unchanged.
    bool SetFromOverlayName(const std::string& strName);

    // Classification by the leading bytes.
    bool IsIPv4Mapped() const;          // ::ffff:0:0/96
    bool IsTorAddress() const;          // OnionCat fd87:d87e:eb43::/48
    bool IsI2PAddress() const;          // GarliCat fd60:db4d:ddb5::/48
    bool IsPrivateIPv4() const;         // 10/8, 192.168/16, 172.16/12
    bool IsLinkLocalIPv4() const;       // 169.254/16
    bool IsDocumentationRange() const;  // 2001:db8::/32
    bool Is6to4() const;                // 2002::/16
    bool IsTeredo() const;              // 2001::/32
    bool IsUniqueLocal() const;         // fc00::/7
    bool IsOrchid() const;              // 2001:10::/28
    bool IsLinkLocalIPv6() const;       // fe80::/64
    bool IsNat64() const;               // 64:ff9b::/96
    bool IsIPv4Translated() const;      // ::ffff:0:0:0/96
    bool IsLocalHost() const;           // 127/8, 0/8, ::1

    // Not all zero, not 0.0.0.0 or 255.255.255.255, not in the documentation range, and not of the
    // malformed IPv4-mapped form whose prefix sits three bytes early.
    bool IsValidAddress() const;
    // Valid and in none of the private, link-local, ORCHID, local or unique-local ranges (Tor and
    // I2P addresses excepted from the last).
    bool IsPubliclyRoutable() const;
    // NET_NONE when not publicly routable, else the kind of the address.
    NetworkKind GetNetworkKind() const;
    // How well this (local) address suits being announced to a peer at *pPartner (may be null).
    ReachabilityRating RateReachability(const CNetAddr* pPartner = nullptr) const;

    // The first 8 bytes of the double SHA-256 of the 16 bytes, little-endian.
    uint64_t GetHash64() const;
    // Addresses with equal groups count as one network neighbourhood: 00 for every address that
    // is not routable, 01 a b for IPv4 a.b.c.d (also embedded in 6to4, Teredo, NAT64 and
    // IPv4-translated addresses), 03 or 04 and 4 bits for Tor and I2P, 02 and the /32 for IPv6.
    std::vector<unsigned char> GetAddressGroup() const;

    // When the address is IPv4-mapped: its 4 bytes into *pipv4Addr, true; else false.
    bool GetIPv4Address(struct in_addr* pipv4Addr) const;

    // Dotted decimal for IPv4, the Base32 name for Tor and I2P, else eight hex groups.
    std::string ToIPString() const;
    std::string ToText() const { return ToIPString(); }

    friend bool operator==(const CNetAddr& a, const CNetAddr& b)
    {
        return std::memcmp(a.ipBytes, b.ipBytes, sizeof(a.ipBytes)) == 0;
    }
    friend bool operator!=(const CNetAddr& a, const CNetAddr& b) { return !(a == b); }
    // The 16 bytes as unsigned bytes, the first differing byte deciding.
    friend bool operator<(const CNetAddr& a, const CNetAddr& b)
    {
        return std::memcmp(a.ipBytes, b.ipBytes, sizeof(a.ipBytes)) < 0;
    }

    IMPLEMENT_SERIALIZE(READWRITE(FLATDATA(ipBytes));)
};

class CService : public CNetAddr
{
protected:
    uint16_t nPort; // host order

public:
    CService() : nPort(0) {}
    CService(const CNetAddr& addr, uint16_t nPortIn) : CNetAddr(addr), nPort(nPortIn) {}
    CService(const struct in_addr& ipv4Addr, uint16_t nPortIn) : CNetAddr(ipv4Addr), nPort(nPortIn) {}
    // "host", "host:port" or "[host]:port"; the port defaults to nDefaultPort. Stays all zero when
    // the text does not resolve (host names only when fAllowLookup is set).
    explicit CService(const char* pszName, int nDefaultPort = 0, bool fAllowLookup = false);
    explicit CService(const std::string& strName, int nDefaultPort = 0, bool fAllowLookup = false);
    // The family must be AF_INET.
    explicit CService(const struct sockaddr_in& addr);

    // For an AF_INET socket address: set address and port, true; otherwise false, nothing changed.
    bool SetFromSockaddr(const struct sockaddr* paddr);
    // For an IPv4-mapped address and *paddrlen of at least 16: fill the 16 bytes of an AF_INET
    // socket address, set *paddrlen to 16, true; otherwise false, nothing written.
    bool FillSockaddr(struct sockaddr* paddr, int* paddrlen) const;

    uint16_t GetPortNumber() const { return nPort; }
    void SetPortNumber(uint16_t nPortIn) { nPort = nPortIn; }

    std::string ToPortString() const;
    // "a.b.c.d:port" for IPv4, Tor and I2P, "[ipv6]:port" for the rest.
    std::string ToIPPortString() const;
    std::string ToText() const { return ToIPPortString(); }

    // The 16 address bytes, then the port's high and low byte.
    std::vector<unsigned char> GetKeyBytes() const;

    friend bool operator==(const CService& a, const CService& b)
    {
        return static_cast<const CNetAddr&>(a) == static_cast<const CNetAddr&>(b) && a.nPort == b.nPort;
    }
    friend bool operator!=(const CService& a, const CService& b) { return !(a == b); }
    friend bool operator<(const CService& a, const CService& b)
    {
        const CNetAddr& aa = a;
        const CNetAddr& bb = b;
        return aa < bb || (aa == bb && a.nPort < b.nPort);
    }

    // 16 address bytes, then the port big-endian.
    // clang-format off
    IMPLEMENT_SERIALIZE(
        READWRITE(FLATDATA(ipBytes));
        unsigned char portBytes[2] = {static_cast<unsigned char>(nPort >> 8),
                                      static_cast<unsigned char>(nPort & 0xff)};
        READWRITE(FLATDATA(portBytes));
        if (fRead)
            nPort = static_cast<uint16_t>((portBytes[0] << 8) | portBytes[1]);
    )
    // clang-format on
};

#endif // SOLVENAR_NET_NETADDRESS_H
