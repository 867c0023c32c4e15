#include "mining/blocktemplate.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/difficulty.h"
#include "chain/mempool.h"
#include "chain/merkletx.h"
#include "chain/policy.h"
#include "chain/reward.h"
#include "chain/txdb.h"
#include "chain/txinputs.h"
#include "mining/blocktime.h"
#include "script/script.h"
#include "serialize/serialize.h"
#include "util/args.h"
#include "util/log.h"
#include "util/sync.h"
#include "util/version.h"
#include "wallet/reservekey.h"

#include <cinttypes>
#include <list>
#include <map>
#include <new>
#include <set>
#include <vector>

std::atomic<uint64_t> nTemplateBlockSize{0};
std::atomic<uint64_t> nTemplateBlockTx{0};

namespace {

// A pool transaction that waits for parents that the transaction index does not hold (normally
// unconfirmed parents still in the pool).
struct COrphan
{
    const CTransaction* pPoolTx;
    std::set<uint256> setDependsOn;
    double dPriority = 0.0;

    explicit COrphan(const CTransaction* ptx) : pPoolTx(ptx) {}
};

// Highest priority first: keyed by the negated priority; among equal keys the earlier entry first.
typedef std::multimap<double, const CTransaction*> PriorityQueue;

bool LogPriority()
{
    return fDebugMode && GetArgBool("-printpriority");
}

// The coinbase before the selection: one null input with an empty script, one output to the key.
CTransaction MakeCoinbase(const CPublicKey& vchPubKey)
{
    CTransaction txNew;
    txNew.vin.resize(1);
    txNew.vin[0].prevout.SetNull();
    txNew.vout.resize(1);
    txNew.vout[0].scriptPubKey << vchPubKey << OP_CHECKSIG;
    return txNew;
}

// The priorities of the pool's transactions, in ascending hash order: final transactions whose
// parents are all indexed go into the queue, the others wait in their records, listed under each
// parent they wait for.
void QueuePoolTransactions(CTxDB& txdb, PriorityQueue& queue, std::list<COrphan>& vOrphans,
                           std::map<uint256, std::vector<COrphan*>>& mapDependants)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main, ChainState().mempool.cs)
{
    const bool fLog = LogPriority();
    for (const auto& item : ChainState().mempool.mapPoolTx) {
        const uint256& hash = item.first;
        const CTransaction& tx = item.second;
        if (tx.IsCoinbase() || !IsFinalTx(tx)) continue;

        COrphan* porphan = nullptr;
        double dPriority = 0.0;
        for (const CTxIn& txin : tx.vin) {
            CTransaction txPrev;
            CTxIndexRecord txindex;
            if (!txdb.ReadIndexedTx(txin.prevout.hash, txPrev, txindex) ||
                txin.prevout.n >= txPrev.vout.size()) {
                if (!porphan) {
                    vOrphans.emplace_back(&tx);
                    porphan = &vOrphans.back();
                }
                mapDependants[txin.prevout.hash].push_back(porphan);
                porphan->setDependsOn.insert(txin.prevout.hash);
                continue;
            }
            const int64_t nValueIn = txPrev.vout[txin.prevout.n].nValue;
            const int nConf = GetChainDepth(txindex);
            dPriority += static_cast<double>(nValueIn) * nConf;
            if (fLog)
                WriteDebugLog("priority     nValueIn=%-12" PRId64 " nConf=%-5d dPriority=%-20.1f\n", nValueIn,
                              nConf, dPriority);
        }

        dPriority /= SerializedSize(tx, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
        if (porphan)
            porphan->dPriority = dPriority;
        else
            queue.emplace(-dPriority, &tx);

        if (fLog) {
            WriteDebugLog("priority %-20.1f %s\n%s", dPriority, hash.ToHexPrefix(10).c_str(),
                          tx.ToString().c_str());
            if (porphan) {
                WriteDebugLog("COrphan(hash=%s, dPriority=%.1f)\n", hash.ToHexPrefix(10).c_str(),
                              porphan->dPriority);
                for (const uint256& hashParent : porphan->setDependsOn)
                    WriteDebugLog("   setDependsOn %s\n", hashParent.ToHexPrefix(10).c_str());
            }
            WriteDebugLog("\n");
        }
    }
}

// The running totals of the selection.
struct CSelection
{
    uint64_t nBlockSize = 1000;
    uint64_t nBlockTx = 0;
    int32_t nBlockSigOps = 100;
    int64_t nFees = 0;
    PendingTxIndexMap mapTestPool;
};

// Whether the transaction joins the block; when it does, the totals and the test pool take it in.
// A refused transaction changes nothing.
bool TryAddTransaction(const CTransaction& tx, double dPriority, CTxDB& txdb,
                       const CBlockIndexEntry* pindexPrev, CSelection& sel)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main)
{
    const unsigned int nTxSize = SerializedSize(tx, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    if (sel.nBlockSize + nTxSize >= TEMPLATE_MAX_SIZE) return false;

    unsigned int nTxSigOps = tx.GetBasicSigOpCount();
    if (sel.nBlockSigOps + nTxSigOps >= TEMPLATE_MAX_SIGOPS) return false;

    const bool fAllowFree =
        sel.nBlockSize + nTxSize < TEMPLATE_FREE_AREA_SIZE || dPriority > FREE_PRIORITY_THRESHOLD;
    const int64_t nMinFee = ComputeMinimumFee(tx, static_cast<unsigned int>(sel.nBlockSize), fAllowFree);

    // Earlier chosen transactions are found through the copy, pool parents through the pool.
    PendingTxIndexMap mapTestPoolTmp(sel.mapTestPool);
    FetchedInputMap mapInputs;
    bool fInvalid;
    if (!FetchInputs(tx, txdb, mapTestPoolTmp, false, true, mapInputs, fInvalid)) return false;

    const int64_t nTxFees = tx.GetValueIn(mapInputs) - tx.GetValueOut();
    if (nTxFees < nMinFee) return false;

    nTxSigOps += tx.CountP2SHSigOps(mapInputs);
    if (sel.nBlockSigOps + nTxSigOps >= TEMPLATE_MAX_SIGOPS) return false;

    if (!ConnectInputs(tx, mapInputs, mapTestPoolTmp, MemPoolTxPos(), pindexPrev, false, true, true))
        return false;

    mapTestPoolTmp[tx.GetHash()] = CTxIndexRecord(MemPoolTxPos(), static_cast<unsigned int>(tx.vout.size()));
    sel.mapTestPool.swap(mapTestPoolTmp);
    sel.nBlockSize += nTxSize;
    sel.nBlockTx++;
    sel.nBlockSigOps += static_cast<int32_t>(nTxSigOps);
    sel.nFees += nTxFees;
    return true;
}

} // namespace

