// The outbound connection thread: keeps the outbound slots filled with peers chosen from the
// address manager, or connects only the -connect peers; serves the one-shot queue and offers the
// fixed seeds while the address manager is empty.
#ifndef SOLVENAR_NET_OPENCONNECTIONS_H
#define SOLVENAR_NET_OPENCONNECTIONS_H

#include "net/protocol.h"
#include "util/sync.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

// A semaphore of min(MAX_OUTBOUND_SLOTS, nMaxConnections) slots, none when that is below 1; the
// node start makes the network state's outboundSlots with it before the connection threads run.
std::unique_ptr<CCountingSemaphore> MakeOutboundSlots(int64_t nMaxConnections);

// Appends a destination to the one-shot queue.
void AddOneShotDestination(const std::string& strDest);
// The queued one-shot destinations, front first (reports and tests).
std::vector<std::string> GetOneShotDestinations();
// Connects the front destination of the queue as a one-shot peer when a slot is free (it is
// dropped when none is); a failed one goes to the back of the queue.
void OpenNextOneShot();

// The fixed seeds as address records, each seen one to two weeks before nNow.
std::vector<CPeerAddress> GetFixedSeedAddresses(int64_t nNow);
// Adds the fixed seeds when the address manager is empty, more than 60 seconds passed since
// nStartTime and the node is on the main network; true when it added them.
bool AddFixedSeedsWhenNeeded(int64_t nStartTime);

// Most addresses asked of the address manager in one pass before it ends without a choice.
inline constexpr int MAX_SELECTION_TRIES = 100;

// One selection from the address manager for an outbound connection, given the number of outbound
// peers and their network groups, at network time nNow. False without a choice.
bool SelectOutboundAddress(int nOutbound, const std::set<std::vector<unsigned char>>& setGroups, int64_t nNow,
                           CPeerAddress& addrOut);

// The body of the thread; the pause between passes (500 ms) and -connect steps are nPauseMillis.
void RunOpenConnections(int nPauseMillis = 500);
// The thread entry ("talvern-opencon"), counted in entry 1 of vnRunningThreads.
void ThreadOpenConnections(void* parg);

#endif // SOLVENAR_NET_OPENCONNECTIONS_H
