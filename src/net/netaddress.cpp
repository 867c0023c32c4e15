/*
 * Turns socket addresses and overlay names into the 16-byte form, classifies that form by its
 * leading bytes, and turns it back into text, socket addresses, keys and groups. The single-range
 * tests feed IsValidAddress and IsPubliclyRoutable; GetNetworkKind, RateReachability and
 * GetAddressGroup each ask IsPubliclyRoutable before looking closer. A change to one range test
 * can therefore shift kinds, ratings and groups together. CService adds the port, converting
 * between host and network order where it meets a socket address.
 */
#include "net/netaddress.h"

#include "crypto/hash.h"
#include "util/check.h"
#include "util/strencodings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include <netdb.h>

namespace {

// Kinds that only the reachability rating tells apart.
enum ExtendedNetworkKind
{
    // Starts at NET_MAX so that the extra values cannot collide with a NetworkKind in the switches
    // of RateReachability.
    NET_EXT_UNKNOWN = NET_MAX,
    NET_EXT_TEREDO,
};

int GetExtendedNetworkKind(const CNetAddr* pAddr)
{
    if (pAddr == nullptr) return NET_EXT_UNKNOWN;
    // Tested before GetNetworkKind, which would report a Teredo address as plain NET_IPV6.
    if (pAddr->IsTeredo()) return NET_EXT_TEREDO;
    return pAddr->GetNetworkKind();
}

// Reads as many bytes at p as the prefix has, so p must hold at least that many; the longest
// prefix used here is the full 16 bytes.
bool StartsWith(const unsigned char* p, std::initializer_list<unsigned char> prefix)
{
    return std::equal(prefix.begin(), prefix.end(), p);
}

} // namespace

