// Mapping the listening port on the LAN's UPnP gateway, which also reports the external address.
#ifndef SOLVENAR_NET_PORTMAPPING_H
#define SOLVENAR_NET_PORTMAPPING_H

#include "net/upnpgateway.h"

#include <atomic>
#include <string>

// The UPnP switch is the network state's fPortMappingEnabled (-upnp, or the settings window); the
// mapping thread ends within about 2 seconds after it goes off and removes its mapping.

// The mapping's description: "Solvenar " and the build version.
std::string GetPortMappingDescription();

// Starts the mapping thread when the switch is on and no mapping thread runs; two calls close
// together never start two threads.
void StartPortMapping();

// The mapping over one gateway session: find the gateway, report its external address as a local
// address (when discovery is on), map the port, renew it every 600 rounds of nRoundMillis, and
// remove it when shutdown begins or the switch goes off. Without a valid gateway it idles until
// then.
void RunMapPort(CUPnPGateway& gateway, int nRoundMillis = 2000);

// The thread entry ("talvern-UPnP"): RunMapPort on a session of the installed factory. Counted in
// entry 5 of vnRunningThreads, which StartPortMapping raises before the thread exists.
void ThreadMapPort(void* parg);

#endif // SOLVENAR_NET_PORTMAPPING_H
