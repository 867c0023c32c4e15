// Finding connected peers and opening outbound connections to new ones.
#ifndef SOLVENAR_NET_PEERCONNECT_H
#define SOLVENAR_NET_PEERCONNECT_H

#include "net/netaddress.h"
#include "net/netstate.h"
#include "net/protocol.h"
#include "util/sync.h"

#include <cstdint>
#include <memory>
#include <string>

class CPeerNode;

// The default port of the peer network: 33112, or 32112 on the test network (whatever -port says).
uint16_t GetDefaultPeerPort();

// The first peer of vNodes with the same 16 address bytes, the same address and port, or the same
// address text; null when there is none. The caller holds cs_vNodes, and takes a reference before
// releasing it when it keeps the peer.
CPeerNode* FindPeerNode(const CNetAddr& ip) EXCLUSIVE_LOCKS_REQUIRED(NetState().cs_vNodes);
CPeerNode* FindPeerNode(const CService& addr) EXCLUSIVE_LOCKS_REQUIRED(NetState().cs_vNodes);
CPeerNode* FindPeerNode(const std::string& strAddrText) EXCLUSIVE_LOCKS_REQUIRED(NetState().cs_vNodes);

// A peer for the address, or for the destination text when one is given: an existing peer (with
// a reference taken for the caller) or a new outbound connection, listed in vNodes with the list's
// reference only. Null for one of this node's own addresses or when the connection fails.
CPeerNode* ConnectPeerNode(CPeerAddress addrConnect, const char* pszDest = nullptr);

// Opens one outbound connection unless shutdown has begun or the destination is this node's own,
// connected already (same address bytes, same text) or banned. On success the ticket's slot (when
// a ticket is given) moves into the peer, leaving *pticket empty (unless the peer was removed
// again meanwhile), the peer is marked outbound (and one-shot when asked), and the result is
// true; on failure the caller keeps its ticket.
bool OpenOutboundConnection(const CPeerAddress& addrConnect,
                            std::unique_ptr<CSemaphoreTicket>* pticket = nullptr,
                            const char* pszDest = nullptr, bool fOneShot = false);

#endif // SOLVENAR_NET_PEERCONNECT_H
