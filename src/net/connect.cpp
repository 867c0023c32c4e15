/*
 * Opens outbound TCP connections, with or without a SOCKS proxy. ConnectDirect does the socket
 * work: it switches the socket to non-blocking so that poll can limit the wait, then back to
 * blocking for its users. ConnectSocket and ConnectSocketToName choose the endpoint to reach, the
 * destination itself or its proxy, and run the SOCKS handshake on the socket ConnectDirect gave
 * them. hSocketRet starts as INVALID_SOCKET and is set only after the last step succeeded.
 */
#include "net/connect.h"

#include "net/lookup.h"
#include "net/netstate.h"
#include "net/socks.h"
#include "util/log.h"
#include "util/time.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

bool SetBlocking(SOCKET hSocket, bool fBlocking)
{
    // The current flags are read first because F_SETFL replaces the whole set; only O_NONBLOCK may
    // change.
    int nFlags = fcntl(hSocket, F_GETFL, 0);
    if (nFlags == -1) return false;
    nFlags = fBlocking ? (nFlags & ~O_NONBLOCK) : (nFlags | O_NONBLOCK);
    return fcntl(hSocket, F_SETFL, nFlags) != -1;
}

// Waits for a non-blocking connect to finish; false (logged) on a time-out or a failure.
bool WaitForConnect(SOCKET hSocket, int nTimeoutMillis)
{
    // A fixed deadline keeps the total wait within nTimeoutMillis even when signals interrupt poll
    // and the loop starts again.
    const int64_t nDeadline = GetUnixTimeMillis() + nTimeoutMillis;
    while (true) {
        // Clamped at 0, since poll takes a negative time-out as a wait without end.
        int64_t nLeft = std::max<int64_t>(nDeadline - GetUnixTimeMillis(), 0);
        struct pollfd pfd = {hSocket, POLLOUT, 0};
        int nReady = poll(&pfd, 1, static_cast<int>(nLeft));
        if (nReady < 0 && errno == EINTR) continue;
        if (nReady == 0) {
            WriteDebugLog("connection timeout\n");
            return false;
        }
        if (nReady < 0) {
            WriteDebugLog("select() for connection failed: %i\n", GetLastSocketError());
            return false;
        }
        break;
    }
    // poll also wakes for a connection that failed, so readiness alone proves nothing; SO_ERROR
    // holds the outcome, 0 meaning connected.
    int nError = 0;
    socklen_t nLen = sizeof(nError);
    if (getsockopt(hSocket, SOL_SOCKET, SO_ERROR, &nError, &nLen) == SOCKET_ERROR) {
        WriteDebugLog("getsockopt() for connection failed: %i\n", GetLastSocketError());
        return false;
    }
    if (nError != 0) {
        WriteDebugLog("connect() failed after select(): %s\n", std::strerror(nError));
        return false;
    }
    return true;
}

} // namespace

bool ConnectDirect(const CService& addrConnect, SOCKET& hSocketRet, int nTimeoutMillis)
{
    hSocketRet = INVALID_SOCKET;

    struct sockaddr_in sockaddr;
    int nLen = sizeof(sockaddr);
    if (!addrConnect.FillSockaddr(reinterpret_cast<struct sockaddr*>(&sockaddr), &nLen)) {
        WriteDebugLog("Cannot connect to %s: unsupported network\n", addrConnect.ToText().c_str());
        return false;
    }

    SOCKET hSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (hSocket == INVALID_SOCKET) return false;
    // This must come before connect, which would otherwise block for as long as the system likes
    // and ignore nTimeoutMillis.
    if (!SetBlocking(hSocket, false)) {
        CloseSocket(hSocket);
        return false;
    }

    if (connect(hSocket, reinterpret_cast<struct sockaddr*>(&sockaddr), nLen) == SOCKET_ERROR) {
        int nError = GetLastSocketError();
        // EINTR: the connection goes on in the background, as for EINPROGRESS.
        if (nError == EINPROGRESS || nError == EINTR) {
            if (!WaitForConnect(hSocket, nTimeoutMillis)) {
                CloseSocket(hSocket);
                return false;
            }
        } else if (nError != EISCONN) {
            WriteDebugLog("connect() failed: %i\n", nError);
            CloseSocket(hSocket);
            return false;
        }
    }

    if (!SetBlocking(hSocket, true)) {
        CloseSocket(hSocket);
        return false;
    }
    hSocketRet = hSocket;
    return true;
}

bool ConnectSocket(const CService& addrDest, SOCKET& hSocketRet, int nTimeoutMillis)
{
    hSocketRet = INVALID_SOCKET;
    CProxyEntry proxy = GetNetworkProxyEntry(addrDest.GetNetworkKind());
    // Version 0 stands for no proxy on this kind of network.
    if (proxy.nSocksVersion == 0) return ConnectDirect(addrDest, hSocketRet, nTimeoutMillis);

    SOCKET hSocket;
    if (!ConnectDirect(proxy.addrProxy, hSocket, nTimeoutMillis)) return false;

    switch (proxy.nSocksVersion) {
    case 4:
        if (!NegotiateSocks4(addrDest, hSocket)) return false;
        break;
    case 5:
        // SOCKS5 gets the destination as text and port, while the SOCKS4 call above takes the
        // CService itself.
        if (!NegotiateSocks5(addrDest.ToIPString(), addrDest.GetPortNumber(), hSocket)) return false;
        break;
    default:
        CloseSocket(hSocket);
        return false;
    }
    hSocketRet = hSocket;
    return true;
}

bool ConnectSocketToName(CService& addr, SOCKET& hSocketRet, const char* pszDest, int nDefaultPort,
                         int nTimeoutMillis)
{
    hSocketRet = INVALID_SOCKET;
    int nPort = nDefaultPort;
    std::string strHost;
    SplitHostAndPort(std::string(pszDest), nPort, strHost);

    // With a host-name proxy set, names are not looked up here, so they reach the proxy
    // unresolved; a numeric address still parses and takes the ConnectSocket path below.
    bool fAllowLookup = NetState().fHostnameLookupAllowed && !HaveHostnameProxy();
    CService addrResolved(CNetAddr(strHost, fAllowLookup), static_cast<uint16_t>(nPort));
    if (addrResolved.IsValidAddress()) {
        addr = addrResolved;
        return ConnectSocket(addr, hSocketRet, nTimeoutMillis);
    }

    // From here on the destination is known only by name, so the caller gets the all-zero address
    // and strHost goes to the proxy, which must speak SOCKS5.
    addr = CService("0.0.0.0:0");
    CProxyEntry proxy = GetHostnameProxyEntry();
    if (proxy.nSocksVersion == 0) return false;
    SOCKET hSocket;
    if (!ConnectDirect(proxy.addrProxy, hSocket, nTimeoutMillis)) return false;
    if (!NegotiateSocks5(strHost, nPort, hSocket)) return false;
    hSocketRet = hSocket;
    return true;
}
