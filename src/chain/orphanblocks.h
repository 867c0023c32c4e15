#ifndef SOLVENAR_CHAIN_ORPHANBLOCKS_H
#define SOLVENAR_CHAIN_ORPHANBLOCKS_H

// Blocks whose parent is not known yet, kept until the parent is accepted. An orphan needs no more
// than the minimum proof of work, so the store is bounded: when a new orphan would pass the count
// or the byte limit, the oldest orphans are dropped first.

#include "chain/block.h"
#include "util/uint256.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// Bounds of the node's orphan-block store.
inline constexpr size_t MAX_ORPHAN_BLOCKS = 750;
inline constexpr uint64_t MAX_ORPHAN_BLOCK_BYTES = 32 * 1000 * 1000;

class COrphanBlockStore
{
public:
    explicit COrphanBlockStore(size_t nMaxBlocksIn = MAX_ORPHAN_BLOCKS,
                               uint64_t nMaxBytesIn = MAX_ORPHAN_BLOCK_BYTES);

    COrphanBlockStore(const COrphanBlockStore&) = delete;
    COrphanBlockStore& operator=(const COrphanBlockStore&) = delete;

    bool Has(const uint256& hash) const { return mapOrphanBlocksByHash.count(hash) != 0; }
    // The stored orphan of that hash, or null.
    const CBlock* Get(const uint256& hash) const;

    // Stores a copy of the block (which must not be stored yet), first dropping the oldest orphans
    // while the store would otherwise pass one of its limits. The new orphan itself is always kept.
    // Returns the stored copy.
    const CBlock* Add(const CBlock& block);

    // Takes every orphan whose parent is hashParent out of the store, in the order they arrived.
    std::vector<std::unique_ptr<CBlock>> TakeChildren(const uint256& hashParent);

    // The hash of the oldest orphan on the block's parent chain: follows hashPrevBlock while it
    // names a stored orphan. The block itself need not be stored.
    uint256 FindRoot(const CBlock* pblock) const;

    size_t Count() const { return mapOrphanBlocksByHash.size(); }
    uint64_t Bytes() const { return nTotalBytes; }
    void Clear();

private:
    struct COrphan
    {
        std::unique_ptr<CBlock> pblock;
        uint64_t nBytes;
        uint64_t nSequence;
    };

    // Removes the orphan from every map and gives it back.
    std::unique_ptr<CBlock> Remove(std::map<uint256, COrphan>::iterator mi);

    size_t nMaxBlocks;
    uint64_t nMaxBytes;
    // Owns every orphan, by its hash.
    std::map<uint256, COrphan> mapOrphanBlocksByHash;
    // Parent hash -> the orphans waiting for it, in arrival order.
    std::multimap<uint256, const CBlock*> mapOrphanBlocksByParent;
    // Arrival number -> hash, the oldest first.
    std::map<uint64_t, uint256> mapOrphanBlocksByAge;
    uint64_t nNextSequence;
    uint64_t nTotalBytes;
};


#endif // SOLVENAR_CHAIN_ORPHANBLOCKS_H
