// What the node knows of its own addresses and of the networks it can use: the local-address table
// with a score per address, the reachable and limited flags of each network kind, the choice of
// the address offered to a peer, and the peer-to-peer port.
#ifndef SOLVENAR_NET_LOCALADDRESS_H
#define SOLVENAR_NET_LOCALADDRESS_H

#include "net/netaddress.h"
#include "net/protocol.h"

#include <atomic>
#include <cstdint>

// Scores of the sources of local addresses; a confirmation by a peer adds 1.
enum
{
    LOCAL_SCORE_INTERFACE = 1, // addresses of the host's own name
    LOCAL_SCORE_BIND = 2,      // a routable address bound for listening
    LOCAL_SCORE_UPNP = 3,      // the external address the UPnP gateway reports
    LOCAL_SCORE_IRC = 4,       // the address learned from the IRC server
    LOCAL_SCORE_HTTP = 5,      // the address the HTTP echo services report
    LOCAL_SCORE_MANUAL = 6,    // each -externalip value
};

struct CLocalAddressInfo
{
    int nScore = 0;
    int nPort = 0;
};

// The service bits this node announces (1, full node).
inline constexpr uint64_t nLocalServiceBits = 1;

// The table, the network flags and the -discover and -listen switches are the network state's
// (net/netstate.h).

// Adds (or raises the score of) a routable local address; false when it is not routable, its
// network is limited, or discovery is off and the score is below LOCAL_SCORE_MANUAL. Re-advertises
// the best address to the peers afterwards.
bool AddLocal(const CService& addr, int nScore);
// The same with the port GetListenPortNumber.
bool AddLocal(const CNetAddr& addr, int nScore);

// The best local address for a peer at paddrPeer (null: any peer): highest reachability, then
// highest score, then lowest address. False when listening is off or the table is empty.
bool SelectLocalAddress(CService& addrOut, const CNetAddr* paddrPeer);

// The local address to announce to the peer, with this node's services and the network time; the
// address 0.0.0.0 port 0 with services 0 when there is none.
CPeerAddress GetLocalPeerAddress(const CNetAddr* paddrPeer);

// A peer reported this address as this node's: raises its score when it is in the table (any
// port) and re-advertises. False when it is not in the table.
bool ConfirmLocalAddress(const CService& addr);

// Whether the address (any port) is one of this node's own.
bool IsOwnAddress(const CService& addr);

// The score the table holds for the address; -1 when it is not there. (Reports and tests.)
int GetLocalAddressScore(const CNetAddr& addr, int* pnPort = nullptr);

// Offers every peer whose version exchange has finished its best local address again, when that
// changed since it was last offered. Takes cs_vNodes, then cs_mapLocalHost; callers hold neither
// cs_mapLocalHost nor a peer's cs_addrQueue.
void AdvertiseLocalAddress();

void SetNetworkReachable(NetworkKind net, bool fReachable);
void SetNetworkLimited(NetworkKind net, bool fLimited);
bool IsNetworkLimited(NetworkKind net);
bool IsAddressLimited(const CNetAddr& addr);
// Reachable and not limited.
bool IsAddressReachable(const CNetAddr& addr);

// Tells the address manager that a peer this node connected to is alive.
void RecordAddressConnected(const CService& addr);

// -port (default 33112, 32112 with -testnet), its low 16 bits.
uint16_t GetListenPortNumber();

#endif // SOLVENAR_NET_LOCALADDRESS_H
