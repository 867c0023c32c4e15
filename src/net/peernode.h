// CPeerNode: one TCP connection to another node, inbound or outbound, with its buffers, the results
// of the version handshake, its relay state, its request schedule, its misbehaviour score and the
// references that keep it alive while threads work on it. The connected peers are listed in the network state's vNodes (net/netstate.h).
//
// Lock order: cs_vNodes before a peer's locks (cs_vSend, cs_vRecv, cs_mapRequests, cs_inventory,
// in this order when several are taken). On the message handler thread a peer's cs_vRecv, then
// cs_main, then its cs_vSend. cs_addrQueue is a leaf: nothing is taken while it is held.
#ifndef SOLVENAR_NET_PEERNODE_H
#define SOLVENAR_NET_PEERNODE_H

#include "compat/socket.h"
#include "net/boundedinvset.h"
#include "net/carriedentries.h"
#include "net/invhasher.h"
#include "net/invasktimes.h"
#include "net/netstate.h"
#include "net/protocol.h"
#include "serialize/streams.h"
#include "util/boundedset.h"
#include "util/sync.h"
#include "util/uint256.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

class CBlock;
class CBlockIndexEntry;

// Most addresses remembered as known to one peer; a peer sending ever new addresses makes the
// oldest ones be forgotten (at worst they are sent to it again).
inline constexpr size_t MAX_KNOWN_ADDRESSES = 5000;

// Most items waiting in one peer's request schedule (as many as one "inv" may announce).
inline constexpr size_t MAX_SCHEDULED_REQUESTS = 50000;

// Entries written to the debug log about the faulty messages of one connection (a bad header, a
// checksum error, a message that failed, misbehaviour of a local peer, ...); past them the faults
// are only counted, and their number is logged when the peer is disconnected.
inline constexpr uint64_t MAX_LOGGED_FAULTS = 20;

// The statistics of one peer as the getpeerinfo command shows them.
struct CPeerNodeStats
{
    uint64_t nServices = 0;
    int64_t nLastSend = 0;
    int64_t nLastRecv = 0;
    int64_t nConnTime = 0;
    std::string strAddrText;
    int nVersion = 0;
    std::string strSubVer;
    bool fInbound = false;
    int64_t nReleaseTime = 0;
    int nStartingHeight = -1;
    int nBanScore = 0;
};

// A reply awaited from a peer: the routine to run with its argument and the reply's payload.
struct CPendingRequest
{
    std::function<void(void*, CDataStream&)> fnComplete;
    void* pArgument = nullptr;
};

