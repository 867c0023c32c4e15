/*
 * Keeps waiting blocks in three maps that change together: one by hash owns the blocks, those by
 * parent and by arrival number only refer to them. Add enters a block in all three; eviction and
 * TakeChildren both take blocks out through Remove, which keeps the maps and the byte total in
 * step.
 */
#include "chain/orphanblocks.h"

#include "chain/chainstate.h"
#include "serialize/serialize.h"
#include "util/log.h"
#include "util/version.h"

#include <utility>

COrphanBlockStore::COrphanBlockStore(size_t nMaxBlocksIn, uint64_t nMaxBytesIn)
    : nMaxBlocks(nMaxBlocksIn), nMaxBytes(nMaxBytesIn), nNextSequence(0), nTotalBytes(0)
{
}

const CBlock* COrphanBlockStore::Get(const uint256& hash) const
{
    auto mi = mapOrphanBlocksByHash.find(hash);
    return mi == mapOrphanBlocksByHash.end() ? nullptr : mi->second.pblock.get();
}

std::unique_ptr<CBlock> COrphanBlockStore::Remove(std::map<uint256, COrphan>::iterator mi)
{
    // Taking ownership first keeps the block alive after its map entry is erased below.
    std::unique_ptr<CBlock> pblock = std::move(mi->second.pblock);
    auto range = mapOrphanBlocksByParent.equal_range(pblock->hashPrevBlock);
    for (auto it = range.first; it != range.second; ++it) {
        // Siblings share the parent key, so the address picks the right entry. The loop must stop
        // here because erase invalidates the iterator.
        if (it->second == pblock.get()) {
            mapOrphanBlocksByParent.erase(it);
            break;
        }
    }
    mapOrphanBlocksByAge.erase(mi->second.nSequence);
    nTotalBytes -= mi->second.nBytes;
    mapOrphanBlocksByHash.erase(mi);
    return pblock;
}

const CBlock* COrphanBlockStore::Add(const CBlock& block)
{
    const uint64_t nBytes = SerializedSize(block, SERIAL_DISK, CLIENT_VERSION_NUMBER);
    size_t nDropped = 0;
    // With a limit of 750 and 750 stored, 751 > 750 drops one. The empty test ends the loop for a
    // block that alone exceeds nMaxBytes.
    while (!mapOrphanBlocksByAge.empty() &&
           (mapOrphanBlocksByHash.size() + 1 > nMaxBlocks || nTotalBytes + nBytes > nMaxBytes)) {
        Remove(mapOrphanBlocksByHash.find(mapOrphanBlocksByAge.begin()->second));
        nDropped++;
    }
    if (nDropped > 0)
        WriteDebugLog("orphan blocks full, dropped the %u oldest\n", static_cast<unsigned int>(nDropped));

    const uint256 hash = block.GetHash();
    COrphan orphan{std::make_unique<CBlock>(block), nBytes, nNextSequence++};
    // Moving the owning pointer into the map leaves the block's address unchanged, so this pointer
    // stays valid.
    const CBlock* pblock = orphan.pblock.get();
    mapOrphanBlocksByHash.emplace(hash, std::move(orphan));
    mapOrphanBlocksByParent.emplace(pblock->hashPrevBlock, pblock);
    // The counter has already advanced; minus 1 gives the number stored in the orphan, by which
    // Remove finds this entry.
    mapOrphanBlocksByAge.emplace(nNextSequence - 1, hash);
    nTotalBytes += nBytes;
    return pblock;
}

std::vector<std::unique_ptr<CBlock>> COrphanBlockStore::TakeChildren(const uint256& hashParent)
{
    // Collected first, since Remove erases from the multimap being walked.
    std::vector<const CBlock*> vChildren;
    auto range = mapOrphanBlocksByParent.equal_range(hashParent);
    for (auto it = range.first; it != range.second; ++it)
        vChildren.push_back(it->second);

    std::vector<std::unique_ptr<CBlock>> vRet;
    for (const CBlock* pchild : vChildren)
        vRet.push_back(Remove(mapOrphanBlocksByHash.find(pchild->GetHash())));
    return vRet;
}

uint256 COrphanBlockStore::FindRoot(const CBlock* pblock) const
{
    const CBlock* pblockOrphan = pblock;
    // If C's parent B is stored but B's parent is not, starting from C returns B's hash.
    while (const CBlock* pparent = Get(pblockOrphan->hashPrevBlock))
        pblockOrphan = pparent;
    return pblockOrphan->GetHash();
}

void COrphanBlockStore::Clear()
{
    mapOrphanBlocksByHash.clear();
    mapOrphanBlocksByParent.clear();
    mapOrphanBlocksByAge.clear();
    nTotalBytes = 0;
}

uint256 FindOrphanChainRoot(const CBlock* pblock)
{
    return ChainState().orphanBlocks.FindRoot(pblock);
}
