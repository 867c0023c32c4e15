// Counters of the networking-related threads that are busy: a thread raises its counter while it
// works and lowers it around long waits and sleeps, so that the node's stop waits only for the
// threads that are busy.
#ifndef SOLVENAR_NET_RUNNINGTHREADS_H
#define SOLVENAR_NET_RUNNINGTHREADS_H

#include <atomic>

enum RunningThreadIndex
{
    THREAD_SOCKETHANDLER = 0,
    THREAD_OPENCONNECTIONS = 1,
    THREAD_MESSAGEHANDLER = 2,
    THREAD_MINER = 3,
    THREAD_RPCLISTENER = 4,
    THREAD_UPNP = 5,
    THREAD_DNSSEED = 6,
    THREAD_ADDEDCONNECTIONS = 7,
    THREAD_DUMPADDRESS = 8,
    THREAD_RPCHANDLER = 9,

    THREAD_MAX = 10,
};

extern std::atomic<int> vnRunningThreads[THREAD_MAX];

#endif // SOLVENAR_NET_RUNNINGTHREADS_H
