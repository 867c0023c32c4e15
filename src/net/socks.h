// The client side of SOCKS 4 and SOCKS 5 (no authentication), on a socket already connected to the
// proxy. Every failure closes the socket, logs its reason and returns false. Each wait for the
// proxy's answer is bounded by nConnectTimeoutMillis, so a proxy that accepts and then stays
// silent cannot hold the calling thread.
#ifndef SOLVENAR_NET_SOCKS_H
#define SOLVENAR_NET_SOCKS_H

#include "compat/socket.h"
#include "net/netaddress.h"

#include <string>

// SOCKS 4 CONNECT to an IPv4 destination.
bool NegotiateSocks4(const CService& addrDest, SOCKET& hSocket);
// SOCKS 5 CONNECT to a destination given as text (a name of at most 255 characters, or an address
// text), which the proxy resolves.
bool NegotiateSocks5(const std::string& strDest, int nPort, SOCKET& hSocket);

#endif // SOLVENAR_NET_SOCKS_H
