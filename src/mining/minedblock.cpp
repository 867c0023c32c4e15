/*
 * Takes a candidate block through the proof-of-work test, logging, a staleness test and submission
 * to the chain. The first two run before cs_main is taken, so a hash that misses the target costs
 * no lock.
 */
#include "mining/minedblock.h"

#include "chain/block.h"
#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/processblock.h"
#include "crypto/bignum.h"
#include "util/log.h"
#include "util/strencodings.h"
#include "util/sync.h"
#include "wallet/reservekey.h"
#include "wallet/wallet.h"

bool CheckMinedBlock(const CBlock& block, CWallet* pwallet, CReserveKey& reservekey)
{
    const uint256 hash = block.GetPoWHash();
    const uint256 hashTarget = CBigNum().SetCompactBits(block.nBits).GetUint256();
    // A hash equal to the target passes.
    if (hash > hashTarget) return false;

    // A block handed in from outside may lack the coinbase output whose value is logged.
    const int64_t nGenerated =
        !block.vtx.empty() && !block.vtx[0].vout.empty() ? block.vtx[0].vout[0].nValue : 0;
    WriteDebugLog("TalvernMiner:\n");
    WriteDebugLog("proof-of-work found  \n  hash: %s  \ntarget: %s\n", hash.ToHex().c_str(),
                  hashTarget.ToHex().c_str());
    block.Print();
    WriteDebugLog("generated %s\n", FormatAmount(nGenerated).c_str());

    // Held until return, so the best chain cannot move between the stale test and ProcessBlock.
    LOCK(ChainState().cs_main);
    if (block.hashPrevBlock != ChainState().hashBestChain) return LogError("TalvernMiner : generated block is stale");

    // Kept before submission, so a refused block uses up its key too.
    reservekey.KeepReservedKey();
    pwallet->TrackRequests(block.GetHash());

    if (!ProcessBlock(nullptr, &block)) return LogError("TalvernMiner : ProcessBlock, block not accepted");
    return true;
}
