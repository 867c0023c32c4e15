/*
 * Keeps relayed payloads for later fetching and announces their hashes to the peers.
 * RelayInventoryMessage stores the payload before it queues the announcement, so a peer that asks
 * at once can be served through FindRelayedMessage. HaveInventoryItem answers the opposite
 * question, whether an announced item still needs fetching.
 */
#include "net/relay.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/mempool.h"
#include "chain/orphanblocks.h"
#include "chain/orphantx.h"
#include "chain/txdb.h"
#include "net/netstate.h"
#include "net/peernode.h"
#include "script/transaction.h"
#include "util/sync.h"
#include "util/time.h"
#include "util/version.h"

#include <deque>
#include <map>
#include <utility>

void RelayInventoryMessage(const CInv& inv, const CDataStream& payload)
{
    {
        LOCK(NetState().cs_mapRelay);
        const int64_t nNow = GetUnixTime();
        // Every entry gets the same lifetime, so the queue runs from oldest to newest and the loop
        // can stop at the first live one. An item relayed at second 1000 expires at 1900 and is
        // dropped by the first relay from 1901 on.
        while (!NetState().queueRelayExpiry.empty() && NetState().queueRelayExpiry.front().first < nNow) {
            NetState().mapRelay.erase(NetState().queueRelayExpiry.front().second);
            NetState().queueRelayExpiry.pop_front();
        }
        NetState().mapRelay.emplace(inv, payload);
        NetState().queueRelayExpiry.emplace_back(nNow + RELAY_EXPIRY_SECONDS, inv);
    }
    LOCK(NetState().cs_vNodes);
    for (CPeerNode* pnode : NetState().vNodes)
        pnode->QueueInventory(inv);
}

void RelayTransactionMessage(const CInv& inv, const CTransaction& tx)
{
    CDataStream ss(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    // Only saves reallocations; a larger transaction still fits.
    ss.reserve(10000);
    ss << tx;
    RelayInventoryMessage(inv, ss);
}

bool FindRelayedMessage(const CInv& inv, CDataStream& payloadOut)
{
    LOCK(NetState().cs_mapRelay);
    auto mi = NetState().mapRelay.find(inv);
    if (mi == NetState().mapRelay.end()) return false;
    // Copied under the lock, so the caller's payload outlives the removal of the stored one.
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
        // The index lookup comes last, so the database is asked only when neither in-memory place
        // has the transaction.
        return fInPool || ChainState().mapOrphan.count(inv.hashItem) || txdb.HasTxIndexRecord(inv.hashItem);
    }
    case INV_TYPE_BLOCK:
        return ChainState().mapBlockIndex.Contains(inv.hashItem) || ChainState().orphanBlocks.Has(inv.hashItem);
    default:
        return true;
    }
}
