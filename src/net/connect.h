// Outbound TCP connections: directly with a time-out, through the SOCKS proxy of the destination's
// network, or to a destination text that may be a host name. Each leaves a connected, blocking
// socket in hSocketRet and returns true, or returns false with the socket closed. The socket layer
// is IPv4 only: other destinations are reached through a proxy or not at all.
#ifndef SOLVENAR_NET_CONNECT_H
#define SOLVENAR_NET_CONNECT_H

#include "compat/socket.h"
#include "net/netaddress.h"
#include "net/netstate.h"
#include "net/proxy.h"

// A plain TCP connection, waiting at most nTimeoutMillis for it.
bool ConnectDirect(const CService& addrConnect, SOCKET& hSocketRet, int nTimeoutMillis);
// Directly, or through the proxy of the destination's network kind.
bool ConnectSocket(const CService& addrDest, SOCKET& hSocketRet, int nTimeoutMillis = NetState().nConnectTimeoutMillis);
// A destination text "host[:port]" (port defaulting to nDefaultPort): resolved here when it can be
// (names only when lookups are allowed and no host-name proxy is set), else handed by name to the
// host-name proxy. addr is the resolved destination, or 0.0.0.0:0 when the proxy resolves it.
bool ConnectSocketToName(CService& addr, SOCKET& hSocketRet, const char* pszDest, int nDefaultPort,
                         int nTimeoutMillis = NetState().nConnectTimeoutMillis);

#endif // SOLVENAR_NET_CONNECT_H
