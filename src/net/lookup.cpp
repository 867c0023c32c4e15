/*
 * Turns host texts into addresses in layers: SplitHostAndPort cuts off the port,
 * ResolveHostAddresses tries overlay names and then the installed resolver, and the Lookup
 * functions and the constructors build on these two. The length limit is checked in the Lookup
 * functions, before the resolver is asked. The flag fAllowLookup is handed down through the layers
 * and takes effect in the resolver hints.
 */
#include "net/lookup.h"
#include "net/netstate.h"

#include <cstdlib>
#include <cstring>

#include <netdb.h>
#include <sys/socket.h>

CResolver SetResolver(const CResolver* pResolver)
{
    CResolver old = NetState().resolver;
    NetState().resolver = pResolver ? *pResolver : CResolver{getaddrinfo, freeaddrinfo};
    return old;
}

void SplitHostAndPort(std::string strText, int& nPort, std::string& strHost)
{
    size_t nColon = strText.find_last_of(':');
    if (nColon != std::string::npos) {
        // The nColon > 0 tests keep nColon - 1 from wrapping around. "[::1]:80" passes as
        // bracketed and "host:80" by its single colon, while "::1" has a second colon and no
        // brackets and stays whole.
        bool fBracketed = nColon > 0 && strText[0] == '[' && strText[nColon - 1] == ']';
        bool fMultiColon = nColon > 0 && strText.find_last_of(':', nColon - 1) != std::string::npos;
        if (nColon == 0 || fBracketed || !fMultiColon) {
            const char* pszPort = strText.c_str() + nColon + 1;
            char* pszEnd = nullptr;
            long n = std::strtol(pszPort, &pszEnd, 10);
            // The whole rest must parse as a number, so "host:80x" stays uncut. An empty rest
            // parses as 0: "host:" loses its colon and nPort keeps the caller's value, as it does
            // for "host:70000".
            if (pszEnd && *pszEnd == 0 && n >= 0) {
                strText = strText.substr(0, nColon);
                if (n > 0 && n < 0x10000) nPort = static_cast<int>(n);
            }
        }
    }
    if (strText.size() > 0 && strText[0] == '[' && strText[strText.size() - 1] == ']')
        strHost = strText.substr(1, strText.size() - 2);
    else
        strHost = strText;
}

bool ResolveHostAddresses(const char* pszHost, std::vector<CNetAddr>& vAddr, unsigned int nMaxResults,
                          bool fAllowLookup)
{
    vAddr.clear();
    {
        CNetAddr addr;
        // Decoded from the name itself, ahead of the resolver: a name accepted here causes no DNS
        // query, even with fAllowLookup.
        if (addr.SetFromOverlayName(std::string(pszHost))) {
            vAddr.push_back(addr);
            return true;
        }
    }

    struct addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    // Naming one socket type and protocol keeps getaddrinfo from listing the same address once per
    // socket type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    // AI_NUMERICHOST makes getaddrinfo fail on a host name instead of querying for it.
    hints.ai_flags = fAllowLookup ? 0 : AI_NUMERICHOST;

    struct addrinfo* aiRes = nullptr;
    if (NetState().resolver.pfnResolve(pszHost, nullptr, &hints, &aiRes) != 0) return false;

    // The limit counts the entries taken over, so skipped ones do not use it up.
    for (struct addrinfo* aiTrav = aiRes; aiTrav != nullptr && (nMaxResults == 0 || vAddr.size() < nMaxResults);
         aiTrav = aiTrav->ai_next) {
        if (aiTrav->ai_family == AF_INET && aiTrav->ai_addrlen >= sizeof(struct sockaddr_in))
            vAddr.push_back(CNetAddr(reinterpret_cast<struct sockaddr_in*>(aiTrav->ai_addr)->sin_addr));
    }
    NetState().resolver.pfnFree(aiRes);
    return !vAddr.empty();
}

bool LookupHostAddresses(const char* pszName, std::vector<CNetAddr>& vAddr, unsigned int nMaxResults,
                         bool fAllowLookup)
{
    std::string strHost(pszName);
    if (strHost.empty() || strHost.size() > MAX_HOST_NAME_LENGTH) return false;
    if (strHost.size() >= 2 && strHost.front() == '[' && strHost.back() == ']')
        strHost = strHost.substr(1, strHost.size() - 2);
    return ResolveHostAddresses(strHost.c_str(), vAddr, nMaxResults, fAllowLookup);
}

bool LookupServices(const char* pszName, std::vector<CService>& vAddr, int nDefaultPort, bool fAllowLookup,
                    unsigned int nMaxResults)
{
    if (pszName[0] == 0) return false;
    int nPort = nDefaultPort;
    std::string strHost;
    SplitHostAndPort(std::string(pszName), nPort, strHost);

    std::vector<CNetAddr> vIP;
    if (strHost.size() > MAX_HOST_NAME_LENGTH) return false;
    if (!ResolveHostAddresses(strHost.c_str(), vIP, nMaxResults, fAllowLookup)) return false;
    vAddr.resize(vIP.size());
    for (size_t i = 0; i < vIP.size(); i++)
        vAddr[i] = CService(vIP[i], static_cast<uint16_t>(nPort));
    return true;
}

bool LookupService(const char* pszName, CService& addr, int nDefaultPort, bool fAllowLookup)
{
    std::vector<CService> vService;
    if (!LookupServices(pszName, vService, nDefaultPort, fAllowLookup, 1)) return false;
    // Success means at least one result, so index 0 exists.
    addr = vService[0];
    return true;
}

bool LookupServiceNumeric(const char* pszName, CService& addr, int nDefaultPort)
{
    return LookupService(pszName, addr, nDefaultPort, false);
}

CNetAddr::CNetAddr(const char* pszName, bool fAllowLookup) : CNetAddr()
{
    std::vector<CNetAddr> vIP;
    // On failure the object keeps the value the default constructor gave it.
    if (LookupHostAddresses(pszName, vIP, 1, fAllowLookup)) *this = vIP[0];
}

CNetAddr::CNetAddr(const std::string& strName, bool fAllowLookup) : CNetAddr(strName.c_str(), fAllowLookup) {}

CService::CService(const char* pszName, int nDefaultPort, bool fAllowLookup) : CService()
{
    CService addr;
    if (LookupService(pszName, addr, nDefaultPort, fAllowLookup)) *this = addr;
}

CService::CService(const std::string& strName, int nDefaultPort, bool fAllowLookup)
    : CService(strName.c_str(), nDefaultPort, fAllowLookup)
{
}
