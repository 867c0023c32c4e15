#include "chain/difficulty.h"

#include "chain/block.h"
#include "chain/blockindex.h"
#include "chain/chainparams.h"
#include "crypto/bignum.h"
#include "util/check.h"
#include "util/log.h"
#include "util/network.h"

#include <cinttypes>

namespace {

const int32_t RETARGET_INTERVAL = 240;       // blocks between V1 retargets
const int64_t TARGET_TIMESPAN = 14400;       // seconds those blocks should take
const int64_t MAX_MEASURED_TIMESPAN = 57600; // at most 4 times easier per retarget
const int64_t TESTNET_RESET_DELAY = 120;     // a test-network block this late gets the limit

// The lower bound of the measured timespan by the height of the interval's last block: at most
// 16, 8 or 4 times harder per retarget.
int64_t MinMeasuredTimespan(int32_t nHeightOfLast)
{
    if (nHeightOfLast >= 10000) return 3600;
    if (nHeightOfLast >= 5000) return 1800;
    return 900;
}

} // namespace

uint32_t GetNextWorkRequired(const CBlockIndexEntry* pindexLast, const CBlock* pblock)
{
    const int32_t nNextHeight = pindexLast->nHeight + 1;
    if (nNextHeight <= LAST_HEIGHT_OF_INTERVAL_RETARGET) {
        WriteDebugLog("height %d, retarget V1\n", nNextHeight);
        return GetNextWorkRequiredV1(pindexLast, pblock);
    }
    if (nNextHeight == HEIGHT_OF_DIFFICULTY_RESET) return bnPowLimit.GetCompactBits();
    WriteDebugLog("height %d, retarget V2\n", nNextHeight);
    return GetNextWorkRequiredV2(pindexLast);
}

uint32_t GetNextWorkRequiredV1(const CBlockIndexEntry* pindexLast, const CBlock* pblock)
{
    const uint32_t nProofOfWorkLimit = bnPowLimit.GetCompactBits();
    if (pindexLast == nullptr) return nProofOfWorkLimit;

    if ((pindexLast->nHeight + 1) % RETARGET_INTERVAL != 0) {
        if (!fTestNetwork) return pindexLast->nBits;

        // A test-network block that comes late may use the limit; the next block on time gets the
        // last target that was not such a reset.
        if (static_cast<int64_t>(pblock->nTime) > pindexLast->GetBlockTime() + TESTNET_RESET_DELAY)
            return nProofOfWorkLimit;
        const CBlockIndexEntry* pindex = pindexLast;
        while (pindex->pprev && pindex->nHeight % RETARGET_INTERVAL != 0 &&
               pindex->nBits == nProofOfWorkLimit)
            pindex = pindex->pprev;
        return pindex->nBits;
    }

    // The first retarget goes back one block less: there is nothing before the genesis block.
    const int nBlocksBack =
        pindexLast->nHeight + 1 == RETARGET_INTERVAL ? RETARGET_INTERVAL - 1 : RETARGET_INTERVAL;
    const CBlockIndexEntry* pindexFirst = pindexLast;
    for (int i = 0; pindexFirst && i < nBlocksBack; i++)
        pindexFirst = pindexFirst->pprev;
    ALWAYS_ASSERT(pindexFirst);

    int64_t nActualTimespan = pindexLast->GetBlockTime() - pindexFirst->GetBlockTime();
    WriteDebugLog("  nActualTimespan = %" PRId64 "  before bounds\n", nActualTimespan);
    const int64_t nMinTimespan = MinMeasuredTimespan(pindexLast->nHeight);
    if (nActualTimespan < nMinTimespan) nActualTimespan = nMinTimespan;
    if (nActualTimespan > MAX_MEASURED_TIMESPAN) nActualTimespan = MAX_MEASURED_TIMESPAN;

    CBigNum bnOld;
    bnOld.SetCompactBits(pindexLast->nBits);
    CBigNum bnNew = bnOld * CBigNum(nActualTimespan) / CBigNum(TARGET_TIMESPAN);
    if (bnNew > bnPowLimit) bnNew = bnPowLimit;

    WriteDebugLog("GetNextWorkRequired RETARGET\n");
    WriteDebugLog("nTargetTimespan = %" PRId64 "    nActualTimespan = %" PRId64 "\n", TARGET_TIMESPAN,
                  nActualTimespan);
    WriteDebugLog("Before: %08x  %s\n", pindexLast->nBits, bnOld.GetUint256().ToHex().c_str());
    WriteDebugLog("After:  %08x  %s\n", bnNew.GetCompactBits(), bnNew.GetUint256().ToHex().c_str());

    return bnNew.GetCompactBits();
}

uint32_t GetNextWorkRequiredV2(const CBlockIndexEntry* pindexLast)
{
    if (pindexLast == nullptr || pindexLast->pprev == nullptr || pindexLast->pprev->pprev == nullptr)
        return bnPowLimit.GetCompactBits();

    int64_t nSpacing = pindexLast->GetBlockTime() - pindexLast->pprev->GetBlockTime();
    if (nSpacing < 0) nSpacing = 0;

    CBigNum bnNew;
    bnNew.SetCompactBits(pindexLast->nBits);
    bnNew = bnNew * CBigNum(2 * nSpacing + 1740) / CBigNum(1860);
    if (bnNew > bnPowLimit) bnNew = bnPowLimit;
    return bnNew.GetCompactBits();
}