NetworkKind ParseNetworkName(std::string strName)
{
    // The cast to unsigned char matters: std::tolower is undefined for negative values other than
    // EOF, which a plain char above 127 can be.
    std::transform(strName.begin(), strName.end(), strName.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (strName == "ipv4") return NET_IPV4;
    if (strName == "ipv6") return NET_IPV6;
    if (strName == "tor") return NET_TOR;
    if (strName == "i2p") return NET_I2P;
    return NET_NONE;
}

CNetAddr::CNetAddr(const struct in_addr& ipv4Addr)
{
    std::memcpy(ipBytes, IPV4_MAPPED_PREFIX, sizeof(IPV4_MAPPED_PREFIX));
    // An in_addr is already in network order, so a plain copy puts a of a.b.c.d into byte 12.
    std::memcpy(ipBytes + 12, &ipv4Addr, 4);
}

CNetAddr::CNetAddr(const struct in6_addr& ipv6Addr)
{
    std::memcpy(ipBytes, &ipv6Addr, sizeof(ipBytes));
}

bool CNetAddr::SetFromOverlayName(const std::string& strName)
{
    const unsigned char* pPrefix = nullptr;
    size_t nSuffix = 0;
    static const std::string strOnion = ".onion", strGarlic = ".oc.b32.i2p";
    auto endsWith = [&](const std::string& strSuffix) {
        // Strictly longer, so a bare ".onion" with no name before it does not match. The
        // comparison is case-sensitive.
        return strName.size() > strSuffix.size() &&
               strName.compare(strName.size() - strSuffix.size(), strSuffix.size(), strSuffix) == 0;
    };
    if (endsWith(strOnion)) {
        pPrefix = ONIONCAT_PREFIX;
        nSuffix = strOnion.size();
    } else if (endsWith(strGarlic)) {
        pPrefix = GARLICAT_PREFIX;
        nSuffix = strGarlic.size();
    } else {
        return false;
    }
    std::vector<unsigned char> vch = Base32ToBytes(strName.substr(0, strName.size() - nSuffix).c_str());
    // Ten bytes are 80 bits, or 16 Base32 characters, and fill exactly what the 6-byte prefix
    // leaves free. Checking before the copies keeps the address unchanged on failure.
    if (vch.size() != 10) return false;
    std::memcpy(ipBytes, pPrefix, 6);
    std::memcpy(ipBytes + 6, vch.data(), 10);
    return true;
}

bool CNetAddr::IsIPv4Mapped() const
{
    return std::memcmp(ipBytes, IPV4_MAPPED_PREFIX, sizeof(IPV4_MAPPED_PREFIX)) == 0;
}

bool CNetAddr::IsTorAddress() const
{
    return std::memcmp(ipBytes, ONIONCAT_PREFIX, sizeof(ONIONCAT_PREFIX)) == 0;
}

bool CNetAddr::IsI2PAddress() const
{
    return std::memcmp(ipBytes, GARLICAT_PREFIX, sizeof(GARLICAT_PREFIX)) == 0;
}

bool CNetAddr::IsPrivateIPv4() const
{
    if (!IsIPv4Mapped()) return false;
    unsigned char a = ipBytes[12], b = ipBytes[13];
    return a == 10 || (a == 192 && b == 168) || (a == 172 && b >= 16 && b <= 31);
}

bool CNetAddr::IsLinkLocalIPv4() const
{
    return IsIPv4Mapped() && ipBytes[12] == 169 && ipBytes[13] == 254;
}

bool CNetAddr::IsDocumentationRange() const
{
    return StartsWith(ipBytes, {0x20, 0x01, 0x0d, 0xb8});
}

bool CNetAddr::Is6to4() const
{
    return StartsWith(ipBytes, {0x20, 0x02});
}

bool CNetAddr::IsTeredo() const
{
    return StartsWith(ipBytes, {0x20, 0x01, 0x00, 0x00});
}

bool CNetAddr::IsUniqueLocal() const
{
    // The mask ignores the lowest bit, so both fc and fd match. The Tor and I2P prefixes start
    // with fd and match too, which is why IsPubliclyRoutable has to except them.
    return (ipBytes[0] & 0xfe) == 0xfc;
}

bool CNetAddr::IsOrchid() const
{
    // A /28 ends inside byte 3: three whole bytes and the high half of the fourth, so 2001:10:: to
    // 2001:1f:: match.
    return StartsWith(ipBytes, {0x20, 0x01, 0x00}) && (ipBytes[3] & 0xf0) == 0x10;
}

bool CNetAddr::IsLinkLocalIPv6() const
{
    // Compares 64 bits, so fe80:0:0:0:: matches but fe80:1:: does not.
    return StartsWith(ipBytes, {0xfe, 0x80, 0, 0, 0, 0, 0, 0});
}

bool CNetAddr::IsNat64() const
{
    return StartsWith(ipBytes, {0x00, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0});
}

bool CNetAddr::IsIPv4Translated() const
{
    return StartsWith(ipBytes, {0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0, 0});
}

bool CNetAddr::IsLocalHost() const
{
    if (IsIPv4Mapped() && (ipBytes[12] == 127 || ipBytes[12] == 0)) return true;
    return StartsWith(ipBytes, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
}

bool CNetAddr::IsValidAddress() const
{
    // The IPv4-mapped prefix three bytes early: the form a peer's malformed address takes.
    if (StartsWith(ipBytes, {0, 0, 0, 0, 0, 0, 0, 0xff, 0xff})) return false;

    static const unsigned char zero[16] = {};
    if (std::memcmp(ipBytes, zero, sizeof(ipBytes)) == 0) return false;

    if (IsDocumentationRange()) return false;

    if (IsIPv4Mapped()) {
        static const unsigned char none[4] = {0xff, 0xff, 0xff, 0xff};
        if (std::memcmp(ipBytes + 12, none, 4) == 0) return false;
        if (std::memcmp(ipBytes + 12, zero, 4) == 0) return false;
    }
    return true;
}

bool CNetAddr::IsPubliclyRoutable() const
{
    return IsValidAddress() && !IsPrivateIPv4() && !IsLinkLocalIPv4() && !IsLinkLocalIPv6() && !IsOrchid() &&
           !IsLocalHost() && !(IsUniqueLocal() && !IsTorAddress() && !IsI2PAddress());
}

NetworkKind CNetAddr::GetNetworkKind() const
{
    if (!IsPubliclyRoutable()) return NET_NONE;
    if (IsIPv4Mapped()) return NET_IPV4;
    if (IsTorAddress()) return NET_TOR;
    if (IsI2PAddress()) return NET_I2P;
    return NET_IPV6;
}

// The own kind picks the outer case, the partner's kind the rating within it. A null partner
// counts as NET_EXT_UNKNOWN, while one that is not routable gives NET_NONE; both end in the
// default branches.
ReachabilityRating CNetAddr::RateReachability(const CNetAddr* pPartner) const
{
    if (!IsPubliclyRoutable()) return RATE_UNREACHABLE;

    int nOwn = GetExtendedNetworkKind(this);
    int nPartner = GetExtendedNetworkKind(pPartner);
    // Consulted only when both sides are IPv6: a 6to4 address then rates 3 instead of the 5 of a
    // native one.
    bool fTunnelled = Is6to4() || IsNat64() || IsIPv4Translated();

    switch (nOwn) {
    case NET_IPV4:
        return nPartner == NET_I2P ? RATE_DEFAULT : RATE_IPV4;
    case NET_IPV6:
        switch (nPartner) {
        case NET_IPV6:
            return fTunnelled ? RATE_IPV6_TUNNELLED : RATE_IPV6_NATIVE;
        case NET_IPV4:
        case NET_TOR:
        case NET_I2P:
            return RATE_DEFAULT;
        default: // unknown partner, Teredo
            return RATE_IPV6_TUNNELLED;
        }
    case NET_TOR:
    case NET_I2P:
        if (nPartner == nOwn) return RATE_SAME_OVERLAY;
        if (nPartner == NET_IPV4 || nPartner == NET_IPV6 || nPartner == NET_TOR || nPartner == NET_I2P ||
            nPartner == NET_EXT_TEREDO)
            return RATE_DEFAULT;
        // Reached when the partner is null or not routable.
        return RATE_SAME_OVERLAY;
    case NET_EXT_TEREDO:
        switch (nPartner) {
        case NET_IPV4:
        case NET_TOR:
        case NET_I2P:
            return RATE_DEFAULT;
        default: // unknown partner, IPv6, Teredo
            return RATE_TEREDO;
        }
    }
    return RATE_DEFAULT;
}

uint64_t CNetAddr::GetHash64() const
{
    return DoubleSha256Bytes(ipBytes, sizeof(ipBytes)).GetLow64();
}

std::vector<unsigned char> CNetAddr::GetAddressGroup() const
{
    std::vector<unsigned char> vchRet;
    int nClass = 2;
    int nStartByte = 0;
    int nBits = 32;

    if (!IsPubliclyRoutable()) {
        nClass = 0;
        nBits = 0;
    } else if (IsIPv4Mapped() || IsIPv4Translated() || IsNat64()) {
        nClass = 1;
        nStartByte = 12;
        nBits = 16;
    } else if (Is6to4()) {
        nClass = 1;
        nStartByte = 2;
        nBits = 16;
    } else if (IsTeredo()) {
        // The client's IPv4 address is held inverted in the last four bytes.
        return {1, static_cast<unsigned char>(ipBytes[12] ^ 0xff), static_cast<unsigned char>(ipBytes[13] ^ 0xff)};
    } else if (IsTorAddress()) {
        nClass = 3;
        nStartByte = 6;
        nBits = 4;
    } else if (IsI2PAddress()) {
        nClass = 4;
        nStartByte = 6;
        nBits = 4;
    } else if (StartsWith(ipBytes, {0x20, 0x11, 0x04, 0x70})) {
        nBits = 36;
    }

    vchRet.push_back(static_cast<unsigned char>(nClass));
    while (nBits >= 8) {
        vchRet.push_back(ipBytes[nStartByte]);
        nStartByte++;
        nBits -= 8;
    }
    // With the 4 bits of Tor and I2P the low half is set to ones: a byte 6 of a7 becomes af, and
    // all sixteen values a0 to af share that group.
    if (nBits > 0) vchRet.push_back(static_cast<unsigned char>(ipBytes[nStartByte] | ((1 << nBits) - 1)));
    return vchRet;
}

bool CNetAddr::GetIPv4Address(struct in_addr* pipv4Addr) const
{
    if (!IsIPv4Mapped()) return false;
    std::memcpy(pipv4Addr, ipBytes + 12, 4);
    return true;
}

std::string CNetAddr::ToIPString() const
{
    if (IsTorAddress()) return BytesToBase32(ipBytes + 6, 10) + ".onion";
    if (IsI2PAddress()) return BytesToBase32(ipBytes + 6, 10) + ".oc.b32.i2p";
    if (IsIPv4Mapped()) {
        struct sockaddr_in sin;
        std::memset(&sin, 0, sizeof(sin));
        sin.sin_family = AF_INET;
        std::memcpy(&sin.sin_addr, ipBytes + 12, 4);
        char host[1025] = "";
        // NI_NUMERICHOST keeps this to number formatting with no name lookup; if the call fails,
        // the line below builds the dotted text by hand.
        if (getnameinfo(reinterpret_cast<const struct sockaddr*>(&sin), sizeof(sin), host, sizeof(host), nullptr,
                        0, NI_NUMERICHOST) == 0)
            return host;
        return FormatString("%u.%u.%u.%u", ipBytes[12], ipBytes[13], ipBytes[14], ipBytes[15]);
    }
    // Every group written out, zero groups too.
    unsigned int g[8];
    for (int i = 0; i < 8; i++)
        g[i] = (static_cast<unsigned int>(ipBytes[2 * i]) << 8) | ipBytes[2 * i + 1];
    return FormatString("%x:%x:%x:%x:%x:%x:%x:%x", g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7]);
}

CService::CService(const struct sockaddr_in& addr) : CNetAddr(addr.sin_addr), nPort(ntohs(addr.sin_port))
{
    // A wrong family is a caller error here; SetFromSockaddr tests it first and returns false
    // instead.
    ALWAYS_ASSERT(addr.sin_family == AF_INET);
}

bool CService::SetFromSockaddr(const struct sockaddr* paddr)
{
    if (paddr->sa_family != AF_INET) return false;
    *this = CService(*reinterpret_cast<const struct sockaddr_in*>(paddr));
    return true;
}

bool CService::FillSockaddr(struct sockaddr* paddr, int* paddrlen) const
{
    // *paddrlen is the buffer size on entry and the used size on return. Both conditions are
    // tested before anything is written.
    if (!IsIPv4Mapped() || *paddrlen < static_cast<int>(sizeof(struct sockaddr_in))) return false;
    *paddrlen = sizeof(struct sockaddr_in);
    struct sockaddr_in* paddrin = reinterpret_cast<struct sockaddr_in*>(paddr);
    // Clears the padding of sockaddr_in as well, so no stale bytes remain in it.
    std::memset(paddrin, 0, sizeof(*paddrin));
    paddrin->sin_family = AF_INET;
    GetIPv4Address(&paddrin->sin_addr);
    paddrin->sin_port = htons(nPort);
    return true;
}

// Gives 18 bytes, port 8080 ending in 1f 90. With the high byte first, comparing keys byte by byte
// orders them as operator< orders the services.
std::vector<unsigned char> CService::GetKeyBytes() const
{
    std::vector<unsigned char> vKey(ipBytes, ipBytes + sizeof(ipBytes));
    vKey.push_back(static_cast<unsigned char>(nPort >> 8));
    vKey.push_back(static_cast<unsigned char>(nPort & 0xff));
    return vKey;
}

std::string CService::ToPortString() const
{
    return FormatString("%i", nPort);
}

std::string CService::ToIPPortString() const
{
    // These texts contain no colon, so the port can follow directly; IPv6 groups need brackets to
    // keep the port apart.
    if (IsIPv4Mapped() || IsTorAddress() || IsI2PAddress()) return ToIPString() + ":" + ToPortString();
    return "[" + ToIPString() + "]:" + ToPortString();
}
