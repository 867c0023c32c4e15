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

CBlockIndexEntry* InsertBlockIndexEntry(const uint256& hash, std::unique_ptr<CBlockIndexEntry> pentry)
{
    ALWAYS_ASSERT(pentry);
    auto [mi, fInserted] = ChainState().mapBlockIndex.emplace(hash, pentry.get());
    if (!fInserted) return mi->second;
    CBlockIndexEntry* pindex = pentry.release();
    pindex->pBlockHash = &mi->first;
    return pindex;
}

CBlockIndexEntry* FindOrInsertBlockIndexEntry(const uint256& hash)
{
    if (hash == 0) return nullptr;
    auto [mi, fInserted] = ChainState().mapBlockIndex.try_emplace(hash, nullptr);
    if (!fInserted) return mi->second;
    try {
        mi->second = ChainState().entryArena.NewEntry();
    } catch (...) {
        ChainState().mapBlockIndex.erase(mi);
        throw;
    }
    mi->second->pBlockHash = &mi->first;
    return mi->second;
}

CBlockIndexEntry::CBlockIndexEntry()
    : pBlockHash(nullptr), pprev(nullptr), pnext(nullptr), nFile(0), nBlockPos(0), nHeight(0), nVersion(0), nTime(0),
      nBits(0), nNonce(0)
{
}

CBlockIndexEntry::CBlockIndexEntry(uint32_t nFileIn, uint32_t nBlockPosIn, const CBlock& block)
    : pBlockHash(nullptr), pprev(nullptr), pnext(nullptr), nFile(nFileIn), nBlockPos(nBlockPosIn), nHeight(0),
      nVersion(block.nVersion), hashMerkleRoot(block.hashMerkleRoot), nTime(block.nTime),
      nBits(block.nBits), nNonce(block.nNonce)
{
}

namespace {
// Chunks grow from a few entries (a test's index) to this many (about 4 MB), so that a long chain
// wastes at most one chunk's unused tail.
const size_t MIN_ARENA_CHUNK = 64;
const size_t MAX_ARENA_CHUNK = 32768;
} // namespace

void CBlockIndexArena::CChunkFree::operator()(CBlockIndexEntry* p) const
{
    ::operator delete[](static_cast<void*>(p), std::align_val_t{alignof(CBlockIndexEntry)});
}

void CBlockIndexArena::NewChunk(size_t nEntries)
{
    // Raw storage: an entry is constructed only when it is handed out, so the unused tail of a
    // chunk is never touched and takes no memory.
    void* p = ::operator new[](nEntries * sizeof(CBlockIndexEntry), std::align_val_t{alignof(CBlockIndexEntry)});
    try {
        vChunks.emplace_back(static_cast<CBlockIndexEntry*>(p));
    } catch (...) {
        CChunkFree()(static_cast<CBlockIndexEntry*>(p));
        throw;
    }
    nChunkSize = nEntries;
    nChunkUsed = 0;
}

void CBlockIndexArena::Reserve(size_t n)
{
    if (vChunks.empty() || nChunkSize - nChunkUsed < n) NewChunk(std::max(n, MIN_ARENA_CHUNK));
}

CBlockIndexEntry* CBlockIndexArena::NewEntry()
{
    if (vChunks.empty() || nChunkUsed == nChunkSize)
        NewChunk(std::clamp(2 * nChunkSize, MIN_ARENA_CHUNK, MAX_ARENA_CHUNK));
    // CBlockIndexEntry is trivially destructible, so the chunks are freed without destroying them.
    CBlockIndexEntry* pindex = new (vChunks.back().get() + nChunkUsed) CBlockIndexEntry();
    nChunkUsed++;
    pindex->fInArena = true;
    return pindex;
}

void CBlockIndexArena::Clear()
{
    vChunks.clear();
    nChunkSize = 0;
    nChunkUsed = 0;
}

CBigNum CBlockIndexEntry::GetBlockWork() const
{
    CBigNum bnTarget;
    bnTarget.SetCompactBits(nBits);
    if (bnTarget <= 0) return 0;
    return (CBigNum(1) << 256) / (bnTarget + 1);
}

static_assert(std::is_trivially_destructible_v<CBlockIndexEntry>);

int64_t MedianPastBlockTime(const CBlockIndexEntry* pindex)
{
    ALWAYS_ASSERT(pindex);
    std::vector<int64_t> vTimes;
    for (int i = 0; i < 11 && pindex; i++, pindex = pindex->pprev)
        vTimes.push_back(pindex->GetBlockTime());
    std::sort(vTimes.begin(), vTimes.end());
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
        if (locator.vHave.size() > 10) nStep *= 2;
    }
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
    if (nBlockHeight == 0) nBlockHeight = BestHeightHeld();
    if (nBlockTime == 0) nBlockTime = GetNetworkTime();
    return tx.IsFinal(nBlockHeight, nBlockTime);
}
