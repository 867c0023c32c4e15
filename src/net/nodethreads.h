// The node's worker threads: how they are started (detached, each counted as live until its entry
// returns), how they sleep (waking at once when shutdown begins) and how the stop waits for them.
// The live count is what tells the stop that no thread will touch the networking state again.
#ifndef SOLVENAR_NET_NODETHREADS_H
#define SOLVENAR_NET_NODETHREADS_H

#include <cstdint>

// Runs pfn(nullptr) on a new detached thread, counted live until pfn returns or throws. When the
// thread cannot be created, logs "Error: CreateThread() returned %d\n" and returns false.
bool StartNodeThread(void (*pfn)(void*));

// Threads started by StartNodeThread that have not ended yet.
int GetLiveNodeThreadCount();

// Waits until no started thread is live or the clock (GetUnixTimeMillis) reaches nDeadlineMillis;
// true when none is live.
bool WaitForNodeThreads(int64_t nDeadlineMillis);

// Sleeps nMillis, or less when shutdown begins meanwhile; false when fShuttingDown is set at the end.
bool SleepUnlessShuttingDown(int64_t nMillis);

// Wakes every thread in SleepUnlessShuttingDown so that it sees fShuttingDown; the stop calls it
// after setting the flag.
void WakeNodeSleepers();

#endif // SOLVENAR_NET_NODETHREADS_H