std::unique_ptr<CBlock> CreateNewBlock(CReserveKey& reservekey)
{
    // The tip when the call began; a tip that moves meanwhile is noticed by the callers.
    const CBlockIndexEntry* pindexPrev;
    {
        LOCK(ChainState().cs_main);
        pindexPrev = ChainState().pindexTip;
    }
    if (!pindexPrev) {
        LogError("CreateNewBlock() : no best block to build on");
        return nullptr;
    }

    std::unique_ptr<CBlock> pblock(new (std::nothrow) CBlock());
    if (!pblock) return nullptr;
    pblock->vtx.push_back(MakeCoinbase(reservekey.GetReservedKey()));

    int64_t nFees = 0;
    {
        LOCK2(ChainState().cs_main, ChainState().mempool.cs);
        CTxDB txdb("r");

        PriorityQueue queue;
        std::list<COrphan> vOrphans;
        std::map<uint256, std::vector<COrphan*>> mapDependants;
        QueuePoolTransactions(txdb, queue, vOrphans, mapDependants);

        CSelection sel;
        while (!queue.empty()) {
            const double dPriority = -queue.begin()->first;
            const CTransaction& tx = *queue.begin()->second;
            queue.erase(queue.begin());

            if (!TryAddTransaction(tx, dPriority, txdb, pindexPrev, sel)) continue;
            pblock->vtx.push_back(tx);

            // Children waiting for this transaction and for nothing else now join the queue.
            auto mi = mapDependants.find(tx.GetHash());
            if (mi == mapDependants.end()) continue;
            for (COrphan* porphan : mi->second) {
                if (porphan->setDependsOn.empty()) continue;
                porphan->setDependsOn.erase(tx.GetHash());
                if (porphan->setDependsOn.empty()) queue.emplace(-porphan->dPriority, porphan->pPoolTx);
            }
        }

        nTemplateBlockTx = sel.nBlockTx;
        nTemplateBlockSize = sel.nBlockSize;
        WriteDebugLog("CreateNewBlock(): total size %lu\n", static_cast<unsigned long>(sel.nBlockSize));
        nFees = sel.nFees;
    }

    pblock->vtx[0].vout[0].nValue =
        ComputeBlockReward(pindexPrev->nHeight + 1, nFees, pindexPrev->GetBlockHash());
    pblock->hashPrevBlock = pindexPrev->GetBlockHash();
    pblock->hashMerkleRoot = pblock->BuildMerkleTree();
    RefreshBlockTime(*pblock, pindexPrev);
    pblock->nBits = GetNextWorkRequired(pindexPrev, pblock.get());
    pblock->nNonce = 0;
    return pblock;
}
