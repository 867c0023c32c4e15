#include "net/netaddress.h"

#include "util/strencodings.h"

#include <cassert>
#include <cstdio>

CNetAddr::CNetAddr(const struct in_addr& ipv4Addr)
{
    std::memcpy(ipBytes, IPV4_MAPPED_PREFIX, sizeof(IPV4_MAPPED_PREFIX));
    std::memcpy(ipBytes + 12, &ipv4Addr, 4);
}

CNetAddr::CNetAddr(const struct in6_addr& ipv6Addr)
{
    std::memcpy(ipBytes, &ipv6Addr, sizeof(ipBytes));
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
    char buf[64];
    if (IsIPv4Mapped()) {
        std::snprintf(buf, sizeof(buf), "%u.%u.%u.%u", ipBytes[12], ipBytes[13], ipBytes[14], ipBytes[15]);
        return buf;
    }
    unsigned int g[8];
    for (int i = 0; i < 8; i++)
        g[i] = (static_cast<unsigned int>(ipBytes[2 * i]) << 8) | ipBytes[2 * i + 1];
    std::snprintf(buf, sizeof(buf), "%x:%x:%x:%x:%x:%x:%x:%x", g[0], g[1], g[2], g[3], g[4], g[5], g[6],
                  g[7]);
    return buf;
}

CService::CService(const struct sockaddr_in& addr) : CNetAddr(addr.sin_addr), nPort(ntohs(addr.sin_port))
{
    assert(addr.sin_family == AF_INET);
}

bool CService::SetFromSockaddr(const struct sockaddr* paddr)
{
    if (paddr->sa_family != AF_INET) return false;
    *this = CService(*reinterpret_cast<const struct sockaddr_in*>(paddr));
    return true;
}

bool CService::FillSockaddr(struct sockaddr* paddr, int* paddrlen) const
{
    if (!IsIPv4Mapped() || *paddrlen < static_cast<int>(sizeof(struct sockaddr_in))) return false;
    *paddrlen = sizeof(struct sockaddr_in);
    struct sockaddr_in* paddrin = reinterpret_cast<struct sockaddr_in*>(paddr);
    std::memset(paddrin, 0, sizeof(*paddrin));
    paddrin->sin_family = AF_INET;
    GetIPv4Address(&paddrin->sin_addr);
    paddrin->sin_port = htons(nPort);
    return true;
}

std::string CService::ToPortString() const
{
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%i", nPort);
    return buf;
}

std::string CService::ToIPPortString() const
{
    if (IsIPv4Mapped() || IsTorAddress() || IsI2PAddress()) return ToIPString() + ":" + ToPortString();
    return "[" + ToIPString() + "]:" + ToPortString();
}
