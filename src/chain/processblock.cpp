/*
 * Takes a block from arrival to its place in the index. ProcessBlock turns away repeats, runs the
 * checks that need no parent, then either parks the block as an orphan or hands it to AcceptBlock,
 * which judges it against its parent, stores it and indexes it. After a success it walks the
 * waiting orphans generation by generation through the same AcceptBlock. Both work on the shared
 * ChainState(), so cs_main stays held throughout. Refusals reach the peer in two ways: some are
 * charged at once through the hooks, others leave points in the block's nPenalty.
 */
#include "chain/processblock.h"

#include "chain/bestchain.h"
#include "chain/block.h"
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/checkpoints.h"
#include "chain/difficulty.h"
#include "chain/orphanblocks.h"
#include "chain/peerhooks.h"
#include "chain/pow.h"
#include "chain/status.h"
#include "crypto/bignum.h"
#include "serialize/serialize.h"
#include "util/log.h"
#include "util/version.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Does nothing when the block has no sending peer or no hooks are installed, so callers need not
// test for either.
void ChargePeer(CPeerNode* pfrom, int nPoints)
{
    CPeerHooks* phooks = GetPeerHooks();
    if (pfrom && phooks) phooks->RecordMisbehavior(pfrom, nPoints);
}

} // namespace

bool AcceptBlock(const CBlock& block)
{
    return AcceptBlock(block, block.GetHash());
}

bool AcceptBlock(const CBlock& block, const uint256& hash)
{
    if (ChainState().mapBlockIndex.Contains(hash)) return LogError("AcceptBlock() : block already in mapBlockIndex");

    const CBlockIndexEntry* pindexPrev = ChainState().mapBlockIndex.Find(block.hashPrevBlock);
    if (pindexPrev == nullptr) {
        block.nPenalty += 10;
        return LogError("AcceptBlock() : prev block not found");
    }
    const int32_t nHeight = pindexPrev->nHeight + 1;

    // The target must equal the computed one exactly; a harder one is refused just like an easier
    // one.
    if (block.nBits != GetNextWorkRequired(pindexPrev, &block)) {
        block.nPenalty += 100;
        return LogError("AcceptBlock() : incorrect proof of work");
    }

    // A time equal to the median is refused too: with a median of 1000, 1000 fails and 1001
    // passes.
    if (block.GetBlockTime() <= MedianPastBlockTime(pindexPrev))
        return LogError("AcceptBlock() : block's timestamp is too early");

    for (const CTransaction& tx : block.vtx) {
        if (!tx.IsFinal(nHeight, block.GetBlockTime())) {
            block.nPenalty += 10;
            return LogError("AcceptBlock() : contains a non-final transaction");
        }
    }

    if (!CheckAgainstCheckpoint(nHeight, hash)) {
        block.nPenalty += 100;
        return LogError("AcceptBlock() : rejected by checkpoint lockin at %d", nHeight);
    }

    const uint64_t nBlockBytes =
        BLOCK_HEADER_SIZE + SerializedSize(block.vtx, SERIAL_DISK, CLIENT_VERSION_NUMBER);
    if (!CheckFreeDiskSpace(nBlockBytes)) return LogError("AcceptBlock() : out of disk space");

    // WriteBlockToDisk fills in both, and the index entry records them, so the write has to come
    // before the indexing.
    uint32_t nFile = 0;
    uint32_t nBlockPos = 0;
    if (!WriteBlockToDisk(block, nFile, nBlockPos)) return LogError("AcceptBlock() : WriteToDisk failed");
    if (!AddToBlockIndex(block, hash, nFile, nBlockPos, true)) return LogError("AcceptBlock() : AddToBlockIndex failed");

    CPeerHooks* phooks = GetPeerHooks();
    // The hash matches only if indexing made this block the tip; a block on a side branch is
    // stored without an announcement.
    if (ChainState().hashBestChain == hash && phooks) phooks->AnnounceNewTip(hash, ChainState().nBestHeight, LastCheckpointHeight());
    return true;
}

bool ProcessBlock(CPeerNode* pfrom, const CBlock* pblock)
{
    return ProcessBlock(pfrom, pblock, pblock->GetHash());
}

bool ProcessBlock(CPeerNode* pfrom, const CBlock* pblock, const uint256& hash)
{
    if (const CBlockIndexEntry* pindexKnown = ChainState().mapBlockIndex.Find(hash))
        return LogError("ProcessBlock() : already have block %d %s", pindexKnown->nHeight,
                        hash.ToHexPrefix(20).c_str());
    if (ChainState().orphanBlocks.Has(hash))
        return LogError("ProcessBlock() : already have block (orphan) %s", hash.ToHexPrefix(20).c_str());

    if (!pblock->CheckBlock()) return LogError("ProcessBlock() : CheckBlock FAILED");

    // A block that does not simply extend the tip must show the work that the time since the last
    // checkpoint allows at least.
    const CBlockIndexEntry* pcheckpoint = FindLastKnownCheckpoint(ChainState().mapBlockIndex);
    // A block with an unknown parent comes through here as well, so it must show enough work
    // before it is kept as an orphan.
    if (pcheckpoint && pblock->hashPrevBlock != ChainState().hashBestChain) {
        const int64_t nDelta = pblock->GetBlockTime() - pcheckpoint->GetBlockTime();
        if (nDelta < 0) {
            ChargePeer(pfrom, 100);
            return LogError("ProcessBlock() : block with timestamp before last checkpoint");
        }
        CBigNum bnNewBlock;
        bnNewBlock.SetCompactBits(pblock->nBits);
        CBigNum bnRequired;
        bnRequired.SetCompactBits(ComputeMinimumWork(pcheckpoint->nBits, nDelta));
        // A larger target means less work. For example, 100,000 seconds after the checkpoint two
        // periods have started, so the target may be up to 16 times the checkpoint's, capped at
        // bnPowLimit.
        if (bnNewBlock > bnRequired) {
            ChargePeer(pfrom, 100);
            return LogError("ProcessBlock() : block with too little proof-of-work");
        }
    }

    if (!ChainState().mapBlockIndex.Contains(pblock->hashPrevBlock)) {
        WriteDebugLog("ProcessBlock: ORPHAN BLOCK, prev=%s\n", pblock->hashPrevBlock.ToHexPrefix(20).c_str());
        const CBlock* pblockOrphan = ChainState().orphanBlocks.Add(*pblock);
        CPeerHooks* phooks = GetPeerHooks();
        if (pfrom && phooks) phooks->SendGetBlocks(pfrom, ChainState().pindexTip, FindOrphanChainRoot(pblockOrphan));
        return true;
    }

    if (!AcceptBlock(*pblock, hash)) return LogError("ProcessBlock() : AcceptBlock FAILED");

    // The orphans that waited for this block, and for those, in turn.
    std::vector<uint256> vWorkQueue{hash};
    // Indexed because the loop body appends to the vector, which could invalidate iterators; the
    // hash is copied out for the same reason.
    for (size_t i = 0; i < vWorkQueue.size(); i++) {
        const uint256 hashParent = vWorkQueue[i];
        for (const std::unique_ptr<CBlock>& pblockOrphan : ChainState().orphanBlocks.TakeChildren(hashParent)) {
            const uint256 hashOrphan = pblockOrphan->GetHash();
            // A refused orphan is not queued and does not change the result, which speaks only for
            // the block passed in.
            if (AcceptBlock(*pblockOrphan, hashOrphan)) vWorkQueue.push_back(hashOrphan);
        }
    }

    WriteDebugLog("ProcessBlock: ACCEPTED\n");
    return true;
}
