#include "chain/orphantx.h"

#include "chain/chainstate.h"
#include "script/transaction.h"
#include "util/log.h"
#include "util/random.h"

#include <string>

namespace {

CTransaction ReadOrphan(const CDataStream& msg)
{
    CDataStream ss(msg);
    CTransaction tx;
    ss >> tx;
    return tx;
}

} // namespace

bool StoreOrphanTx(const CDataStream& msg)
{
    const CTransaction tx = ReadOrphan(msg);
    const uint256 hash = tx.GetHash();
    if (ChainState().mapOrphan.count(hash)) return false;

    auto pmsg = std::make_unique<CDataStream>(msg);
    // A large orphan could fill memory with transactions that may never become valid.
    if (pmsg->size() > MAX_ORPHAN_TX_SIZE) {
        WriteDebugLog("ignoring large orphan tx (size: %u, hash: %s)\n",
                      static_cast<unsigned int>(pmsg->size()), hash.ToHexPrefix(10).c_str());
        return false;
    }

    CDataStream* pstored = pmsg.get();
    ChainState().mapOrphan[hash] = std::move(pmsg);
    for (const CTxIn& txin : tx.vin)
        ChainState().mapOrphanByPrev[txin.prevout.hash][hash] = pstored;

    WriteDebugLog("stored orphan tx %s (mapsz %u)\n", hash.ToHexPrefix(10).c_str(),
                  static_cast<unsigned int>(ChainState().mapOrphan.size()));
    return true;
}

void RemoveOrphanTx(const uint256& hashIn)
{
    // A copy: the caller's hash may be a key that the erasures below free.
    const uint256 hash = hashIn;
    auto it = ChainState().mapOrphan.find(hash);
    if (it == ChainState().mapOrphan.end()) return;

    const CTransaction tx = ReadOrphan(*it->second);
    for (const CTxIn& txin : tx.vin) {
        auto mi = ChainState().mapOrphanByPrev.find(txin.prevout.hash);
        if (mi == ChainState().mapOrphanByPrev.end()) continue;
        mi->second.erase(hash);
        if (mi->second.empty()) ChainState().mapOrphanByPrev.erase(mi);
    }
    ChainState().mapOrphan.erase(it);
}

unsigned int TrimOrphanTxMap(unsigned int nMaxOrphans)
{
    unsigned int nRemoved = 0;
    while (ChainState().mapOrphan.size() > nMaxOrphans) {
        // The orphan at or after a uniformly drawn hash, wrapping around to the first.
        auto it = ChainState().mapOrphan.lower_bound(GetRandomUint256());
        if (it == ChainState().mapOrphan.end()) it = ChainState().mapOrphan.begin();
        RemoveOrphanTx(it->first);
        nRemoved++;
    }
    return nRemoved;
}
