/*
 * Ties a transaction to a block and turns that link into a confirmation count. SetMerkleBranch
 * records block hash, position and sibling hashes; GetChainDepth later checks them against the
 * root in the block's index entry, without reading the block again. Both go through
 * BestChainEntry, so once a block leaves the best chain the next query gives 0 while the stored
 * link stays as it was.
 */
#include "chain/merkletx.h"

#include "chain/block.h"
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/mempool.h"
#include "util/log.h"

#include <algorithm>

namespace {

// The entry of the block when it is in the best chain, else null.
CBlockIndexEntry* BestChainEntry(const uint256& hashBlock) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main)
{
    CBlockIndexEntry* pindex = ChainState().mapBlockIndex.Find(hashBlock);
    if (!pindex || !ChainState().pindexTip) return nullptr;
    // Within the best chain only the tip lacks a successor, so a null pnext on another entry means
    // a side branch.
    if (!pindex->pnext && pindex != ChainState().pindexTip) return nullptr;
    return pindex;
}

} // namespace

int CMerkleBranchTx::SetMerkleBranch(const CBlock* pblock)
{
    CBlock blockRead;
    if (!pblock) {
        CTxIndexRecord txindex;
        {
            CTxDB txdb("r");
            if (!txdb.ReadTxIndex(GetHash(), txindex)) return 0;
        }
        if (!ReadBlockFromDisk(blockRead, txindex.diskPos.nFile, txindex.diskPos.nBlockPos, true)) return 0;
        pblock = &blockRead;
    }

    hashBlock = pblock->GetHash();

    const CTransaction& txThis = *this;
    nPosInBlock = 0;
    while (nPosInBlock < static_cast<int32_t>(pblock->vtx.size()) && pblock->vtx[nPosInBlock] != txThis)
        nPosInBlock++;
    // The -1 makes GetChainDepth return 0 from now on, although hashBlock keeps the hash of the
    // searched block.
    if (nPosInBlock == static_cast<int32_t>(pblock->vtx.size())) {
        vMerkleBranch.clear();
        nPosInBlock = -1;
        WriteDebugLog("ERROR: SetMerkleBranch() : couldn't find tx in block\n");
        return 0;
    }

    vMerkleBranch = pblock->ExtractMerkleBranch(nPosInBlock);

    const CBlockIndexEntry* pindex = BestChainEntry(hashBlock);
    if (!pindex) return 0;
    // With the tip at height 100 and the block at 98 this gives 100 - 98 + 1 = 3.
    return ChainState().pindexTip->nHeight - pindex->nHeight + 1;
}

int CMerkleBranchTx::GetChainDepth(CBlockIndexEntry*& pindexRet) const
{
    if (hashBlock.IsNull() || nPosInBlock == -1) return 0;

    CBlockIndexEntry* pindex = BestChainEntry(hashBlock);
    if (!pindex) return 0;

    // A match is remembered and saves the hashing on later calls; a mismatch is not, so it is
    // tested again.
    if (!fMerkleChecked) {
        if (CBlock::EvaluateMerkleBranch(GetHash(), vMerkleBranch, nPosInBlock) != pindex->hashMerkleRoot)
            return 0;
        fMerkleChecked = true;
    }

    pindexRet = pindex;
    return ChainState().pindexTip->nHeight - pindex->nHeight + 1;
}

int CMerkleBranchTx::BlocksUntilMature() const
{
    if (!IsCoinbase()) return 0;
    CBlockIndexEntry* pindex = nullptr;
    // At depth 10 there remain 50 - 10 = 40; beyond 50 the difference is negative and becomes 0. A
    // coinbase off the best chain has depth 0 and reports the full 50.
    return std::max(0, COINBASE_MATURITY_DEPTH - GetChainDepth(pindex));
}

bool CMerkleBranchTx::SubmitToMemPool(CTxDB& txdb, bool fWithInputs)
{
    return ::SubmitToMemPool(*this, txdb, fWithInputs, nullptr);
}

bool CMerkleBranchTx::SubmitToMemPool()
{
    CTxDB txdb("r");
    return SubmitToMemPool(txdb, true);
}

int GetChainDepth(const CTxIndexRecord& txindex)
{
    CBlock block;
    if (!ReadBlockFromDisk(block, txindex.diskPos.nFile, txindex.diskPos.nBlockPos, false)) return 0;
    const CBlockIndexEntry* pindex = BestChainEntry(block.GetHash());
    if (!pindex) return 0;
    return ChainState().nBestHeight - pindex->nHeight + 1;
}
