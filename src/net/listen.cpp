/*
 * Opens one IPv4 listening socket in the order socket, SO_REUSEADDR, bind, listen, and hands it to
 * the network state only after the last step has worked. A failing step writes its reason to
 * strError, logs the same text and returns false, closing the socket if one is already open. A
 * publicly routable address may then enter the local-address table, from where it can be offered
 * to peers.
 */
#include "net/listen.h"

#include "compat/socket.h"
#include "net/localaddress.h"
#include "net/netstate.h"
#include "net/sockethandler.h"
#include "util/log.h"
#include "util/strencodings.h"
#include "util/uisignals.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <netinet/in.h>
#include <sys/socket.h>

bool BindListenSocket(const CService& addrBind, std::string& strError)
{
    strError = "";

    // nLen goes in as the size of the buffer and is later passed to bind. An address that
    // FillSockaddr refuses ends here, before there is a socket to close.
    struct sockaddr_in sockaddr;
    int nLen = sizeof(sockaddr);
    if (!addrBind.FillSockaddr(reinterpret_cast<struct sockaddr*>(&sockaddr), &nLen)) {
        strError = FormatString("Error: bind address family for %s not supported", addrBind.ToText().c_str());
        WriteDebugLog("%s\n", strError.c_str());
        return false;
    }

    // With these flags accept returns at once when no connection waits, and a program the node
    // executes does not inherit the socket.
    SOCKET hListenSocket = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (hListenSocket == INVALID_SOCKET) {
        strError =
            FormatString("Error: Couldn't open socket for incoming connections (socket returned error %d)",
                         GetLastSocketError());
        WriteDebugLog("%s\n", strError.c_str());
        return false;
    }

    // A restarted node can bind again while connections of the last run are in TIME_WAIT. Never
    // SO_REUSEPORT: a second node on the same port must fail to bind.
    int nOne = 1;
    if (setsockopt(hListenSocket, SOL_SOCKET, SO_REUSEADDR, &nOne, sizeof(nOne)) == SOCKET_ERROR) {
        strError =
            FormatString("Error: Couldn't set properties on socket for incoming connections (error %d)",
                         GetLastSocketError());
        WriteDebugLog("%s\n", strError.c_str());
        CloseSocket(hListenSocket);
        return false;
    }

    if (bind(hListenSocket, reinterpret_cast<struct sockaddr*>(&sockaddr), static_cast<socklen_t>(nLen)) ==
        SOCKET_ERROR) {
        // Saved at once, because the translation and formatting calls below may change the error
        // number before it is printed.
        const int nError = GetLastSocketError();
        if (nError == EADDRINUSE) {
            strError = FormatString(
                TranslateText("Unable to bind to %s on this computer. Solvenar is probably already running.")
                    .c_str(),
                addrBind.ToText().c_str());
        } else {
            strError = FormatString(
                TranslateText("Unable to bind to %s on this computer (bind returned error %d, %s)").c_str(),
                addrBind.ToText().c_str(), nError, std::strerror(nError));
        }
        WriteDebugLog("%s\n", strError.c_str());
        CloseSocket(hListenSocket);
        return false;
    }
    WriteDebugLog("Bound to %s\n", addrBind.ToText().c_str());

    if (listen(hListenSocket, SOMAXCONN) == SOCKET_ERROR) {
        strError = FormatString("Error: Listening for incoming connections failed (listen returned error %d)",
                                GetLastSocketError());
        WriteDebugLog("%s\n", strError.c_str());
        CloseSocket(hListenSocket);
        return false;
    }

    // From here vListenSockets holds the handle, so nothing below closes it. The result of
    // AddLocal is ignored: a bound address on a limited network still counts as success.
    NetState().vListenSockets.push_back(hListenSocket);
    if (addrBind.IsPubliclyRoutable() && NetState().fDiscoverLocal) AddLocal(addrBind, LOCAL_SCORE_BIND);
    return true;
}
