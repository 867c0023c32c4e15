/*
 * Keeps a table of the node's own addresses, keyed without the port, and picks from it what to
 * offer a peer. Adding or confirming an entry updates it under cs_mapLocalHost, then releases that
 * lock and lets AdvertiseLocalAddress choose again for the connected peers. The reachable and
 * limited flags of the networks sit under the same lock; an address whose network is limited is
 * refused when it is added.
 */
#include "net/localaddress.h"

#include "net/addrman.h"
#include "net/netoptions.h"
#include "net/netstate.h"
#include "net/peernode.h"
#include "util/log.h"
#include "util/network.h"
#include "util/sync.h"
#include "util/time.h"

#include <map>

#include <netinet/in.h>

namespace {

// Guards the indexing of the flag arrays by network kind.
bool IsKnownKind(NetworkKind net)
{
    return static_cast<int>(net) >= 0 && static_cast<int>(net) < NET_MAX;
}

} // namespace

bool AddLocal(const CService& addr, int nScore)
{
    if (!addr.IsPubliclyRoutable()) return false;
    if (!NetState().fDiscoverLocal && nScore < LOCAL_SCORE_MANUAL) return false;
    if (IsAddressLimited(addr)) return false;

    WriteDebugLog("AddLocal(%s,%i)\n", addr.ToText().c_str(), nScore);
    {
        LOCK(NetState().cs_mapLocalHost);
        const bool fAlready = NetState().mapLocalHost.count(addr) != 0;
        CLocalAddressInfo& info = NetState().mapLocalHost[addr];
        // A repeated report counts only if it scores at least the stored value, and then gains 1:
        // an entry at 1 reported with 2 becomes 3, and a further 2 leaves it at 3. The port
        // follows the report that counts.
        if (!fAlready || nScore >= info.nScore) {
            info.nScore = nScore + (fAlready ? 1 : 0);
            info.nPort = addr.GetPortNumber();
        }
        // Takes cs_mapLocalHost a second time in this thread, so that mutex has to be recursive.
        SetNetworkReachable(addr.GetNetworkKind(), true);
    }
    // Called outside the block above, since it takes cs_vNodes before cs_mapLocalHost and the
    // reverse order could deadlock.
    AdvertiseLocalAddress();
    return true;
}

bool AddLocal(const CNetAddr& addr, int nScore)
{
    return AddLocal(CService(addr, GetListenPortNumber()), nScore);
}

bool SelectLocalAddress(CService& addrOut, const CNetAddr* paddrPeer)
{
    if (NetState().fListenDisabled) return false;
    int nBestScore = -1;
    int nBestReachability = -1;
    {
        LOCK(NetState().cs_mapLocalHost);
        for (const auto& [addr, info] : NetState().mapLocalHost) {
            const int nReachability = static_cast<int>(addr.RateReachability(paddrPeer));
            // Strict comparisons keep the earlier map entry on a full tie.
            if (nReachability > nBestReachability ||
                (nReachability == nBestReachability && info.nScore > nBestScore)) {
                addrOut = CService(addr, static_cast<uint16_t>(info.nPort));
                nBestReachability = nReachability;
                nBestScore = info.nScore;
            }
        }
    }
    return nBestScore >= 0;
}

CPeerAddress GetLocalPeerAddress(const CNetAddr* paddrPeer)
{
    struct in_addr any;
    any.s_addr = 0;
    CPeerAddress ret(CService(CNetAddr(any), 0), 0);
    CService addr;
    if (SelectLocalAddress(addr, paddrPeer)) {
        ret = CPeerAddress(addr, nLocalServiceBits);
        ret.nSeenTime = static_cast<uint32_t>(GetNetworkTime());
    }
    return ret;
}

bool ConfirmLocalAddress(const CService& addr)
{
    {
        LOCK(NetState().cs_mapLocalHost);
        auto mi = NetState().mapLocalHost.find(addr);
        if (mi == NetState().mapLocalHost.end()) return false;
        mi->second.nScore++;
    }
    AdvertiseLocalAddress();
    return true;
}

bool IsOwnAddress(const CService& addr)
{
    LOCK(NetState().cs_mapLocalHost);
    return NetState().mapLocalHost.count(addr) != 0;
}

int GetLocalAddressScore(const CNetAddr& addr, int* pnPort)
{
    LOCK(NetState().cs_mapLocalHost);
    auto mi = NetState().mapLocalHost.find(addr);
    if (mi == NetState().mapLocalHost.end()) return -1;
    if (pnPort) *pnPort = mi->second.nPort;
    return mi->second.nScore;
}

void AdvertiseLocalAddress()
{
    LOCK(NetState().cs_vNodes);
    for (CPeerNode* pnode : NetState().vNodes) {
        if (!pnode->fVersionDone) continue;
        // Chosen before cs_addrQueue is taken, so that cs_mapLocalHost is not acquired while that
        // lock is held.
        CPeerAddress addrLocal = GetLocalPeerAddress(&pnode->addrPeer);
        LOCK(pnode->cs_addrQueue);
        if (addrLocal.IsPubliclyRoutable() && static_cast<const CService&>(addrLocal) != pnode->addrSeenAsLocal) {
            pnode->QueueAddress(addrLocal);
            pnode->addrSeenAsLocal = addrLocal;
        }
    }
}

void SetNetworkReachable(NetworkKind net, bool fReachable)
{
    if (!IsKnownKind(net)) return;
    LOCK(NetState().cs_mapLocalHost);
    NetState().vNetworkReachable[net] = fReachable;
    // Reachable IPv6 also turns IPv4 on; clearing IPv6 later leaves IPv4 as it is.
    if (net == NET_IPV6 && fReachable) NetState().vNetworkReachable[NET_IPV4] = true;
}

void SetNetworkLimited(NetworkKind net, bool fLimited)
{
    if (net == NET_NONE || !IsKnownKind(net)) return;
    LOCK(NetState().cs_mapLocalHost);
    NetState().vNetworkLimited[net] = fLimited;
}

bool IsNetworkLimited(NetworkKind net)
{
    if (!IsKnownKind(net)) return false;
    LOCK(NetState().cs_mapLocalHost);
    return NetState().vNetworkLimited[net];
}

bool IsAddressLimited(const CNetAddr& addr)
{
    return IsNetworkLimited(addr.GetNetworkKind());
}

bool IsAddressReachable(const CNetAddr& addr)
{
    const NetworkKind net = addr.GetNetworkKind();
    LOCK(NetState().cs_mapLocalHost);
    return NetState().vNetworkReachable[net] && !NetState().vNetworkLimited[net];
}

void RecordAddressConnected(const CService& addr)
{
    NetState().addrManager.RecordConnected(addr, GetNetworkTime());
}

uint16_t GetListenPortNumber()
{
    // The cast wraps larger values: a -port of 70000 gives 4464.
    return static_cast<uint16_t>(NetOptions().nPort.value_or(fTestNetwork ? 32112 : 33112));
}

