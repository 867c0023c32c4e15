// Learning this node's public IPv4 address from HTTP services that echo the caller's address.
#ifndef SOLVENAR_NET_EXTERNALIP_H
#define SOLVENAR_NET_EXTERNALIP_H

#include "net/netaddress.h"
#include "net/outsidehosts.h"

#include <string>
#include <vector>

// The HTTP request sent to an echo service: the request line for the path, the Host, User-Agent
// and Connection lines, and the empty line.
std::string FormatEchoRequest(const CEchoServiceSetting& service);

// Sends the request to the endpoint and reads the answer: the first body line, or with a keyword
// the text after it in the first body line that holds it, cut at the first '<' and stripped of
// white space. The text is read as a numeric address (never resolved): true, with ipRet set, when
// it is valid and publicly routable. Each line must arrive within nLineTimeoutMillis.
bool QueryEchoService(const CService& addrConnect, const std::string& strRequest,
                      const std::string& strKeyword, CNetAddr& ipRet, int nLineTimeoutMillis);

// Two passes over the services: first each fixed address, then each host name resolved (the
// fixed address when it does not resolve). True at the first answer that QueryEchoService takes.
bool GetMyExternalIP(CNetAddr& ipRet, const std::vector<CEchoServiceSetting>& vServices,
                     int nLineTimeoutMillis);
// The same over the built-in services.
bool GetMyExternalIP(CNetAddr& ipRet);

// GetMyExternalIP over the services; an address found is logged and added as a local address
// with LOCAL_SCORE_HTTP.
void RunExternalIPDiscovery(const std::vector<CEchoServiceSetting>& vServices, int nLineTimeoutMillis);

// The thread entry ("talvern-ext-ip"): one discovery over the built-in services; the argument is
// not used.
void ThreadExternalIP(void* parg);

#endif // SOLVENAR_NET_EXTERNALIP_H
