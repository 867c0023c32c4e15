// Starting the networking threads and stopping them again.
#ifndef SOLVENAR_NET_NODESTART_H
#define SOLVENAR_NET_NODESTART_H

#include <cstdint>
#include <functional>

// What the node start asks of the layers above the network: switching the built-in miners on or
// off as the setting of the moment says (-gen, which a command may have changed since start-up).
// Start-up installs it (in the network state) before the node starts; with none installed nothing
// happens.
void SetGenerationStarter(std::function<void()> fnStarter);

// The start thread: makes the outbound slots, finds the host's own addresses and starts the
// external-address, DNS seed, port mapping, IRC, socket, added-node, outbound, message and
// address-dump threads, then the miners; then it ends. Start-up runs it through StartNodeThread
// after the listening sockets are bound and the peers file is read. The argument is not used.
void ThreadStartNode(void* parg);

// How long the stop waits, in milliseconds: for the busy threads to finish, and in all.
struct CStopNodeLimits
{
    int64_t nBusyWaitMillis = 20000;
    int64_t nTotalWaitMillis = 25000;
};

// Sets fShuttingDown, wakes the waiting threads, waits (bounded) until no thread is busy and the
// started threads have ended, names those still running, and writes the peers file. Always true.
bool StopNode(const CStopNodeLimits& limits = CStopNodeLimits());

#endif // SOLVENAR_NET_NODESTART_H