class CPeerNode
{
public:
    // Service bits the peer announced in its "version".
    std::atomic<uint64_t> nServices{0};
    // The socket; written as INVALID_SOCKET by CloseSocket only (the socket thread).
    std::atomic<SOCKET> hPeerSocket;
    // Bytes waiting to be written; the read position is behind what was already written.
    CDataStream vSend GUARDED_BY(cs_vSend);
    // Bytes read from the socket and not yet consumed by framing.
    CDataStream vRecv GUARDED_BY(cs_vRecv);
    CRecursiveMutex cs_vSend;
    CRecursiveMutex cs_vRecv;
    std::atomic<int64_t> nLastSend{0};
    std::atomic<int64_t> nLastRecv{0};
    std::atomic<int64_t> nSendBufferEmptyTime;
    std::atomic<int64_t> nConnTime;
    // Offsets (from vSend's read position) of the header and the payload of the message being
    // built; -1 when none.
    int nHeaderStart GUARDED_BY(cs_vSend) = -1;
    int nMessageStart GUARDED_BY(cs_vSend) = -1;
    const CPeerAddress addrPeer;
    const std::string strAddrText;
    // This node's address as the peer reported it, or as last advertised to it.
    CService addrSeenAsLocal GUARDED_BY(cs_addrQueue);
    // The peer's protocol version from its "version"; 0 until then.
    std::atomic<int> nVersion{0};
    std::atomic<bool> fOneShot{false};
    std::atomic<bool> fLightClient{false};
    const bool fInbound;
    std::atomic<bool> fOutboundNode{false};
    std::atomic<bool> fVersionDone{false};
    // Set once, never cleared: the socket thread is to remove this peer.
    std::atomic<bool> fDisconnectRequested{false};
    // The outbound-connection slot the peer occupies; null when it holds none.
    std::unique_ptr<CSemaphoreTicket> outboundSlot;
    // References held on the peer; changed with cs_vNodes held (or before the peer is listed).
    int nUseCount = 0;
    // Accumulated misbehaviour score; changed with cs_main held.
    std::atomic<int> nBanScore{0};
    // While the clock is before it, the peer counts one extra reference.
    std::atomic<int64_t> nReleaseTime{0};
    // Replies awaited from the peer.
    std::map<uint256, CPendingRequest> mapRequests GUARDED_BY(cs_mapRequests);
    CRecursiveMutex cs_mapRequests;
    // Where an answer to the peer's "getblocks" continues; the receiving side's (cs_vRecv).
    uint256 hashGetBlocksContinue GUARDED_BY(cs_vRecv);
    // The last "getblocks" sent to the peer.
    const CBlockIndexEntry* pLastGetBlocksStart GUARDED_BY(ChainState().cs_main) = nullptr;
    uint256 hashLastGetBlocksStop GUARDED_BY(ChainState().cs_main);
    // When the block download last asked the peer for blocks, in the order of its requests (0:
    // never).
    uint64_t nBlocksAskedOrder GUARDED_BY(ChainState().cs_main) = 0;
    std::atomic<int> nStartingHeight{-1};
    // Addresses waiting for the next "addr" and the addresses the peer is known to have; both
    // guarded by cs_addrQueue, which the local-address advertising takes from other threads.
    std::vector<CPeerAddress> vAddrQueued GUARDED_BY(cs_addrQueue);
    CBoundedSet<CPeerAddress> setAddrSeen GUARDED_BY(cs_addrQueue){MAX_KNOWN_ADDRESSES};
    CRecursiveMutex cs_addrQueue;
    std::atomic<bool> fAskedForAddrs{false};
    // Inventory the peer is known to have and inventory waiting to be announced; cs_inventory.
    CBoundedInvSet setInvSeen GUARDED_BY(cs_inventory);
    std::vector<CInv> vInvQueued GUARDED_BY(cs_inventory);
    CRecursiveMutex cs_inventory;
    // Message handler thread: items to request, by the earliest time (microseconds) a request
    // may go out.
    std::multimap<int64_t, CInv> mapInvRequestTimes;
    // Message handler thread: the items of mapInvRequestTimes; an item is scheduled once until its
    // request goes out, and at most MAX_SCHEDULED_REQUESTS items at a time.
    std::unordered_set<CInv, CSaltedInvHasher, CSameInv> setInvScheduled;
    // The receiving side's state, which the framing and the handlers keep with cs_vRecv held:
    // the entries of the peer's "getdata" requests not served yet because the send buffer was
    // full, served, in order, before further messages of the peer are handled; the block of the
    // first waiting entry, once read, so that a peer that does not read its replies costs one read
    // of the block, not one a cycle; and the "getdata" entries served in the current pass.
    std::deque<CInv> vGetDataPending GUARDED_BY(cs_vRecv);
    std::shared_ptr<CBlock> pblockGetDataPending GUARDED_BY(cs_vRecv);
    int nGetDataServedInPass GUARDED_BY(cs_vRecv) = 0;
    // The rest of a large "addr" or "inv", handled before the peer's further messages, and the
    // entries its current pass may still handle; cs_vRecv too.
    CCarriedEntries carried GUARDED_BY(cs_vRecv);
    int nEntriesLeftInPass GUARDED_BY(cs_vRecv) = 0;
    // A number fixed for the life of the connection, distinct for every peer of the process.
    const uint64_t nPeerId;

    // An outbound peer (fInboundIn false) queues this node's "version" at once. An empty
    // strAddrTextIn takes the "ip:port" text of the address.
    CPeerNode(SOCKET hSocketIn, const CPeerAddress& addrIn, const std::string& strAddrTextIn,
              bool fInboundIn);
    // Closes the socket if it is still open and gives back the outbound slot. Only the socket
    // thread destroys peers, and the shutdown the ones still listed once that thread has ended.
    ~CPeerNode();

    CPeerNode(const CPeerNode&) = delete;
    CPeerNode& operator=(const CPeerNode&) = delete;

