// The socket thread: all reading and writing of peer sockets, accepting inbound connections,
// removing disconnected peers and destroying them once nobody uses them. Only this thread closes
// a peer's socket or frees a peer.
#ifndef SOLVENAR_NET_SOCKETHANDLER_H
#define SOLVENAR_NET_SOCKETHANDLER_H

#include "compat/socket.h"
#include "net/netstate.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

class CPeerNode;

// Outbound slots; the inbound limit is -maxconnections minus this.
inline constexpr int MAX_OUTBOUND_SLOTS = 8;
// Most bytes read from one socket in one cycle.
inline constexpr size_t RECEIVE_CHUNK_SIZE = 65536;
// A removed peer is kept at least this long (seconds); its buffers and tables go back as soon as
// no thread uses it any more.
inline constexpr int64_t PEER_RELEASE_HOLD = 900;

// The receive limit: 1000 * -maxreceivebuffer bytes (5,000,000 by default).
uint32_t GetReceiveBufferLimit();
// -maxconnections (default 125) minus MAX_OUTBOUND_SLOTS.
int64_t GetMaxInboundConnections();

// The state of the socket thread and one cycle of its work. RunSocketLoop drives one of these;
// tests drive one cycle at a time.
class CSocketHandler
{
public:
    CSocketHandler() = default;
    // Peers still waiting for deletion stay allocated: they may be referenced by threads that
    // outlive this object.
    ~CSocketHandler() = default;

    CSocketHandler(const CSocketHandler&) = delete;
    CSocketHandler& operator=(const CSocketHandler&) = delete;

    // One cycle: disconnect, delete, count, wait up to nWaitMillis, accept, service, and a pause
    // of nPauseMillis. False when shutdown was seen (the cycle then ends at once).
    bool RunCycle(int nWaitMillis = 50, int nPauseMillis = 10);

    // Peers removed from vNodes and not yet destroyed (for reports and tests).
    size_t GetDisconnectedCount() const { return lDisconnected.size(); }

private:
    std::list<CPeerNode*> lDisconnected;
    size_t nLastReportedCount = 0;

    void RemoveDisconnectedPeers() EXCLUSIVE_LOCKS_REQUIRED(NetState().cs_vNodes);
    void DeleteReleasedPeers() EXCLUSIVE_LOCKS_REQUIRED(NetState().cs_vNodes);
    void ReportConnectionCount();
    void AcceptConnection(SOCKET hListenSocket);
    // False when shutdown was seen.
    bool ServicePeers(const std::vector<CPeerNode*>& vReadable, const std::vector<CPeerNode*>& vWritable);
};

// The body of the thread: cycles until shutdown begins.
void RunSocketLoop();

// The thread entry ("talvern-net"), counted in entry 0 of vnRunningThreads; the argument is not used.
void ThreadSocketHandler(void* parg);

// At process exit, when no node thread runs any more: closes the peer and listening sockets. While
// one runs they are left to the system, which closes them as the process ends.
void NetworkCleanupAtExit();

// Once every thread that uses the network state has ended (the shutdown has joined them), before
// the state is destroyed: destroys the peers still listed, in the socket thread's place (their
// sockets close and their outbound slots go back), and closes the listening sockets. The state
// stays installed, with no peer and no listening socket.
void ReleaseNetworkAfterThreads();

#endif // SOLVENAR_NET_SOCKETHANDLER_H
