// The network's state as one object: the connected peers and their lock, the request-time
// tables, the relay map and its expiry, the ban table, the block download's choice of peer, the
// clock samples of the peers, and the outbound-connection slots.
//
// Lock duties: every member that several threads share says which lock guards it (GUARDED_BY);
// a function whose callers must hold one says EXCLUSIVE_LOCKS_REQUIRED(NetState().cs_...) at its
// declaration. Members the message handler thread alone touches say so and take no lock; atomic
// members need none. Lock order: cs_vNodes before a peer's locks (net/peernode.h); cs_mapRelay,
// cs_setBanned and cs_timeSamples are leaves. The block download's members are the chain's to
// guard: they change only with cs_main held.
//
// A process has one state at a time, installed by its owner: the node's start-up creates it
// before any network thread runs and keeps it to the end of the process (the RPC connections and
// the window may still read the peer list after the threads stopped); a test builds a fresh one
// for itself and destroys it after the test. NetState() is the one way to it.
#ifndef SOLVENAR_NET_NETSTATE_H
#define SOLVENAR_NET_NETSTATE_H

#include "chain/chainstate.h"
#include "net/invasktimes.h"
#include "net/netaddress.h"
#include "net/protocol.h"
#include "serialize/streams.h"
#include "util/runningmedian.h"
#include "util/sync.h"
#include "util/threadsafety.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class CPeerNode;

// Stops the program: NetState() was asked with no state installed.
[[noreturn]] void NetStateMissing();

class CNetState
{
public:
    // The state of a node that has connected to nobody: no peer, empty tables, no slots yet.
    CNetState();
    // The peers still listed are not freed: whoever added them owns them (the socket thread frees
    // the peers it removes; at the end of the process the system takes the rest).
    ~CNetState();

    CNetState(const CNetState&) = delete;
    CNetState& operator=(const CNetState&) = delete;

    // The connected peers in order of connection; the list holds one reference on each.
    mutable CRecursiveMutex cs_vNodes;
    std::vector<CPeerNode*> vNodes GUARDED_BY(cs_vNodes);

    // Item -> latest time (microseconds) it was scheduled or requested from any peer, and the
    // last request time CPeerNode::RequestItem handed out. Message handler thread only.
    CInvAskTimes mapInvAskTime;
    int64_t nLastRequestTime = 0;

    // The nonce of the last "version" this node built; a "version" carrying it comes from this node.
    std::atomic<uint64_t> nVersionNonce{0};

    // The payload of every relayed item (net/relay.h), and the items in the order their payloads
    // expire, with the time each does.
    CRecursiveMutex cs_mapRelay;
    std::map<CInv, CDataStream> mapRelay GUARDED_BY(cs_mapRelay);
    std::deque<std::pair<int64_t, CInv>> queueRelayExpiry GUARDED_BY(cs_mapRelay);

    // The ban table (net/banning.h): address -> the time until which it is banned.
    CRecursiveMutex cs_setBanned;
    std::map<CNetAddr, int64_t> setBanned GUARDED_BY(cs_setBanned);

    // The block download (net/blocksync.h): the peer it waits on, by its id (0: none asked yet),
    // when it was asked or last delivered a block, the height its "version" showed, and the last
    // order handed out to an asked peer.
    uint64_t nDownloadPeerId GUARDED_BY(ChainState().cs_main) = 0;
    int64_t nLastDownloadProgress GUARDED_BY(ChainState().cs_main) = 0;
    int nDownloadTargetHeight GUARDED_BY(ChainState().cs_main) = -1;
    uint64_t nLastAskOrder GUARDED_BY(ChainState().cs_main) = 0;

    // The peers' clock samples (net/timedata.h), starting with 0 for this node's own clock, the
    // addresses they came from, and whether the user was warned about the clock.
    CRecursiveMutex cs_timeSamples;
    CRunningMedian<int64_t> timeSamples GUARDED_BY(cs_timeSamples);
    std::set<CNetAddr> setSampledAddresses GUARDED_BY(cs_timeSamples);
    bool fClockWarningShown GUARDED_BY(cs_timeSamples) = false;

    // The outbound-connection slots, made by the node start before the connection threads run;
    // null until then. The peers' tickets point at it, so it lives as long as the state.
    std::unique_ptr<CCountingSemaphore> outboundSlots;
};

namespace netstate_detail {
extern CNetState* pstateInstalled;
} // namespace netstate_detail

// The installed state. Stops the program when none is installed.
inline CNetState& NetState()
{
    if (netstate_detail::pstateInstalled == nullptr) NetStateMissing();
    return *netstate_detail::pstateInstalled;
}

// Whether a state is installed.
bool HasNetState();

// Makes the state the installed one (null: none); returns the one installed before. The caller
// owns both and keeps the new one alive while it is installed; no other thread may use the state
// across the switch.
CNetState* InstallNetState(CNetState* pstate);

#endif // SOLVENAR_NET_NETSTATE_H
