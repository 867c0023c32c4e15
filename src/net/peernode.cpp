/*
 * Builds a peer's outgoing messages in vSend, keeps its relay and request tables, scores its
 * misbehaviour and tears the connection down. A message is opened, filled and closed under one
 * hold of cs_vSend, so messages of different threads cannot mix. Teardown goes in steps:
 * CloseAndDisconnect marks the peer and shuts the socket down from any thread, while closing the
 * descriptor and ReleaseBuffers are left to the socket thread. Item requests are spaced across all
 * peers through times shared in the network state.
 */
#include "net/peernode.h"

#include "chain/block.h"
#include "chain/blockindex.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "crypto/hash.h"
#include "net/banning.h"
#include "net/localaddress.h"
#include "net/netoptions.h"
#include "net/netstate.h"
#include "net/proxy.h"
#include "util/log.h"
#include "util/random.h"
#include "util/time.h"
#include "util/version.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstring>

#include <openssl/rand.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Offsets of the size and checksum fields inside a message header.
constexpr size_t HEADER_SIZE_OFFSET = MESSAGE_SIZE_OFFSET;
constexpr size_t HEADER_CHECKSUM_OFFSET = CHECKSUM_OFFSET;

} // namespace

uint32_t GetSendBufferLimit()
{
    return static_cast<uint32_t>(1000 * NetOptions().nMaxSendBuffer);
}

CPeerNode::CPeerNode(SOCKET hSocketIn, const CPeerAddress& addrIn, const std::string& strAddrTextIn,
                     bool fInboundIn)
    : hPeerSocket(hSocketIn), vSend(SERIAL_NETWORK, INITIAL_PROTOCOL_VERSION),
      vRecv(SERIAL_NETWORK, INITIAL_PROTOCOL_VERSION), nSendBufferEmptyTime(GetUnixTime()),
      nConnTime(GetUnixTime()), addrPeer(addrIn),
      strAddrText(strAddrTextIn.empty() ? addrIn.ToIPPortString() : strAddrTextIn), fInbound(fInboundIn),
      nPeerId(NetState().nNextPeerId++)
{
    setInvSeen.set_max_size(GetSendBufferLimit() / 1000);
    if (!fInbound) SendVersion();
}

CPeerNode::~CPeerNode()
{
    CloseSocket();
    outboundSlot.reset();
}

bool CPeerNode::ReleaseBuffers()
{
    // Without waiting: the socket thread calls this with cs_vNodes held.
    if (!TRY_LOCK(cs_vSend)) return false;
    // Each lock is adopted as soon as it is won, so a later miss releases the earlier ones on
    // return. Nothing is changed before all five are held.
    ADOPT_LOCK(cs_vSend, lockSend);
    if (!TRY_LOCK(cs_vRecv)) return false;
    ADOPT_LOCK(cs_vRecv, lockRecv);
    if (!TRY_LOCK(cs_mapRequests)) return false;
    ADOPT_LOCK(cs_mapRequests, lockRequests);
    if (!TRY_LOCK(cs_inventory)) return false;
    ADOPT_LOCK(cs_inventory, lockInventory);
    if (!TRY_LOCK(cs_addrQueue)) return false;
    ADOPT_LOCK(cs_addrQueue, lockAddrQueue);

    vSend.ReleaseStorage();
    nHeaderStart = -1;
    nMessageStart = -1;
    vRecv.ReleaseStorage();
    // Swapping with an empty temporary also returns the container's memory, which clear() on a
    // vector would keep.
    std::map<uint256, CPendingRequest>().swap(mapRequests);
    setInvSeen.clear();
    std::vector<CInv>().swap(vInvQueued);
    std::vector<CPeerAddress>().swap(vAddrQueued);
    setAddrSeen.clear();
    std::multimap<int64_t, CInv>().swap(mapInvRequestTimes);
    decltype(setInvScheduled)().swap(setInvScheduled);
    std::deque<CInv>().swap(vGetDataPending);
    pblockGetDataPending.reset();
    carried.Clear();
    fBuffersReleased = true;
    return true;
}

int CPeerNode::GetReferenceCount() const
{
    // With nReleaseTime 1000 and no references, the count is 1 at clock 999 and 0 at 1000. A
    // negative nUseCount counts as 0, so it cannot cancel the timed reference.
    return std::max(nUseCount, 0) + (GetUnixTime() < nReleaseTime ? 1 : 0);
}

std::string CPeerNode::GetSubVersion() const
{
    LOCK(cs_subVer);
    return strSubVer;
}

void CPeerNode::SetSubVersion(const std::string& str)
{
    LOCK(cs_subVer);
    strSubVer = str;
}

// The three message-building calls take and release cs_vSend across calls, which the analysis
// cannot follow inside them; their declarations say what they do to the lock.
void CPeerNode::StartMessage(const char* pszCommand) NO_THREAD_SAFETY_ANALYSIS
{
    cs_vSend.lock();
    // A message the same thread left open is dropped here: CancelMessage cuts it off and gives
    // back its hold of cs_vSend, leaving the hold just taken.
    if (nHeaderStart != -1) CancelMessage();
    nHeaderStart = static_cast<int>(vSend.size());
    vSend << CMessageHeader(pszCommand, 0);
    nMessageStart = static_cast<int>(vSend.size());
    if (fDebugMode) WriteDebugLog("sending: %s ", pszCommand);
}

