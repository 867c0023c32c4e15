/*
 * Turns an address or a destination text into a listed outbound peer. OpenOutboundConnection
 * screens the destination, lets ConnectPeerNode make the socket and the peer, then moves the
 * caller's slot into the peer and marks it outbound. The FindPeerNode overloads search vNodes for
 * both. cs_vNodes is held for the lookups and list changes but not while connecting, so a slow
 * connect does not keep other threads from the peers.
 */
#include "net/peerconnect.h"

#include "net/addrman.h"
#include "net/banning.h"
#include "net/connect.h"
#include "net/localaddress.h"
#include "net/netstate.h"
#include "net/peernode.h"
#include "net/runningthreads.h"
#include "util/log.h"
#include "util/network.h"
#include "util/shutdown.h"
#include "util/time.h"

#include <algorithm>

#include <fcntl.h>

uint16_t GetDefaultPeerPort()
{
    return fTestNetwork ? 32112 : 33112;
}

CPeerNode* FindPeerNode(const CNetAddr& ip)
{
    for (CPeerNode* pnode : NetState().vNodes) {
        // The cast compares address bytes alone, so a peer on another port of the same host
        // matches too.
        if (static_cast<const CNetAddr&>(pnode->addrPeer) == ip) return pnode;
    }
    return nullptr;
}

CPeerNode* FindPeerNode(const CService& addr)
{
    for (CPeerNode* pnode : NetState().vNodes) {
        if (static_cast<const CService&>(pnode->addrPeer) == addr) return pnode;
    }
    return nullptr;
}

CPeerNode* FindPeerNode(const std::string& strAddrText)
{
    for (CPeerNode* pnode : NetState().vNodes) {
        if (pnode->strAddrText == strAddrText) return pnode;
    }
    return nullptr;
}

CPeerNode* ConnectPeerNode(CPeerAddress addrConnect, const char* pszDest)
{
    if (pszDest == nullptr) {
        if (IsOwnAddress(addrConnect)) return nullptr;
        // The reference is taken before cs_vNodes is released, so the peer found cannot be
        // destroyed in between. The lock ends with this block and is not held during the connect.
        LOCK(NetState().cs_vNodes);
        CPeerNode* pnode = FindPeerNode(static_cast<const CService&>(addrConnect));
        if (pnode) {
            pnode->TakeReference();
            return pnode;
        }
    }

    // An address last seen 5400 seconds ago is logged as 1.5hrs; a destination text logs 0.0.
    WriteDebugLog("trying connection %s lastseen=%.1fhrs\n", pszDest ? pszDest : addrConnect.ToText().c_str(),
                  pszDest ? 0.0 : static_cast<double>(GetNetworkTime() - addrConnect.nSeenTime) / 3600.0);

    SOCKET hSocket;
    bool fConnected = pszDest ? ConnectSocketToName(addrConnect, hSocket, pszDest, GetDefaultPeerPort())
                              : ConnectSocket(addrConnect, hSocket);
    if (!fConnected) return nullptr;

    NetState().addrManager.RecordAttempt(addrConnect, GetNetworkTime());
    WriteDebugLog("connected %s\n", pszDest ? pszDest : addrConnect.ToText().c_str());

    // The present flags are read first so that O_NONBLOCK is added to them instead of replacing
    // them. A failure is logged and the peer is still made.
    const int nFlags = fcntl(hSocket, F_GETFL, 0);
    if (nFlags == -1 || fcntl(hSocket, F_SETFL, nFlags | O_NONBLOCK) == -1)
        WriteDebugLog("ConnectSocket() : ioctlsocket nonblocking setting failed, error %d\n",
                      GetLastSocketError());

    // The constructor queues the version message and takes cs_main for the best height, so it runs
    // before cs_vNodes is taken. The first reference belongs to vNodes and needs no lock while the
    // peer is unlisted.
    CPeerNode* pnode = new CPeerNode(hSocket, addrConnect, pszDest ? pszDest : "", false);
    pnode->TakeReference();
    {
        LOCK(NetState().cs_vNodes);
        NetState().vNodes.push_back(pnode);
    }
    pnode->nConnTime = GetUnixTime();
    return pnode;
}

bool OpenOutboundConnection(const CPeerAddress& addrConnect, std::unique_ptr<CSemaphoreTicket>* pticket,
                            const char* pszDest, bool fOneShot)
{
    if (fShuttingDown) return false;
    if (pszDest) {
        LOCK(NetState().cs_vNodes);
        if (FindPeerNode(std::string(pszDest))) return false;
    } else {
        if (IsOwnAddress(addrConnect)) return false;
        if (IsAddressBanned(addrConnect)) return false;
        LOCK(NetState().cs_vNodes);
        if (FindPeerNode(static_cast<const CNetAddr&>(addrConnect)) ||
            FindPeerNode(addrConnect.ToIPPortString()))
            return false;
    }

    // The connect may block, so the thread is left out of its running count until it returns.
    vnRunningThreads[THREAD_OPENCONNECTIONS]--;
    CPeerNode* pnode = ConnectPeerNode(addrConnect, pszDest);
    vnRunningThreads[THREAD_OPENCONNECTIONS]++;
    if (fShuttingDown || pnode == nullptr) return false;

    LOCK(NetState().cs_vNodes);
    // A peer the socket thread has removed meanwhile would keep the slot until it is freed, 15
    // minutes later: the slot then stays with the caller, who gives it back.
    const bool fListed = std::find(NetState().vNodes.begin(), NetState().vNodes.end(), pnode) != NetState().vNodes.end();
    if (fListed && pticket && *pticket && (*pticket)->HoldsSlot()) {
        // The slot moves into the peer; a slot the peer held already goes back first.
        pnode->outboundSlot.reset();
        pnode->outboundSlot = std::move(*pticket);
    }
    pnode->fOutboundNode = true;
    if (fOneShot) pnode->fOneShot = true;
    return true;
}