    // nUseCount + 1 and - 1; with cs_vNodes held, except on a new peer not yet in vNodes.
    void TakeReference() { nUseCount++; }
    void DropReference() { nUseCount--; }
    // max(nUseCount, 0), plus 1 while the clock is before nReleaseTime.
    int GetReferenceCount() const;

    // The peer's sub-version text.
    std::string GetSubVersion() const;
    void SetSubVersion(const std::string& str);

    // Message building. StartMessage takes cs_vSend (waiting for it) and keeps it; FinishMessage
    // patches the payload size and checksum into the header and releases it; CancelMessage removes
    // the unfinished message and releases it. Finish and Cancel without an open message do nothing.
    void StartMessage(const char* pszCommand) ACQUIRE(cs_vSend);
    void FinishMessage() RELEASE(cs_vSend);
    void CancelMessage() RELEASE(cs_vSend);

    // One whole message: the values serialized in order with the send stream's type and version.
    // A value that throws removes the partial message, and the exception goes on to the caller.
    template <typename... Args> void SendMessage(const char* pszCommand, const Args&... args)
    {
        StartMessage(pszCommand);
        try {
            ((vSend << args), ...);
        } catch (...) {
            CancelMessage();
            throw;
        }
        FinishMessage();
    }

    // Queues this node's "version" message.
    void SendVersion();

    // Relay bookkeeping.
    // Queues the address for the next "addr" when it is valid and the peer is not known to have it.
    void QueueAddress(const CPeerAddress& addr);
    void AddKnownAddress(const CPeerAddress& addr);
    // Takes cs_inventory.
    void AddKnownInventory(const CInv& inv);
    void QueueInventory(const CInv& inv);
    // Schedules a request of the item from this peer: at once when it was never asked for, else
    // two minutes after its last request from any peer. Message handler thread only.
    void RequestItem(const CInv& inv);

    // Sends "getblocks" for the blocks after pindexBegin up to hashEnd, unless that was the last
    // request sent to the peer.
    void SendGetBlocks(const CBlockIndexEntry* pindexBegin, const uint256& hashEnd)
        EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

    // Marks the peer for removal and, the first time, logs how many entries about its faults were
    // left out of the debug log (when any were), logs "disconnecting node", shuts the socket down
    // (so that its reads and writes end at once) and empties the receive buffer when it can be
    // taken without waiting. The descriptor itself stays open until the socket thread closes it:
    // any thread may call this.
    void CloseAndDisconnect();
    // Closes the descriptor. Socket thread only, so that no other thread can touch a descriptor
    // number the system has already given to another file.
    void CloseSocket();

    // Adds to the misbehaviour score (a peer on a local host address is only logged) and, once the
    // score reaches -banscore, bans the address for -bantime seconds and disconnects. True when
    // this call banned. The caller holds cs_main.
    bool RecordMisbehavior(int nHowMuch);

    // Counts one entry about a fault of the peer's messages; true while it is among the first
    // MAX_LOGGED_FAULTS of the connection, whose entries are written. Any thread.
    bool TakeFaultLogEntry();
    // Writes the line to the debug log when TakeFaultLogEntry allows it.
    void LogFault(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));

    void FillStats(CPeerNodeStats& stats) const;

    // Gives back the memory of a removed peer: both buffers, the awaited replies, the inventory,
    // address and request tables and the waiting "getdata" entries. Socket thread only, once the
    // peer is out of vNodes and no thread holds a reference (nothing else can reach those tables
    // then). It takes the peer's locks without waiting; false, with nothing released, when one of
    // them is in use. The object stays valid (empty) until it is deleted.
    bool ReleaseBuffers();
    // Whether ReleaseBuffers ran.
    bool BuffersReleased() const { return fBuffersReleased; }

private:
    mutable CRecursiveMutex cs_subVer;
    std::string strSubVer;
    std::atomic<bool> fShutDown{false};
    // Entries about the peer's faults, written or not, and whether the number of those not
    // written was logged.
    std::atomic<uint64_t> nFaultLogEntries{0};
    std::atomic<bool> fFaultsSummarized{false};
    bool fBuffersReleased = false;
};

// The send-buffer limit: 1000 * -maxsendbuffer bytes (1,000,000 by default).
uint32_t GetSendBufferLimit();

#endif // SOLVENAR_NET_PEERNODE_H
