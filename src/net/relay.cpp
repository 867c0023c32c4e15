#include "net/relay.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/mempool.h"
#include "chain/orphanblocks.h"
#include "chain/orphantx.h"
#include "chain/txdb.h"
#include "net/peernode.h"
#include "script/transaction.h"
#include "util/sync.h"
#include "util/time.h"
#include "util/version.h"

#include <deque>
#include <map>
#include <utility>

namespace {

CRecursiveMutex cs_mapRelay;
std::map<CInv, CDataStream> mapRelay;
std::deque<std::pair<int64_t, CInv>> queueRelayExpiry;

} // namespace

void RelayInventoryMessage(const CInv& inv, const CDataStream& payload)
{
    {
        LOCK(cs_mapRelay);
        const int64_t nNow = GetUnixTime();
        while (!queueRelayExpiry.empty() && queueRelayExpiry.front().first < nNow) {
            mapRelay.erase(queueRelayExpiry.front().second);
            queueRelayExpiry.pop_front();
        }
        mapRelay.emplace(inv, payload);
        queueRelayExpiry.emplace_back(nNow + RELAY_EXPIRY_SECONDS, inv);
    }
    LOCK(cs_vNodes);
    for (CPeerNode* pnode : vNodes)
        pnode->QueueInventory(inv);
}

void RelayTransactionMessage(const CInv& inv, const CTransaction& tx)
{
    CDataStream ss(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    ss.reserve(10000);
    ss << tx;
    RelayInventoryMessage(inv, ss);
}

bool FindRelayedMessage(const CInv& inv, CDataStream& payloadOut)
{
    LOCK(cs_mapRelay);
    auto mi = mapRelay.find(inv);
    if (mi == mapRelay.end()) return false;
    payloadOut = mi->second;
    return true;
}

bool HaveInventoryItem(CTxDB& txdb, const CInv& inv)
{
    switch (inv.nType) {
    case INV_TYPE_TX: {
        bool fInPool;
        {
            LOCK(ChainState().mempool.cs);
            fInPool = ChainState().mempool.HasTx(inv.hashItem);
        }
        return fInPool || ChainState().mapOrphan.count(inv.hashItem) || txdb.HasTxIndexRecord(inv.hashItem);
    }
    case INV_TYPE_BLOCK:
        return ChainState().mapBlockIndex.Contains(inv.hashItem) || ChainState().orphanBlocks.Has(inv.hashItem);
    default:
        return true;
    }
}

void ClearRelayMap()
{
    LOCK(cs_mapRelay);
    mapRelay.clear();
    queueRelayExpiry.clear();
}