void CPeerNode::FinishMessage() NO_THREAD_SAFETY_ANALYSIS
{
    if (NetOptions().nDropMessagesTest) {
        const uint64_t n = static_cast<uint64_t>(*NetOptions().nDropMessagesTest);
        if (GetRandomUint64Below(n) == 0) {
            WriteDebugLog("dropmessages DROPPING SEND MESSAGE\n");
            CancelMessage();
            return;
        }
    }
    // Without an open message there is no hold to give back, so the unlock below must not be
    // reached.
    if (nHeaderStart < 0) return;

    // With the payload starting at 200 and vSend 260 bytes long, nSize is 60. The checksum is the
    // first 4 bytes of the double SHA-256 of those 60 bytes, so both fields can be written only
    // once the payload is complete.
    const uint32_t nSize = static_cast<uint32_t>(vSend.size() - static_cast<size_t>(nMessageStart));
    std::memcpy(vSend.data() + nHeaderStart + HEADER_SIZE_OFFSET, &nSize, sizeof(nSize));
    const uint256 hash = DoubleSha256(vSend.data() + nMessageStart, vSend.data() + vSend.size());
    std::memcpy(vSend.data() + nHeaderStart + HEADER_CHECKSUM_OFFSET, hash.begin(), 4);

    if (fDebugMode) WriteDebugLog("(%u bytes)\n", nSize);
    nHeaderStart = -1;
    nMessageStart = -1;
    cs_vSend.unlock();
}

void CPeerNode::CancelMessage() NO_THREAD_SAFETY_ANALYSIS
{
    if (nHeaderStart < 0) return;
    vSend.resize(static_cast<size_t>(nHeaderStart));
    nHeaderStart = -1;
    nMessageStart = -1;
    cs_vSend.unlock();
    if (fDebugMode) WriteDebugLog("(aborted)\n");
}

// An outbound peer's version is sent from its constructor on the connecting thread, which holds
// no lock; an inbound peer's under cs_main (ProcessVersionMessage). The best height is read under
// cs_main either way.
void CPeerNode::SendVersion()
{
    const int64_t nTime = fInbound ? GetNetworkTime() : GetUnixTime();
    // A proxy or an unroutable address is replaced by an all-zero address with port 0, so neither
    // is told to the peer as its own.
    CPeerAddress addrYou = (addrPeer.IsPubliclyRoutable() && !IsProxyAddress(addrPeer))
                               ? addrPeer
                               : CPeerAddress(CService(CNetAddr(in_addr{0}), 0), 1);
    CPeerAddress addrMe = GetLocalPeerAddress(&addrPeer);
    uint64_t nNonce = 0;
    RAND_bytes(reinterpret_cast<unsigned char*>(&nNonce), sizeof(nNonce));
    NetState().nVersionNonce = nNonce;
    int nHeight;
    {
        LOCK(ChainState().cs_main);
        nHeight = ChainState().nBestHeight;
    }
    WriteDebugLog("send version message: version %d, blocks=%d, us=%s, them=%s, peer=%s\n",
                  PROTOCOL_VERSION_NUMBER, nHeight, addrMe.ToText().c_str(), addrYou.ToText().c_str(),
                  addrPeer.ToText().c_str());
    SendMessage("version", PROTOCOL_VERSION_NUMBER, nLocalServiceBits, nTime, addrYou, addrMe, nNonce,
                FormatSubVersionString(ClientNameText, CLIENT_VERSION_NUMBER, std::vector<std::string>()),
                nHeight);
}

void CPeerNode::QueueAddress(const CPeerAddress& addr)
{
    if (!addr.IsValidAddress()) return;
    LOCK(cs_addrQueue);
    if (!setAddrSeen.contains(addr)) vAddrQueued.push_back(addr);
}

void CPeerNode::AddKnownAddress(const CPeerAddress& addr)
{
    LOCK(cs_addrQueue);
    setAddrSeen.insert(addr);
}

void CPeerNode::AddKnownInventory(const CInv& inv)
{
    LOCK(cs_inventory);
    setInvSeen.insert(inv);
}

void CPeerNode::QueueInventory(const CInv& inv)
{
    LOCK(cs_inventory);
    if (!setInvSeen.contains(inv)) vInvQueued.push_back(inv);
}

