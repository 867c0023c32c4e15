#include "net/sockethandler.h"

#include "net/banning.h"
#include "net/messageloop.h"
#include "net/netoptions.h"
#include "net/netstate.h"
#include "net/nodethreads.h"
#include "net/peernode.h"
#include "net/runningthreads.h"
#include "util/log.h"
#include "util/shutdown.h"
#include "util/sync.h"
#include "util/threadname.h"
#include "util/time.h"
#include "util/uisignals.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <set>
#include <thread>

#include <poll.h>
#include <sys/socket.h>


namespace {

// Seconds a connection has to both send and receive something, and to complete its handshake.
constexpr int64_t FIRST_MESSAGE_TIME = 60;
// Longest time without sending or without receiving (90 minutes).
constexpr int64_t INACTIVITY_TIME = 90 * 60;

// A receive or send that failed with one of these is tried again in a later cycle.
bool IsHarmlessSocketError(int nError)
{
    return nError == EWOULDBLOCK || nError == EAGAIN || nError == EMSGSIZE || nError == EINTR ||
           nError == EINPROGRESS;
}

// Takes the peer's four locks without waiting; true when all four were free.
bool PeerLocksAreFree(CPeerNode* pnode)
{
    if (!TRY_LOCK(pnode->cs_vSend)) return false;
    ADOPT_LOCK(pnode->cs_vSend, lockSend);
    if (!TRY_LOCK(pnode->cs_vRecv)) return false;
    ADOPT_LOCK(pnode->cs_vRecv, lockRecv);
    if (!TRY_LOCK(pnode->cs_mapRequests)) return false;
    ADOPT_LOCK(pnode->cs_mapRequests, lockRequests);
    if (!TRY_LOCK(pnode->cs_inventory)) return false;
    ADOPT_LOCK(pnode->cs_inventory, lockInventory);
    return true;
}

// Both buffers empty, judged only when neither is in use by another thread.
bool PeerBuffersAreEmpty(CPeerNode* pnode)
{
    if (!TRY_LOCK(pnode->cs_vRecv)) return false;
    ADOPT_LOCK(pnode->cs_vRecv, lockRecv);
    if (!pnode->vRecv.empty()) return false;
    if (!TRY_LOCK(pnode->cs_vSend)) return false;
    ADOPT_LOCK(pnode->cs_vSend, lockSend);
    return pnode->vSend.empty();
}

// True when bytes were added to the receive buffer.
bool ReceiveFromPeer(CPeerNode* pnode, SOCKET hSocket, std::vector<char>& vchBuffer)
{
    if (!TRY_LOCK(pnode->cs_vRecv)) return false;
    ADOPT_LOCK(pnode->cs_vRecv, lockRecv);
    if (pnode->vRecv.size() > GetReceiveBufferLimit()) {
        if (!pnode->fDisconnectRequested)
            WriteDebugLog("socket recv flood control disconnect (%u bytes)\n",
                          static_cast<unsigned int>(pnode->vRecv.size()));
        pnode->CloseAndDisconnect();
        return false;
    }
    const ssize_t nBytes = recv(hSocket, vchBuffer.data(), vchBuffer.size(), MSG_DONTWAIT);
    if (nBytes > 0) {
        pnode->vRecv.write(vchBuffer.data(), nBytes);
        pnode->nLastRecv = GetUnixTime();
        return true;
    }
    if (nBytes == 0) {
        if (!pnode->fDisconnectRequested) WriteDebugLog("socket closed\n");
        pnode->CloseAndDisconnect();
    } else {
        const int nError = GetLastSocketError();
        if (!IsHarmlessSocketError(nError)) {
            if (!pnode->fDisconnectRequested) WriteDebugLog("socket recv error %d\n", nError);
            pnode->CloseAndDisconnect();
        }
    }
    return false;
}

// True when bytes of the send buffer went out (and so made room in it).
bool SendToPeer(CPeerNode* pnode, SOCKET hSocket)
{
    if (!TRY_LOCK(pnode->cs_vSend)) return false;
    ADOPT_LOCK(pnode->cs_vSend, lockSend);
    if (pnode->vSend.empty()) return false;
    CDataStream& vSend = pnode->vSend;
    const ssize_t nBytes = send(hSocket, vSend.data(), vSend.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (nBytes > 0) {
        vSend.erase(vSend.begin(), vSend.begin() + nBytes);
        pnode->nLastSend = GetUnixTime();
        return true;
    }
    if (nBytes < 0) {
        const int nError = GetLastSocketError();
        if (!IsHarmlessSocketError(nError)) {
            WriteDebugLog("socket send error %d\n", nError);
            pnode->CloseAndDisconnect();
        }
    }
    return false;
}

void CheckInactivity(CPeerNode* pnode)
{
    const int64_t nNow = GetUnixTime();
    {
        if (TRY_LOCK(pnode->cs_vSend)) {
            ADOPT_LOCK(pnode->cs_vSend, lockSend);
            if (pnode->vSend.empty()) pnode->nSendBufferEmptyTime = nNow;
        }
    }
    if (nNow - pnode->nConnTime <= FIRST_MESSAGE_TIME) return;
    if (pnode->nLastRecv == 0 || pnode->nLastSend == 0) {
        WriteDebugLog("socket no message in first 60 seconds, %d %d\n", pnode->nLastRecv != 0 ? 1 : 0,
                      pnode->nLastSend != 0 ? 1 : 0);
        pnode->fDisconnectRequested = true;
    } else if (!pnode->fVersionDone) {
        // Bytes that never make a "version" (junk, another network's magic, a length claim that
        // is never filled, a version dripped a byte at a time) hold a slot as well as silence.
        WriteDebugLog("socket no version handshake in first 60 seconds\n");
        pnode->fDisconnectRequested = true;
    } else if (nNow - pnode->nLastSend > INACTIVITY_TIME &&
               nNow - pnode->nSendBufferEmptyTime > INACTIVITY_TIME) {
        WriteDebugLog("socket not sending\n");
        pnode->fDisconnectRequested = true;
    } else if (nNow - pnode->nLastRecv > INACTIVITY_TIME) {
        WriteDebugLog("socket inactivity timeout\n");
        pnode->fDisconnectRequested = true;
    }
}

} // namespace

uint32_t GetReceiveBufferLimit()
{
    return static_cast<uint32_t>(1000 * NetOptions().nMaxReceiveBuffer);
}

int64_t GetMaxInboundConnections()
{
    return NetOptions().nMaxConnections - MAX_OUTBOUND_SLOTS;
}

void CSocketHandler::RemoveDisconnectedPeers()
{
    const std::vector<CPeerNode*> vNodesCopy = NetState().vNodes;
    for (CPeerNode* pnode : vNodesCopy) {
        if (!pnode->fDisconnectRequested && !(pnode->GetReferenceCount() <= 0 && PeerBuffersAreEmpty(pnode)))
            continue;
        NetState().vNodes.erase(std::remove(NetState().vNodes.begin(), NetState().vNodes.end(), pnode), NetState().vNodes.end());
        pnode->outboundSlot.reset();
        pnode->CloseAndDisconnect();
        pnode->CloseSocket();
        pnode->nReleaseTime = std::max<int64_t>(pnode->nReleaseTime, GetUnixTime() + PEER_RELEASE_HOLD);
        if (pnode->fOutboundNode || pnode->fInbound) pnode->DropReference();
        lDisconnected.push_back(pnode);
    }
}

void CSocketHandler::DeleteReleasedPeers()
{
    for (auto it = lDisconnected.begin(); it != lDisconnected.end();) {
        CPeerNode* pnode = *it;
        if (pnode->GetReferenceCount() <= 0 && PeerLocksAreFree(pnode)) {
            it = lDisconnected.erase(it);
            delete pnode;
            continue;
        }
        // Out of vNodes, no thread can take a new reference: once the last one is dropped nobody
        // works on the peer any more, and its memory goes back long before the object itself.
        if (!pnode->BuffersReleased() && pnode->nUseCount <= 0) pnode->ReleaseBuffers();
        ++it;
    }
}

void CSocketHandler::ReportConnectionCount()
{
    size_t nCount;
    {
        LOCK(NetState().cs_vNodes);
        nCount = NetState().vNodes.size();
    }
    if (nCount != nLastReportedCount) {
        nLastReportedCount = nCount;
        coreUISignals.NotifyConnectionCountChanged(static_cast<int>(nCount));
    }
}

void CSocketHandler::AcceptConnection(SOCKET hListenSocket)
{
    struct sockaddr_storage sockaddr;
    socklen_t nLen = sizeof(sockaddr);
    // Accepted sockets do not inherit non-blocking mode on Linux: ask for it here.
    SOCKET hSocket = accept4(hListenSocket, reinterpret_cast<struct sockaddr*>(&sockaddr), &nLen,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
    const int nError = GetLastSocketError();
    CPeerAddress addr;
    if (hSocket != INVALID_SOCKET &&
        !addr.SetFromSockaddr(reinterpret_cast<const struct sockaddr*>(&sockaddr)))
        WriteDebugLog("warning: unknown socket family\n");

    int64_t nInbound = 0;
    {
        LOCK(NetState().cs_vNodes);
        for (const CPeerNode* pnode : NetState().vNodes)
            if (pnode->fInbound) nInbound++;
    }

    if (hSocket == INVALID_SOCKET) {
        if (nError != EWOULDBLOCK && nError != EAGAIN)
            WriteDebugLog("socket error accept failed: %d\n", nError);
        return;
    }
    if (nInbound >= GetMaxInboundConnections()) {
        // At the limit every connection is closed, from -addnode addresses too: a socket left
        // open without a peer would never be closed.
        CloseSocket(hSocket);
        return;
    }
    if (IsAddressBanned(addr)) {
        WriteDebugLog("connection from %s dropped (banned)\n", addr.ToText().c_str());
        CloseSocket(hSocket);
        return;
    }

    WriteDebugLog("accepted connection %s\n", addr.ToText().c_str());
    CPeerNode* pnode = new CPeerNode(hSocket, addr, "", true);
    pnode->TakeReference();
    LOCK(NetState().cs_vNodes);
    NetState().vNodes.push_back(pnode);
}

bool CSocketHandler::ServicePeers(const std::vector<CPeerNode*>& vReadable,
                                  const std::vector<CPeerNode*>& vWritable)
{
    std::vector<CPeerNode*> vNodesCopy;
    {
        LOCK(NetState().cs_vNodes);
        vNodesCopy = NetState().vNodes;
        for (CPeerNode* pnode : vNodesCopy)
            pnode->TakeReference();
    }
    const std::set<CPeerNode*> setReadable(vReadable.begin(), vReadable.end());
    const std::set<CPeerNode*> setWritable(vWritable.begin(), vWritable.end());
    std::vector<char> vchBuffer(RECEIVE_CHUNK_SIZE);

    // Received bytes, or room made in a send buffer for what waited for it (answers to "getdata",
    // further messages), are work for the message handler thread.
    bool fWake = false;
    for (CPeerNode* pnode : vNodesCopy) {
        if (fShuttingDown) return false;
        const SOCKET hSocket = pnode->hPeerSocket;
        if (hSocket == INVALID_SOCKET) continue;
        if (setReadable.count(pnode) && ReceiveFromPeer(pnode, hSocket, vchBuffer)) fWake = true;
        // A peer disconnected while receiving has its socket shut down: nothing more to write.
        if (setWritable.count(pnode) && !pnode->fDisconnectRequested && SendToPeer(pnode, hSocket)) fWake = true;
        CheckInactivity(pnode);
    }
    // Once the peers' buffers are no longer held, so that the woken thread can take them.
    if (fWake) WakeMessageHandler();

    LOCK(NetState().cs_vNodes);
    for (CPeerNode* pnode : vNodesCopy)
        pnode->DropReference();
    return true;
}

bool CSocketHandler::RunCycle(int nWaitMillis, int nPauseMillis)
{
    {
        LOCK(NetState().cs_vNodes);
        RemoveDisconnectedPeers();
        DeleteReleasedPeers();
    }
    ReportConnectionCount();

    // poll() has no bound on the number or the value of the descriptors.
    std::vector<struct pollfd> vpfd;
    for (SOCKET hListenSocket : NetState().vListenSockets)
        if (hListenSocket != INVALID_SOCKET) vpfd.push_back({hListenSocket, POLLIN, 0});
    const size_t nListen = vpfd.size();
    // The peers stay allocated until a later cycle of this thread deletes them.
    std::vector<CPeerNode*> vPolled;
    {
        LOCK(NetState().cs_vNodes);
        for (CPeerNode* pnode : NetState().vNodes) {
            const SOCKET hSocket = pnode->hPeerSocket;
            if (hSocket == INVALID_SOCKET) continue;
            short nEvents = POLLIN;
            {
                if (TRY_LOCK(pnode->cs_vSend)) {
                    ADOPT_LOCK(pnode->cs_vSend, lockSend);
                    if (!pnode->vSend.empty()) nEvents |= POLLOUT;
                }
            }
            vpfd.push_back({hSocket, nEvents, 0});
            vPolled.push_back(pnode);
        }
    }

    vnRunningThreads[THREAD_SOCKETHANDLER]--;
    int nReady = poll(vpfd.data(), vpfd.size(), nWaitMillis);
    const int nError = GetLastSocketError();
    vnRunningThreads[THREAD_SOCKETHANDLER]++;
    if (fShuttingDown) return false;

    if (nReady < 0 && nError != EINTR) {
        WriteDebugLog("socket select error %d\n", nError);
        // Try every socket; those without data report would-block, which is harmless.
        for (struct pollfd& pfd : vpfd)
            pfd.revents = POLLIN;
        std::this_thread::sleep_for(std::chrono::milliseconds(nWaitMillis));
    } else if (nReady < 0) {
        for (struct pollfd& pfd : vpfd)
            pfd.revents = 0;
    }

    for (size_t i = 0; i < nListen; i++)
        if (vpfd[i].revents & (POLLIN | POLLERR | POLLHUP)) AcceptConnection(vpfd[i].fd);

    std::vector<CPeerNode*> vReadable, vWritable;
    for (size_t i = nListen; i < vpfd.size(); i++) {
        CPeerNode* pnode = vPolled[i - nListen];
        if (vpfd[i].revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) vReadable.push_back(pnode);
        if (vpfd[i].revents & POLLOUT) vWritable.push_back(pnode);
    }
    if (!ServicePeers(vReadable, vWritable)) return false;

    std::this_thread::sleep_for(std::chrono::milliseconds(nPauseMillis));
    return true;
}

void RunSocketLoop()
{
    WriteDebugLog("ThreadSocketHandler started\n");
    CSocketHandler* phandler = new CSocketHandler();
    {
        // Never destroyed: peers waiting for deletion may still be referenced at process exit.
        // Listed for the life of the process, so that a handler and the peers it still holds stay
        // reachable (a leak checker sees them as kept, not lost).
        struct CHandlerList
        {
            std::mutex mutex;
            std::vector<CSocketHandler*> vHandlers;
        };
        static CHandlerList* plist = new CHandlerList();
        std::lock_guard<std::mutex> lock(plist->mutex);
        plist->vHandlers.push_back(phandler);
    }
    while (phandler->RunCycle()) {
    }
}

void ThreadSocketHandler(void*)
{
    SetThreadName("talvern-net");
    try {
        vnRunningThreads[THREAD_SOCKETHANDLER]++;
        RunSocketLoop();
        vnRunningThreads[THREAD_SOCKETHANDLER]--;
        WriteDebugLog("ThreadSocketHandler exited\n");
    } catch (const std::exception& e) {
        vnRunningThreads[THREAD_SOCKETHANDLER]--;
        ReportExceptionAndRethrow(&e, "ThreadSocketHandler()");
    } catch (...) {
        vnRunningThreads[THREAD_SOCKETHANDLER]--;
        throw;
    }
}

namespace {

void CloseListeningSockets()
{
    for (SOCKET& hListenSocket : NetState().vListenSockets) {
        if (hListenSocket == INVALID_SOCKET) continue;
        if (!CloseSocket(hListenSocket))
            WriteDebugLog("closesocket(hListenSocket) failed with error %d\n", GetLastSocketError());
        hListenSocket = INVALID_SOCKET;
    }
}

} // namespace

void ReleaseNetworkAfterThreads()
{
    std::vector<CPeerNode*> vPeers;
    {
        LOCK(NetState().cs_vNodes);
        vPeers.swap(NetState().vNodes);
    }
    // Each closes its socket and gives back its outbound slot, which the state holds.
    for (CPeerNode* pnode : vPeers)
        delete pnode;
    CloseListeningSockets();
}

// Reads the peer list without its lock: no node thread runs any more, and the lock-order checker
// may be gone already (the static destructors ran before). Without a network state (a test
// program between its tests, or a node whose shutdown destroyed it) there is nothing to close.
void NetworkCleanupAtExit() NO_THREAD_SAFETY_ANALYSIS
{
    // While any node thread runs, the sockets are the socket thread's to close; the system closes
    // whatever is left as the process ends.
    if (GetLiveNodeThreadCount() != 0 || !HasNetState()) return;
    for (CPeerNode* pnode : NetState().vNodes)
        pnode->CloseSocket();
    CloseListeningSockets();
}

namespace {

// Registers NetworkCleanupAtExit when the networking library is loaded.
struct CNetworkCleanupRegistration
{
    CNetworkCleanupRegistration() { std::atexit(NetworkCleanupAtExit); }
} networkCleanupRegistration;

} // namespace
