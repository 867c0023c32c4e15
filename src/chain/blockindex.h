#ifndef SOLVENAR_CHAIN_BLOCKINDEX_H
#define SOLVENAR_CHAIN_BLOCKINDEX_H

// The block index: one entry for every known block, keyed by block hash, each pointing at its
// parent. The index itself and the best chain it names are members of the chain state
// (chain/chainstate.h). Everything here is read and written with cs_main held, and nothing here
// takes it.

#include "chain/blockindexrecord.h"
#include "chain/chainlocator.h"
#include "chain/chainwork.h"
#include "crypto/bignum.h"
#include "util/uint256.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class CBlock;
class CTransaction;

class CBlockIndexEntry
{
public:
    // The key under which mapBlockIndex holds this entry; the block hash is always read through it.
    const uint256* pBlockHash;
    // Parent entry (null only for the genesis block) and child on the best chain (null for the tip
    // and for every entry off the best chain).
    CBlockIndexEntry* pprev;
    CBlockIndexEntry* pnext;
    // Where the block is stored: block file number and byte position in that file.
    uint32_t nFile;
    uint32_t nBlockPos;
    // 0 for a block without a known parent, else the parent's height + 1.
    int32_t nHeight;
    // Header fields of the block (with nTime, nBits and nNonce below, in an order that leaves no
    // gap); the previous-block hash is the hash of pprev.
    int32_t nVersion;
    // Work of the whole chain ending here.
    CChainWork bnChainWork;
    uint256 hashMerkleRoot;
    uint32_t nTime;
    uint32_t nBits;
    uint32_t nNonce;
    // Held in the index's arena (CBlockIndexArena) rather than allocated on its own.
    bool fInArena = false;

    // Every field zero or null.
    CBlockIndexEntry();
    // The header fields of the block at the given place; links, height and work zero or null.
    CBlockIndexEntry(uint32_t nFileIn, uint32_t nBlockPosIn, const CBlock& block);

    const uint256& GetBlockHash() const { return *pBlockHash; }
    int64_t GetBlockTime() const { return static_cast<int64_t>(nTime); }

    // Work of this one block: 2^256 / (target + 1), 0 when the target is not positive.
    CBigNum GetBlockWork() const;
};

// Storage for the entries that the start-up load creates, a million and more on a long chain: in
// chunks of many entries instead of an allocation each, which saves the allocator's overhead and
// keeps the entries close together. The chunks live as long as the arena, so an entry taken from it
// stays valid until ClearBlockIndex or the end of the chain state; an entry is never given back one
// by one (the index only grows).
class CBlockIndexArena
{
public:
    CBlockIndexArena() = default;
    CBlockIndexArena(const CBlockIndexArena&) = delete;
    CBlockIndexArena& operator=(const CBlockIndexArena&) = delete;

    // A blank entry (every field zero or null) marked fInArena. Throws std::bad_alloc.
    CBlockIndexEntry* NewEntry();
    // Room for at least n more entries in one chunk, so that a load of a known size takes one.
    void Reserve(size_t n);
    // Frees every entry taken from the arena.
    void Clear();

private:
    struct CChunkFree
    {
        void operator()(CBlockIndexEntry* p) const;
    };
    std::vector<std::unique_ptr<CBlockIndexEntry, CChunkFree>> vChunks;
    size_t nChunkSize = 0;
    size_t nChunkUsed = 0;

    void NewChunk(size_t nEntries);
};

// Hashes a block hash for the index's table. A block hash is already uniform (its proof of work
// shapes only its most significant bytes), so its least significant eight bytes serve as they are.
struct CBlockHashHasher
{
    size_t operator()(const uint256& hash) const noexcept
    {
        uint64_t n;
        std::memcpy(&n, hash.begin(), sizeof(n));
        return static_cast<size_t>(n);
    }
};

// Every known block's entry by its hash, in no particular order.
using CBlockIndexMap = std::unordered_map<uint256, CBlockIndexEntry*, CBlockHashHasher>;

// The median of the times of the entry and its predecessors, at most 11 of them: the value at
// index count / 2 of the sorted times.
int64_t MedianPastBlockTime(const CBlockIndexEntry* pindex);

// The locator of the chain ending at the entry: its hash and its ancestors', the first twelve
// consecutive, then with gaps that double, always ending with hashGenesisBlock.
CChainLocator ChainLocatorFromEntry(const CBlockIndexEntry* pindex);

// The disk record of the entry, with the hashes of pprev and pnext (zero where null).
CBlockIndexRecord EntryToIndexRecord(const CBlockIndexEntry* pindex);

// Lock-time finality of a transaction; a height of 0 stands for the best height (nBestHeight) and a
// time of 0 for the network-adjusted time. With a height of 0 the caller holds cs_main (asserted).
bool IsFinalTx(const CTransaction& tx, int nBlockHeight = 0, int64_t nBlockTime = 0);


#endif // SOLVENAR_CHAIN_BLOCKINDEX_H
