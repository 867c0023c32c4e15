/*
 * Varies the coinbase input so that successive searches hash different headers: the counter feeds
 * the script, the script the coinbase's hash, and that hash the merkle root.
 */
#include "mining/extranonce.h"

#include "chain/block.h"
#include "chain/chainparams.h"
#include "crypto/bignum.h"
#include "util/check.h"
#include "util/uint256.h"

#include <mutex>

namespace {

// The previous-block hash last met by any caller; all zeros at start.
std::mutex csExtraNoncePrevBlock;
uint256 hashExtraNoncePrevBlock;

} // namespace

CScript MakeCoinbaseScript(uint32_t nTime, uint32_t nExtraNonce)
{
    CScript script;
    script << static_cast<int64_t>(nTime) << CBigNum(static_cast<unsigned long long>(nExtraNonce));
    script += scriptCoinbaseFlags;
    return script;
}

void AdvanceExtraNonce(CBlock& block, const CBlockIndexEntry* /*pindexPrev*/, uint32_t& nExtraNonce)
{
    ALWAYS_ASSERT(!block.vtx.empty() && !block.vtx[0].vin.empty());
    {
        std::lock_guard<std::mutex> lock(csExtraNoncePrevBlock);
        if (hashExtraNoncePrevBlock != block.hashPrevBlock) {
            nExtraNonce = 0;
            hashExtraNoncePrevBlock = block.hashPrevBlock;
        }
    }
    // Incremented after any reset, so a counter just set to 0 puts 1 in the script, then 2 on the
    // next call.
    ++nExtraNonce;
    block.vtx[0].vin[0].scriptSig = MakeCoinbaseScript(block.nTime, nExtraNonce);
    // Must follow the script change, which alters the coinbase's hash.
    block.hashMerkleRoot = block.BuildMerkleTree();
}
