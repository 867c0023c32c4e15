// The network's state as one object: the connected peers and their lock, the request-time
// tables, the relay map and its expiry, the ban table, the block download's choice of peer, the
// clock samples of the peers and the clock offset they give, the outbound-connection slots, the
// one-shot queue and the added nodes, the address manager, the local addresses and the network
// flags, the proxies, the handlers' tables, the listening sockets, and the wake of the message
// handler thread.
//
// Lock duties: every member that several threads share says which lock guards it (GUARDED_BY);
// a function whose callers must hold one says EXCLUSIVE_LOCKS_REQUIRED(NetState().cs_...) at its
// declaration. Members the message handler thread alone touches say so and take no lock; atomic
// members need none. Lock order: cs_vNodes before a peer's locks (net/peernode.h) and before
// cs_mapLocalHost; cs_mapRelay, cs_setBanned, cs_timeSamples, cs_vOneShots, cs_proxyInfos and
// cs_setservAddNodeAddresses are leaves, and so is the address manager's own lock. The block
// download's and the handshake's members are the chain's to guard: they change only with cs_main
// held (the message handlers run under it).
//
// A process has one state at a time, installed by its owner: the node's start-up creates it
// before any network thread runs, and the shutdown destroys it once it has joined every thread
// that uses it (init/netstateowner.h); a test builds a fresh one for itself and destroys it after
// the test. NetState() is the one way to it; with none installed it stops the program.
#ifndef SOLVENAR_NET_NETSTATE_H
#define SOLVENAR_NET_NETSTATE_H

#include "chain/chainstate.h"
#include "chain/peerhooks.h"
#include "compat/socket.h"
#include "net/addrman.h"
#include "net/invasktimes.h"
#include "net/localaddress.h"
#include "net/lookup.h"
#include "net/netaddress.h"
#include "net/netoptions.h"
#include "net/protocol.h"
#include "net/proxy.h"
#include "serialize/streams.h"
#include "util/runningmedian.h"
#include "util/sync.h"
#include "util/threadsafety.h"
#include "util/uint256.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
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
    // the peers it removes; the node's shutdown the rest, ReleaseNetworkAfterThreads).
    ~CNetState();

    CNetState(const CNetState&) = delete;
    CNetState& operator=(const CNetState&) = delete;

    // The network's settings (net/netoptions.h): set by start-up before any network thread runs,
    // then only read, so they take no lock. A fresh state has every option at its default.
    CNetOptions options;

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
    // The correction of the local clock the samples give (seconds): written with cs_timeSamples
    // held, read without a lock. While the state is installed it is the correction GetNetworkTime
    // adds (util/time.h), so a fresh state starts from the local clock.
    std::atomic<int64_t> nTimeOffset{0};

    // The outbound-connection slots, made by the node start before the connection threads run;
    // null until then. The peers' tickets point at it, so it lives as long as the state.
    std::unique_ptr<CCountingSemaphore> outboundSlots;

    // The next peer's id (CPeerNode::nPeerId): distinct for every peer of the state, 0 for none.
    std::atomic<uint64_t> nNextPeerId{1};

    // The destinations connected once (-seednode, net/openconnections.h), front first.
    CRecursiveMutex cs_vOneShots;
    std::deque<std::string> vOneShots GUARDED_BY(cs_vOneShots);

    // The addresses the -addnode values resolved to (net/addedconnections.h).
    CRecursiveMutex cs_setservAddNodeAddresses;
    std::set<CNetAddr> setservAddNodeAddresses GUARDED_BY(cs_setservAddNodeAddresses);

    // Every peer address the node has heard of (net/addrman.h), under the manager's own lock.
    CAddressManager addrManager;

    // This node's own addresses with their scores, and the reachable and limited flags of each
    // network kind (net/localaddress.h).
    CRecursiveMutex cs_mapLocalHost;
    std::map<CNetAddr, CLocalAddressInfo> mapLocalHost GUARDED_BY(cs_mapLocalHost);
    bool vNetworkReachable[NET_MAX] GUARDED_BY(cs_mapLocalHost) = {};
    bool vNetworkLimited[NET_MAX] GUARDED_BY(cs_mapLocalHost) = {};
    // Written before the networking threads start, read without a lock afterwards: -discover
    // (when false, only addresses scored LOCAL_SCORE_MANUAL or more enter the table), the negation
    // of -listen (no own address is offered to peers), -dns (host names may be looked up) and
    // -upnp (the port mapping thread runs; the settings window may change it).
    std::atomic<bool> fDiscoverLocal{true};
    std::atomic<bool> fListenDisabled{false};
    std::atomic<bool> fHostnameLookupAllowed{true};
    std::atomic<bool> fPortMappingEnabled{false};

    // The name lookup the connections use (net/lookup.h); replaced by tests before any thread
    // runs.
    CResolver resolver;

    // The SOCKS proxy of each network kind and the one for names that do not resolve here
    // (net/proxy.h), and the connect time-out of every outbound connection (-timeout).
    CRecursiveMutex cs_proxyInfos;
    CProxyEntry vNetworkProxies[NET_MAX] GUARDED_BY(cs_proxyInfos);
    CProxyEntry hostnameProxy GUARDED_BY(cs_proxyInfos);
    std::atomic<int> nConnectTimeoutMillis{DEFAULT_CONNECT_TIMEOUT_MILLIS};

    // The handshake's tables (net/processhandshake.cpp): the "getblocks" requests made on receipt
    // of "version", and the key handed out in "checkorder" replies, one per peer address.
    int nInitialGetBlocksCount GUARDED_BY(ChainState().cs_main) = 0;
    std::map<CNetAddr, std::vector<unsigned char>> mapOrderKeyByAddress GUARDED_BY(ChainState().cs_main);

    // The salts that pick the peers a fresh address is relayed to and the transactions that wait
    // for the trickle; drawn when the state is built.
    const uint256 hashAddrRelaySalt;
    const uint256 hashTxTrickleSalt;
    // When the own address was last offered to every peer again (0: never).
    std::atomic<int64_t> nLastAddrRebroadcast{0};

    // Wakes the message handler thread out of its wait between cycles (net/messageloop.h):
    // fWakeRequested, guarded by mutexWake, stays set from the wake until the next cycle begins.
    std::mutex mutexWake;
    std::condition_variable condWake;
    bool fWakeRequested = false;

    // The listening sockets, filled before the socket thread starts and not changed while it
    // runs; the socket thread closes nothing of them, the exit cleanup does.
    std::vector<SOCKET> vListenSockets;

    // What the node start asks of the layers above: switching the built-in miners on or off.
    std::mutex mutexGenerationStarter;
    std::function<void()> fnGenerationStarter;

    // Block processing's way to the peers (chain/peerhooks.h), installed by InstallPeerHooks.
    const std::unique_ptr<CPeerHooks> peerHooks;
};

// The installed state. Stops the program when none is installed.
CNetState& NetState();

// Whether a state is installed.
bool HasNetState();

// Makes the state the installed one (null: none), its clock offset with it (InstallNetworkTimeOffset,
// util/time.h); returns the one installed before. The caller owns both and keeps the new one alive
// while it is installed; no other thread may use the state, nor read the network time, across the
// switch.
CNetState* InstallNetState(CNetState* pstate);

#endif // SOLVENAR_NET_NETSTATE_H
