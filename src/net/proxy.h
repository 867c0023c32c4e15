// The proxy settings of outbound connections: one SOCKS proxy per network kind, and one SOCKS 5
// proxy for destinations given by a name that does not resolve here. Start-up fills them before
// the network threads run; the settings window may replace them at any time while connecting
// threads read them, so every access goes through the functions below (under the network state's
// cs_proxyInfos, a leaf lock).
#ifndef SOLVENAR_NET_PROXY_H
#define SOLVENAR_NET_PROXY_H

#include "net/netaddress.h"

#include <atomic>

// A proxy: its address and SOCKS version (0 = no proxy, 4 or 5).
struct CProxyEntry
{
    CService addrProxy;
    int nSocksVersion = 0;
};

// The default connect time-out of every outbound connection in milliseconds (-timeout); the
// network state's nConnectTimeoutMillis holds the one in use, which also bounds each wait for a
// proxy's answer.
inline constexpr int DEFAULT_CONNECT_TIMEOUT_MILLIS = 5000;

// net must lie in 0 to NET_MAX - 1. Version 0 clears the proxy of the network; version 4 or 5
// with a valid address sets it; anything else is refused (false, nothing changed).
bool SetNetworkProxy(NetworkKind net, const CService& addrProxy, int nSocksVersion);
// The proxy address of a network, when it has one.
bool GetNetworkProxy(NetworkKind net, CService& addrProxyOut);
// The whole entry (version 0 when the network has no proxy).
CProxyEntry GetNetworkProxyEntry(NetworkKind net);
// Version 0 clears the host-name proxy, version 5 with a valid address sets it; anything else
// (SOCKS 4 too) is refused.
bool SetHostnameProxy(const CService& addrProxy, int nSocksVersion);
bool HaveHostnameProxy();
CProxyEntry GetHostnameProxyEntry();
// Whether addr (port not compared) is the proxy of some network.
bool IsProxyAddress(const CNetAddr& addr);

#endif // SOLVENAR_NET_PROXY_H
