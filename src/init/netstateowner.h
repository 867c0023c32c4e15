#ifndef SOLVENAR_INIT_NETSTATEOWNER_H
#define SOLVENAR_INIT_NETSTATEOWNER_H

// The node's one network state (net/netstate.h) and its owner. Start-up creates and installs it
// before any network thread starts; it stays to the end of the process, past the shutdown: the
// RPC connection threads and the window, which the shutdown does not join, may still read the
// peer list, and a thread that missed the stop's deadline may still run.

// Creates the state and installs it, once; later calls do nothing.
void CreateNodeNetState();

#endif // SOLVENAR_INIT_NETSTATEOWNER_H
