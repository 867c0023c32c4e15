#ifndef SOLVENAR_UTIL_NETWORK_H
#define SOLVENAR_UTIL_NETWORK_H

// True when the node runs on the test network ("-testnet"); set by start-up before any thread
// uses it, and only read afterwards.
extern bool fTestNetwork;

#endif // SOLVENAR_UTIL_NETWORK_H
