// The network layer's side of the chain's peer hooks: block processing reaches the peers only
// through these.
#ifndef SOLVENAR_NET_NETPEERHOOKS_H
#define SOLVENAR_NET_NETPEERHOOKS_H

#include <memory>

class CPeerHooks;

// The hooks; the network state holds them (net/netstate.h).
std::unique_ptr<CPeerHooks> MakeNetPeerHooks();

// Installs the network state's hooks (node start); a second call changes nothing.
void InstallPeerHooks();
// Removes them (node stop); the chain's requests then go nowhere.
void UninstallPeerHooks();

#endif // SOLVENAR_NET_NETPEERHOOKS_H
