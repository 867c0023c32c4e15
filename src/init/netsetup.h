#ifndef SOLVENAR_INIT_NETSETUP_H
#define SOLVENAR_INIT_NETSETUP_H

#include "net/netaddress.h"

// Listens on the address unless its network is limited (then false, silently). A failed bind is
// shown through ReportInitError when fReportError is set; false either way.
bool BindAddress(const CService& addrBind, bool fReportError);

// The network step of start-up: the SOCKS version, -onlynet, -proxy and -tor, the listen,
// discovery, name-lookup and UPnP flags, the listening sockets (-bind or the IPv4 any address),
// -externalip and -seednode. False after ReportInitError at the first value that cannot be used;
// the settings made before it stay.
bool SetUpNetwork();

#endif // SOLVENAR_INIT_NETSETUP_H
