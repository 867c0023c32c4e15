/*
 * Hands out block templates to outside miners and decides when a held template is too old. Both
 * caches record the tip, the update counter and the time before they build, and TemplateIsStale
 * compares these records with the chain state on the next call. CWorkCache keeps each template
 * until the tip changes, since handed-out work points into it; CTemplateCache holds just one.
 */
#include "mining/workcache.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "mining/blocktemplate.h"
#include "mining/blocktime.h"
#include "mining/extranonce.h"
#include "util/time.h"
#include "wallet/reservekey.h"

bool TemplateIsStale(const CBlock* pblockHeld, const CBlockIndexEntry* pindexRecorded,
                     uint32_t nTxUpdateRecorded, int64_t nBuildTime, int64_t nPoolSeconds)
{
    if (!pblockHeld) return true;
    if (ChainState().pindexTip != pindexRecorded) return true;
    return ChainState().nTxUpdateCount != nTxUpdateRecorded && GetUnixTime() - nBuildTime > nPoolSeconds;
}

CWorkCache::~CWorkCache() = default;

CBlock* CWorkCache::NextWork(CWallet* pwallet)
{
    if (!preservekey) preservekey.reset(new CReserveKey(pwallet));

    if (TemplateIsStale(pblockCurrent, pindexRecorded, nTxUpdateRecorded, nBuildTime, 60)) {
        // Must run before pindexRecorded is overwritten below. A rebuild for a pool change alone
        // skips it, so earlier work on the same tip can still be found.
        if (ChainState().pindexTip != pindexRecorded) {
            // Work for an older tip can no longer win.
            mapKeptWork.clear();
            vKeptBlocks.clear();
        }
        // Cleared before the build, so that after a failure the next call sees no template and
        // tries again.
        pblockCurrent = nullptr;
        nTxUpdateRecorded = ChainState().nTxUpdateCount;
        pindexRecorded = ChainState().pindexTip;
        nBuildTime = GetUnixTime();
        std::unique_ptr<CBlock> pblock = CreateNewBlock(*preservekey);
        if (!pblock) return nullptr;
        pblockCurrent = pblock.get();
        vKeptBlocks.push_back(std::move(pblock));
    }

    CBlock& block = *pblockCurrent;
    if (timeRule == TimeRule::REFRESH_BLOCK_TIME)
        RefreshBlockTime(block, pindexRecorded);
    else
        block.nTime = static_cast<uint32_t>(GetEarliestBlockTime(pindexRecorded));
    block.nNonce = 0;
    AdvanceExtraNonce(block, pindexRecorded, nExtraNonce);
    // Several units share one block object, which the next call changes again; the saved script is
    // what tells this unit from later ones.
    mapKeptWork[block.hashMerkleRoot] = std::make_pair(pblockCurrent, block.vtx[0].vin[0].scriptSig);
    return pblockCurrent;
}

bool CWorkCache::FindWork(const uint256& hashMerkleRoot, CBlock*& pblockRet, CScript& scriptSigRet) const
{
    auto mi = mapKeptWork.find(hashMerkleRoot);
    if (mi == mapKeptWork.end()) return false;
    pblockRet = mi->second.first;
    scriptSigRet = mi->second.second;
    return true;
}

CTemplateCache::CTemplateCache() = default;
CTemplateCache::~CTemplateCache() = default;

CBlock* CTemplateCache::CurrentTemplate(CWallet* pwallet)
{
    if (!preservekey) preservekey.reset(new CReserveKey(pwallet));

    if (TemplateIsStale(pblockTemplate.get(), pindexRecorded, nTxUpdateRecorded, nBuildTime, 5)) {
        nTxUpdateRecorded = ChainState().nTxUpdateCount;
        pindexRecorded = ChainState().pindexTip;
        nBuildTime = GetUnixTime();
        // The old template is released before the new one is built, so a failure leaves none.
        pblockTemplate.reset();
        pblockTemplate = CreateNewBlock(*preservekey);
        if (!pblockTemplate) return nullptr;
    }
    RefreshBlockTime(*pblockTemplate, pindexRecorded);
    pblockTemplate->nNonce = 0;
    return pblockTemplate.get();
}
