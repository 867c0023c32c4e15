// The added-node thread: keeps the -addnode peers connected.
#ifndef SOLVENAR_NET_ADDEDCONNECTIONS_H
#define SOLVENAR_NET_ADDEDCONNECTIONS_H

#include "net/netaddress.h"

#include <cstdint>
#include <string>
#include <vector>

// Whether the address (port ignored) is one the -addnode values resolved to.
bool IsAddedNodeAddress(const CNetAddr& addr);

// Each -addnode value's addresses (values that resolve to nothing are left out), looked up with
// the default peer port and host names only as -dns allows; every address found is remembered
// for IsAddedNodeAddress.
std::vector<std::vector<CService>> ResolveAddedNodes(const std::vector<std::string>& vValues);

// The body of the thread; the pause after each attempt is nPauseMillis and the wait between
// rounds nRetryMillis (500 ms and 2 minutes).
void RunOpenAddedConnections(int nPauseMillis = 500, int64_t nRetryMillis = 120000);
// The thread entry ("solvenar-addcon"), counted in entry 7 of vnRunningThreads.
void ThreadOpenAddedConnections(void* parg);

#endif // SOLVENAR_NET_ADDEDCONNECTIONS_H
