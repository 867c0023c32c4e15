// Host texts to addresses: splitting off a port, overlay (Tor, I2P) names and the system resolver.
// The socket layer is IPv4 only, so the resolver is asked for IPv4 results only. Lookups report
// failure by their result and log nothing.
#ifndef SOLVENAR_NET_LOOKUP_H
#define SOLVENAR_NET_LOOKUP_H

#include "net/netaddress.h"

#include <atomic>

#include <netdb.h>

#include <string>
#include <vector>

// Whether host names, not only address texts, may go to the system resolver (-dns, default on)
// is the network state's fHostnameLookupAllowed.

// Longest host text that is resolved; a longer one is refused, never cut.
inline constexpr size_t MAX_HOST_NAME_LENGTH = 255;

// Splits "host:port", "[host]:port" or "host". port keeps its value unless the text carries a
// port of 1 to 65535; a port text of 0 or above 65535 is cut off all the same. A text with
// several colons and no brackets (a bare IPv6 address) stays whole.
void SplitHostAndPort(std::string strText, int& nPort, std::string& strHost);

// Empties vAddr, then fills it with the overlay address of a ".onion" / ".oc.b32.i2p" name, or with
// up to nMaxResults (0: no limit) IPv4 results of the resolver in its order; address texts only
// unless fAllowLookup. True when vAddr is not empty.
bool ResolveHostAddresses(const char* pszHost, std::vector<CNetAddr>& vAddr, unsigned int nMaxResults,
                          bool fAllowLookup);
// As ResolveHostAddresses, after dropping the brackets of "[host]"; an empty text or one longer
// than MAX_HOST_NAME_LENGTH is refused.
bool LookupHostAddresses(const char* pszName, std::vector<CNetAddr>& vAddr, unsigned int nMaxResults,
                         bool fAllowLookup);
// Each address a "host[:port]" text resolves to, with the text's port or nDefaultPort.
bool LookupServices(const char* pszName, std::vector<CService>& vAddr, int nDefaultPort, bool fAllowLookup,
                    unsigned int nMaxResults = 0);
// The first result of LookupServices; addr is set only on success.
bool LookupService(const char* pszName, CService& addr, int nDefaultPort, bool fAllowLookup);
// LookupService without name lookup: address texts only.
bool LookupServiceNumeric(const char* pszName, CService& addr, int nDefaultPort = 0);

// The system resolver (getaddrinfo and freeaddrinfo); tests put a fake in its place to see what is
// asked and to give results of their choosing.
struct CResolver
{
    int (*pfnResolve)(const char* pszHost, const char* pszService, const struct addrinfo* pHints,
                      struct addrinfo** ppResult);
    void (*pfnFree)(struct addrinfo* pResult);
};
// Installs a resolver (none: the system's) and returns the one it replaces.
CResolver SetResolver(const CResolver* pResolver);

#endif // SOLVENAR_NET_LOOKUP_H
