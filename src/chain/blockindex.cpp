/*
 * Creates entries of the shared map ChainState().mapBlockIndex and derives values from them.
 * Median time and locator are found by walking pprev back until it is null, so those links must be
 * set first. EntryToIndexRecord turns the pointers into hashes.
 */
#include "chain/blockindex.h"

#include "chain/block.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "script/transaction.h"
#include "util/check.h"
#include "util/time.h"

#include <algorithm>
#include <new>
#include <type_traits>
#include <vector>

CBlockIndexEntry* InsertBlockIndexEntry(const uint256& hash, const CBlockIndexEntry& entry)
{
    auto [pindex, fInserted] = ChainState().mapBlockIndex.FindOrInsert(hash);
    // An entry already present is returned untouched, keeping its links and position; the passed
    // data is ignored.
    if (!fInserted) return pindex;
    *pindex = entry;
    // Set after the copy, which would otherwise overwrite it.
    pindex->hashBlock = hash;
    return pindex;
}

CBlockIndexEntry* FindOrInsertBlockIndexEntry(const uint256& hash)
{
    // The zero hash means no block, as EntryToIndexRecord writes it for a missing neighbour, so it
    // must not gain an entry.
    if (hash == 0) return nullptr;
    return ChainState().mapBlockIndex.FindOrInsert(hash).first;
}

CBlockIndexEntry::CBlockIndexEntry()
    : pprev(nullptr), pnext(nullptr), nFile(0), nBlockPos(0), nHeight(0), nVersion(0), nTime(0),
      nBits(0), nNonce(0)
{
}

CBlockIndexEntry::CBlockIndexEntry(uint32_t nFileIn, uint32_t nBlockPosIn, const CBlock& block)
    : pprev(nullptr), pnext(nullptr), nFile(nFileIn), nBlockPos(nBlockPosIn), nHeight(0),
      nVersion(block.nVersion), hashMerkleRoot(block.hashMerkleRoot), nTime(block.nTime),
      nBits(block.nBits), nNonce(block.nNonce)
{
}

CBigNum CBlockIndexEntry::GetBlockWork() const
{
    CBigNum bnTarget;
    bnTarget.SetCompactBits(nBits);
    // Also keeps the divisor below from being zero.
    if (bnTarget <= 0) return 0;
    // A target of 2^255 - 1 gives 2^256 / 2^255 = 2.
    return (CBigNum(1) << 256) / (bnTarget + 1);
}

int64_t MedianPastBlockTime(const CBlockIndexEntry* pindex)
{
    ALWAYS_ASSERT(pindex);
    std::vector<int64_t> vTimes;
    for (int i = 0; i < 11 && pindex; i++, pindex = pindex->pprev)
        vTimes.push_back(pindex->GetBlockTime());
    std::sort(vTimes.begin(), vTimes.end());
    // Eleven times give index 5, the true median; near the chain's start, four give index 2, the
    // upper middle.
    return vTimes[vTimes.size() / 2];
}

CChainLocator ChainLocatorFromEntry(const CBlockIndexEntry* pindex)
{
    CChainLocator locator;
    int nStep = 1;
    while (pindex) {
        locator.vHave.push_back(pindex->GetBlockHash());
        for (int i = 0; pindex && i < nStep; i++)
            pindex = pindex->pprev;
        // From height 100 the locator holds 100 down to 89, then 87, 83, 75.
        if (locator.vHave.size() > 10) nStep *= 2;
    }
    // Added even for a null pindex, and repeated when the walk itself ends there.
    locator.vHave.push_back(hashGenesisBlock);
    return locator;
}

CBlockIndexRecord EntryToIndexRecord(const CBlockIndexEntry* pindex)
{
    CBlockIndexRecord record;
    record.hashNext = pindex->pnext ? pindex->pnext->GetBlockHash() : uint256();
    record.nFile = pindex->nFile;
    record.nBlockPos = pindex->nBlockPos;
    record.nHeight = pindex->nHeight;
    record.nVersion = pindex->nVersion;
    record.hashPrevBlock = pindex->pprev ? pindex->pprev->GetBlockHash() : uint256();
    record.hashMerkleRoot = pindex->hashMerkleRoot;
    record.nTime = pindex->nTime;
    record.nBits = pindex->nBits;
    record.nNonce = pindex->nNonce;
    return record;
}

namespace {

// The best height, for a caller that holds cs_main (checked at run time with lock-order checking on).
int BestHeightHeld()
{
    AssertLockHeld(ChainState().cs_main);
    return ChainState().nBestHeight;
}

} // namespace

bool IsFinalTx(const CTransaction& tx, int nBlockHeight, int64_t nBlockTime)
{
    // Zero selects the default, so cs_main is needed only then.
    if (nBlockHeight == 0) nBlockHeight = BestHeightHeld();
    if (nBlockTime == 0) nBlockTime = GetNetworkTime();
    return tx.IsFinal(nBlockHeight, nBlockTime);
}
