// The network layer's side of the chain's peer hooks: block processing reaches the peers only
// through these.
#ifndef SOLVENAR_NET_NETPEERHOOKS_H
#define SOLVENAR_NET_NETPEERHOOKS_H

// Installs the hooks (node start); a second call changes nothing.
void InstallPeerHooks();
// Removes them (node stop); the chain's requests then go nowhere.
void UninstallPeerHooks();

#endif // SOLVENAR_NET_NETPEERHOOKS_H
