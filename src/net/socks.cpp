/*
 * Asks a SOCKS proxy, over a socket already connected to it, to open a connection to a
 * destination. Both negotiations send a request, read the reply in pieces of exactly known size
 * and leave the socket positioned at the first byte from the destination. On failure they close
 * the socket, so the caller must not use it afterwards. SOCKS4 passes an IPv4 address, SOCKS5
 * passes a host name that the proxy resolves.
 */
#include "net/socks.h"

#include "net/logtext.h"
#include "net/netstate.h"
#include "net/proxy.h"
#include "util/log.h"
#include "util/time.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <poll.h>
#include <sys/socket.h>

namespace {

// A short send counts as failure, since the rest is not retried; the requests here are at most a
// few hundred bytes.
bool SendAll(SOCKET hSocket, const char* pch, size_t nSize)
{
    ssize_t nSent = send(hSocket, pch, nSize, MSG_NOSIGNAL);
    return nSent >= 0 && static_cast<size_t>(nSent) == nSize;
}

// Receives exactly nSize bytes, waiting at most nConnectTimeoutMillis for them; false on a
// time-out, an error or the end of the connection.
bool ReceiveExact(SOCKET hSocket, char* pch, size_t nSize)
{
    // One deadline covers all nSize bytes, so a proxy that drips single bytes cannot extend it.
    // Each call starts a new one, so a whole negotiation may take several time-outs.
    const int64_t nDeadline = GetUnixTimeMillis() + NetState().nConnectTimeoutMillis;
    while (nSize > 0) {
        int64_t nLeft = nDeadline - GetUnixTimeMillis();
        if (nLeft <= 0) return false;
        struct pollfd pfd = {hSocket, POLLIN, 0};
        int nReady = poll(&pfd, 1, static_cast<int>(nLeft));
        // An interrupted wait starts over with the time that is left, not the full time-out.
        if (nReady < 0 && errno == EINTR) continue;
        if (nReady <= 0) return false;
        ssize_t nRead = recv(hSocket, pch, nSize, 0);
        if (nRead < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        // Zero is the end of the connection: the reply can no longer be completed.
        if (nRead <= 0) return false;
        pch += nRead;
        nSize -= static_cast<size_t>(nRead);
    }
    return true;
}

// Closes the socket and logs the reason in one step, so that each failing check can be a single
// return statement.
bool Fail(SOCKET& hSocket, const char* pszReason)
{
    CloseSocket(hSocket);
    return LogError("%s", pszReason);
}

// Reply codes of the SOCKS5 standard. Zero means success and is handled by the caller before this
// is reached.
const char* Socks5ReplyText(unsigned char nCode)
{
    switch (nCode) {
    case 0x01: return "Proxy error: general failure";
    case 0x02: return "Proxy error: connection not allowed";
    case 0x03: return "Proxy error: network unreachable";
    case 0x04: return "Proxy error: host unreachable";
    case 0x05: return "Proxy error: connection refused";
    case 0x06: return "Proxy error: TTL expired";
    case 0x07: return "Proxy error: protocol error";
    case 0x08: return "Proxy error: address type not supported";
    default: return "Proxy error: unknown";
    }
}

} // namespace

bool NegotiateSocks4(const CService& addrDest, SOCKET& hSocket)
{
    WriteDebugLog("SOCKS4 connecting %s\n", addrDest.ToText().c_str());
    // A SOCKS4 request has just four bytes for the address, so other destinations cannot be
    // expressed.
    if (!addrDest.IsIPv4Mapped()) return Fail(hSocket, "Proxy destination is not IPv4");

    struct sockaddr_in addr;
    int nLen = sizeof(addr);
    if (!addrDest.FillSockaddr(reinterpret_cast<struct sockaddr*>(&addr), &nLen) || addr.sin_family != AF_INET)
        return Fail(hSocket, "Cannot get proxy destination address");

    // Version 4, CONNECT, port and address in network order, the user id "user" and its 0.
    char pchRequest[13] = {4, 1};
    // Both fields are in network order already and are copied unchanged: port in bytes 2-3,
    // address in bytes 4-7.
    std::memcpy(pchRequest + 2, &addr.sin_port, 2);
    std::memcpy(pchRequest + 4, &addr.sin_addr, 4);
    // Five bytes, to include the terminating 0 that ends the user id; this fills bytes 8-12 of the
    // 13.
    std::memcpy(pchRequest + 8, "user", 5);
    if (!SendAll(hSocket, pchRequest, sizeof(pchRequest))) return Fail(hSocket, "Error sending to proxy");

    char pchReply[8];
    if (!ReceiveExact(hSocket, pchReply, sizeof(pchReply))) return Fail(hSocket, "Error reading proxy response");
    if (pchReply[1] != 0x5a) {
        CloseSocket(hSocket);
        // 0x5b is the proxy's plain refusal; anything else is worth a line.
        if (pchReply[1] != 0x5b) LogError("Proxy returned error %d", static_cast<signed char>(pchReply[1]));
        return false;
    }
    WriteDebugLog("SOCKS4 connected %s\n", addrDest.ToText().c_str());
    return true;
}

bool NegotiateSocks5(const std::string& strDest, int nPort, SOCKET& hSocket)
{
    WriteDebugLog("SOCKS5 connecting %s\n", EscapeForLog(strDest).c_str());
    // The request gives the name's length in a single byte, so 255 is the largest that fits.
    if (strDest.size() > 255) return Fail(hSocket, "Hostname too long");

    static const char pchGreeting[3] = {5, 1, 0}; // version 5, one method: no authentication
    if (!SendAll(hSocket, pchGreeting, sizeof(pchGreeting))) return Fail(hSocket, "Error sending to proxy");
    char pchChoice[2];
    if (!ReceiveExact(hSocket, pchChoice, sizeof(pchChoice))) return Fail(hSocket, "Error reading proxy response");
    // A second byte other than 0 means the proxy did not accept the one method offered.
    if (pchChoice[0] != 5 || pchChoice[1] != 0) return Fail(hSocket, "Proxy failed to initialize");

    // CONNECT to a name: version, command, reserved, type 3, length, the name, the port.
    std::vector<char> vRequest = {5, 1, 0, 3, static_cast<char>(strDest.size())};
    vRequest.insert(vRequest.end(), strDest.begin(), strDest.end());
    // The port goes high byte first: 8080 becomes 31 and 144. With an 11-character name the whole
    // request is 5 + 11 + 2 = 18 bytes.
    vRequest.push_back(static_cast<char>((nPort >> 8) & 0xff));
    vRequest.push_back(static_cast<char>(nPort & 0xff));
    if (!SendAll(hSocket, vRequest.data(), vRequest.size())) return Fail(hSocket, "Error sending to proxy");

    char pchReply[4];
    if (!ReceiveExact(hSocket, pchReply, sizeof(pchReply))) return Fail(hSocket, "Error reading proxy response");
    if (pchReply[0] != 5) return Fail(hSocket, "Proxy failed to accept request");
    if (pchReply[1] != 0) return Fail(hSocket, Socks5ReplyText(static_cast<unsigned char>(pchReply[1])));
    if (pchReply[2] != 0) return Fail(hSocket, "Error: malformed proxy response");

    // The bound address and port are read and dropped.
    char pchBound[256];
    bool fRead;
    // The address type sets how many bytes follow: 4 for IPv4, 16 for IPv6, or a length byte and a
    // name. Left unread, they would be taken for the destination's first data.
    switch (pchReply[3]) {
    case 0x01:
        fRead = ReceiveExact(hSocket, pchBound, 4);
        break;
    case 0x04:
        fRead = ReceiveExact(hSocket, pchBound, 16);
        break;
    case 0x03: {
        // Unsigned, so that a length of 200 stays 200 instead of turning negative; the maximum of
        // 255 fits pchBound, and 0 reads nothing and succeeds.
        unsigned char nLength;
        fRead = ReceiveExact(hSocket, reinterpret_cast<char*>(&nLength), 1) &&
                ReceiveExact(hSocket, pchBound, nLength);
        break;
    }
    default:
        return Fail(hSocket, "Error: malformed proxy response");
    }
    if (!fRead) return Fail(hSocket, "Error reading from proxy");
    // The two port bytes follow every address type and complete the reply.
    if (!ReceiveExact(hSocket, pchBound, 2)) return Fail(hSocket, "Error reading from proxy");

    WriteDebugLog("SOCKS5 connected %s\n", EscapeForLog(strDest).c_str());
    return true;
}
