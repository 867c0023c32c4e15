// Network addresses: CNetAddr, 16 bytes laid out like an IPv6 address (IPv4 addresses mapped into
// ::ffff:0:0/96, Tor and I2P names under their 6-byte prefixes), and CService, an address with a
// 16-bit port held in host order and serialized big-endian.
#ifndef SOLVENAR_NET_NETADDRESS_H
#define SOLVENAR_NET_NETADDRESS_H

#include "serialize/serialize.h"

#include <cstdint>
#include <cstring>
#include <string>

#include <netinet/in.h>
#include <sys/socket.h>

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

    void SetAddress(const CNetAddr& other) { std::memcpy(ipBytes, other.ipBytes, sizeof(ipBytes)); }
    // Sets all 16 bytes from p.
    void SetRawBytes(const unsigned char* p) { std::memcpy(ipBytes, p, sizeof(ipBytes)); }
    unsigned char GetByte(int n) const { return ipBytes[n]; }
    const unsigned char* GetRawBytes() const { return ipBytes; }

    bool IsIPv4Mapped() const;
    bool IsTorAddress() const;
    bool IsI2PAddress() const;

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
