#ifndef SOLVENAR_INIT_NETSTATEOWNER_H
#define SOLVENAR_INIT_NETSTATEOWNER_H

// The node's one network state (net/netstate.h) and its owner. Start-up creates and installs it
// before any network thread starts and hands it to the threads it starts; the shutdown, once it
// has joined every thread that uses it (the node's threads, the miners, the JSON-RPC listener and
// its connections; the window has stopped its models before), destroys it, before the chain
// state. When one of those threads missed its deadline and may still run, the state is kept to
// the end of the process instead: its memory is never given back while a thread may read it.

// Creates the state and installs it, once; later calls do nothing. A state installed by someone
// else (a test) is left as it is and not owned.
void CreateNodeNetState();

// Destroys the state CreateNodeNetState made: the peers still listed and the listening sockets
// first (ReleaseNetworkAfterThreads), then the state, which is uninstalled, so that a later
// NetState() stops the program instead of reading freed memory. Only once no thread uses the state
// any more; nothing when this owner holds none.
void DestroyNodeNetState();

#endif // SOLVENAR_INIT_NETSTATEOWNER_H