void CPeerNode::RequestItem(const CInv& inv)
{
    // Announcing an item over and over, or ever new items that never come, must neither grow the
    // schedule without end nor push the item's request time ever further ahead for other peers.
    if (setInvScheduled.size() >= MAX_SCHEDULED_REQUESTS || !setInvScheduled.insert(inv).second) return;
    // One lookup of the item's entry both reads and sets its time.
    CNetState& state = NetState();
    const int64_t nRequestTime = state.mapInvAskTime.Update(inv, [&](int64_t nPrevTime) {
        if (fDebugMode || NetOptions().fDebugNet)
            WriteDebugLog("askfor %s   %" PRId64 "\n", inv.ToText().c_str(), nPrevTime);
        // The floor is one second behind the clock, and nLastRequestTime moves on by at least 1
        // each time, which keeps requests in the order they were made. At clock 1000 with the last
        // time 999000000, the new time is 999000001. An item last set to 999000000 gets 1119000000
        // instead, two minutes on.
        int64_t nEarliest = (GetUnixTime() - 1) * 1000000;
        state.nLastRequestTime = std::max(state.nLastRequestTime + 1, nEarliest);
        nEarliest = state.nLastRequestTime;
        return std::max(nPrevTime + 120000000, nEarliest);
    });
    mapInvRequestTimes.emplace(nRequestTime, inv);
}

void CPeerNode::SendGetBlocks(const CBlockIndexEntry* pindexBegin, const uint256& hashEnd)
{
    // Start and end are compared together: the same start with another end is sent.
    if (pindexBegin == pLastGetBlocksStart && hashEnd == hashLastGetBlocksStop) return;
    pLastGetBlocksStart = pindexBegin;
    hashLastGetBlocksStop = hashEnd;
    SendMessage("getblocks", ChainLocatorFromEntry(pindexBegin), hashEnd);
}

void CPeerNode::CloseAndDisconnect()
{
    fDisconnectRequested = true;
    const uint64_t nFaults = nFaultLogEntries;
    // The exchange lets one caller write the summary: with 25 faults counted it reports 5, the
    // number past MAX_LOGGED_FAULTS.
    if (nFaults > MAX_LOGGED_FAULTS && !fFaultsSummarized.exchange(true))
        WriteDebugLog("%" PRIu64 " further faults of the messages of %s not logged\n",
                      nFaults - MAX_LOGGED_FAULTS, strAddrText.c_str());
    const SOCKET hSocket = hPeerSocket;
    // The exchange makes the shutdown below happen once, even when several threads call together.
    if (hSocket == INVALID_SOCKET || fShutDown.exchange(true)) return;
    WriteDebugLog("disconnecting node %s\n", strAddrText.c_str());
    ::shutdown(hSocket, SHUT_RDWR);
    // RecordMisbehavior calls this with cs_main held, which comes after cs_vRecv in the lock
    // order, so waiting here could deadlock. When another thread has the lock, the bytes stay.
    if (!TRY_LOCK(cs_vRecv)) return;
    ADOPT_LOCK(cs_vRecv, lockRecv);
    vRecv.clear();
}

void CPeerNode::CloseSocket()
{
    // Taking the value and storing INVALID_SOCKET in one step means a second call, such as the
    // destructor's, closes nothing.
    const SOCKET hSocket = hPeerSocket.exchange(INVALID_SOCKET);
    if (hSocket != INVALID_SOCKET) ::close(hSocket);
}

bool CPeerNode::RecordMisbehavior(int nHowMuch)
{
    if (addrPeer.IsLocalHost()) {
        LogFault("Warning: local node %s misbehaving\n", strAddrText.c_str());
        return false;
    }
    nBanScore += nHowMuch;
    // With -banscore 100, a score of 90 raised by 10 reaches the limit and bans. The score is not
    // reset afterwards.
    if (static_cast<int64_t>(nBanScore) >= NetOptions().nBanScore) {
        BanAddress(addrPeer, GetUnixTime() + NetOptions().nBanTimeSeconds);
        CloseAndDisconnect();
        WriteDebugLog("Disconnected %s for misbehavior (score=%d)\n", strAddrText.c_str(), nBanScore.load());
        return true;
    }
    return false;
}

bool CPeerNode::TakeFaultLogEntry()
{
    // fetch_add returns the count before this entry, so 0 to 19 pass and the 21st entry is
    // refused. Refused entries still count, for the number CloseAndDisconnect reports.
    return nFaultLogEntries.fetch_add(1) < MAX_LOGGED_FAULTS;
}

void CPeerNode::LogFault(const char* pszFormat, ...)
{
    if (!TakeFaultLogEntry()) return;
    va_list args;
    va_start(args, pszFormat);
    WriteDebugLogV(pszFormat, args);
    va_end(args);
}

void CPeerNode::FillStats(CPeerNodeStats& stats) const
{
    // The fields are read one by one without a common lock, so they may stem from slightly
    // different moments.
    stats.nServices = nServices;
    stats.nLastSend = nLastSend;
    stats.nLastRecv = nLastRecv;
    stats.nConnTime = nConnTime;
    stats.strAddrText = strAddrText;
    stats.nVersion = nVersion;
    stats.strSubVer = GetSubVersion();
    stats.fInbound = fInbound;
    stats.nReleaseTime = nReleaseTime;
    stats.nStartingHeight = nStartingHeight;
    stats.nBanScore = nBanScore;
}
