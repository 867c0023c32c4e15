// Opening the listening sockets of the peer-to-peer port.
#ifndef SOLVENAR_NET_LISTEN_H
#define SOLVENAR_NET_LISTEN_H

#include "net/netaddress.h"

#include <string>

// Opens a non-blocking TCP socket listening on addrBind (IPv4 only) and appends it to
// vListenSockets; a routable address becomes a local address with LOCAL_SCORE_BIND when discovery
// is on. False with the reason in strError (also logged) when any step fails. Call before the
// socket thread starts.
bool BindListenSocket(const CService& addrBind, std::string& strError);

#endif // SOLVENAR_NET_LISTEN_H
