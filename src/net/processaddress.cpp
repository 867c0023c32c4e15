// "addr" with the relay of fresh addresses to a few peers, and "getaddr".
#include "net/messagehandlers.h"

#include "crypto/hash.h"
#include "net/addrman.h"
#include "net/localaddress.h"
#include "net/netstate.h"
#include "net/peernode.h"
#include "util/log.h"
#include "util/random.h"
#include "util/shutdown.h"
#include "util/time.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int ADDRESS_TIME_VERSION = 31402;
// Most addresses a message may hold for its addresses to be relayed.
constexpr size_t MAX_RELAYED_ADDR_MESSAGE = 10;
// How far ahead of the network time an address's time may lie.
constexpr int64_t ADDRESS_FUTURE_TOLERANCE = 600;
// The age given to an address whose time is unusable.
constexpr int64_t UNUSABLE_TIME_AGE = 5 * 24 * 60 * 60;
// The time penalty of addresses learned from "addr".
constexpr int64_t ADDR_MESSAGE_TIME_PENALTY = 2 * 60 * 60;

// Queues the address on the 2 peers (1 when its network is not reachable) whose keys, drawn from
// the address, the day and the peer, are smallest: the same address picks the same peers for a
// whole day.
void RelayAddress(const CPeerAddress& addr, bool fReachable)
{
    LOCK(NetState().cs_vNodes);
    const uint64_t nHash = addr.GetHash64();
    const uint64_t nDay = (static_cast<uint64_t>(GetUnixTime()) + nHash) / 86400;
    uint256 hashRand = NetState().hashAddrRelaySalt ^ (uint256(nHash & 0xffffffff) << 32) ^ uint256(nDay);
    hashRand = DoubleSha256(hashRand.begin(), hashRand.end());

    std::vector<std::pair<uint256, CPeerNode*>> vKeyed;
    for (CPeerNode* pnode : NetState().vNodes) {
        if (pnode->nVersion < ADDRESS_TIME_VERSION) continue;
        const uint256 hashPeer = hashRand ^ uint256(pnode->nPeerId & 0xffffffff);
        vKeyed.emplace_back(DoubleSha256(hashPeer.begin(), hashPeer.end()), pnode);
    }
    const size_t nRelayTo = std::min<size_t>(fReachable ? 2 : 1, vKeyed.size());
    std::partial_sort(vKeyed.begin(), vKeyed.begin() + nRelayTo, vKeyed.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < nRelayTo; i++)
        vKeyed[i].second->QueueAddress(addr);
}

} // namespace

MessageOutcome ProcessAddrMessage(CPeerNode* pfrom, CDataStream& vMsg)
{
    std::vector<CPeerAddress> vAddr;
    vMsg >> vAddr;
    if (pfrom->nVersion < ADDRESS_TIME_VERSION && NetState().addrManager.GetCount() > 1000) return MessageOutcome::DoneEarly;
    if (vAddr.size() > MAX_ADDR_ENTRIES) {
        pfrom->RecordMisbehavior(20);
        pfrom->LogFault("ERROR: message addr size() = %d\n", static_cast<int>(vAddr.size()));
        return MessageOutcome::Refused;
    }

    CCarriedEntries& carried = pfrom->carried;
    carried.Clear();
    carried.kind = CCarriedEntries::Kind::Addr;
    carried.vAddr = std::move(vAddr);
    // Its entries count instead of the message itself, so that a full message fits into a pass.
    if (!carried.vAddr.empty()) pfrom->nEntriesLeftInPass++;
    return ContinueAddrEntries(pfrom);
}

MessageOutcome ContinueAddrEntries(CPeerNode* pfrom)
{
    CCarriedEntries& carried = pfrom->carried;
    std::vector<CPeerAddress>& vAddr = carried.vAddr;
    const int64_t nNow = GetNetworkTime();
    const int64_t nSince = nNow - ADDRESS_FUTURE_TOLERANCE;
    std::vector<CPeerAddress> vAddrOk;
    for (; carried.nNext < vAddr.size() && pfrom->nEntriesLeftInPass > 0; carried.nNext++) {
        if (fShuttingDown) return MessageOutcome::DoneEarly;
        pfrom->nEntriesLeftInPass--;
        CPeerAddress& addr = vAddr[carried.nNext];
        if (addr.nSeenTime <= 100000000 || addr.nSeenTime > nNow + ADDRESS_FUTURE_TOLERANCE)
            addr.nSeenTime = static_cast<uint32_t>(nNow - UNUSABLE_TIME_AGE);
        pfrom->AddKnownAddress(addr);
        const bool fReachable = IsAddressReachable(addr);
        if (addr.nSeenTime > nSince && !pfrom->fAskedForAddrs && vAddr.size() <= MAX_RELAYED_ADDR_MESSAGE &&
            addr.IsPubliclyRoutable())
            RelayAddress(addr, fReachable);
        if (fReachable) vAddrOk.push_back(addr);
    }
    NetState().addrManager.AddAddresses(vAddrOk, pfrom->addrPeer, ADDR_MESSAGE_TIME_PENALTY);
    // The rest waits for the peer's next turn.
    if (carried.nNext < vAddr.size()) return MessageOutcome::Done;

    const size_t nSize = vAddr.size();
    carried.Clear();
    if (nSize < MAX_ADDR_ENTRIES) pfrom->fAskedForAddrs = false;
    if (pfrom->fOneShot) pfrom->fDisconnectRequested = true;
    return MessageOutcome::Done;
}

MessageOutcome ProcessGetAddrMessage(CPeerNode* pfrom, CDataStream&)
{
    {
        LOCK(pfrom->cs_addrQueue);
        pfrom->vAddrQueued.clear();
    }
    for (const CPeerAddress& addr : NetState().addrManager.SampleAddresses())
        pfrom->QueueAddress(addr);
    return MessageOutcome::Done;
}
