#include "chain/blockindexmap.h"

#include <new>
#include <type_traits>

// Chunks are freed without destroying their entries.
static_assert(std::is_trivially_destructible_v<CBlockIndexEntry>);

void CBlockIndexMap::CChunkFree::operator()(CBlockIndexEntry* p) const
{
    ::operator delete[](static_cast<void*>(p), std::align_val_t{alignof(CBlockIndexEntry)});
}

CBlockIndexEntry* CBlockIndexMap::Find(const uint256& hash) const
{
    if (vSlots.empty()) return nullptr;
    const uint64_t nHashBits = HashBits(hash);
    const uint32_t nTag = TagOf(nHashBits);
    for (size_t i = SlotOf(nHashBits);; i = (i + 1) & nSlotMask) {
        const uint32_t nSlot = vSlots[i];
        if (nSlot == 0) return nullptr;
        if ((nSlot >> ENTRY_BITS) != nTag) continue;
        CBlockIndexEntry* pindex = EntryAt((nSlot & ENTRY_MASK) - 1);
        if (pindex->hashBlock == hash) return pindex;
    }
}

void CBlockIndexMap::Place(uint64_t nHashBits, size_t n)
{
    size_t i = SlotOf(nHashBits);
    while (vSlots[i] != 0)
        i = (i + 1) & nSlotMask;
    vSlots[i] = (TagOf(nHashBits) << ENTRY_BITS) | static_cast<uint32_t>(n + 1);
}

void CBlockIndexMap::Rebuild(size_t nSlots)
{
    // Made whole before the old slots go, so that a failed allocation leaves the table as it was.
    std::vector<uint32_t> vNew(nSlots, 0);
    vSlots.swap(vNew);
    nSlotMask = nSlots - 1;
    for (size_t n = 0; n < nEntries; n++)
        Place(HashBits(EntryAt(n)->hashBlock), n);
}

// The smallest power of two of slots that holds n entries without being overfull.
static size_t SlotsFor(size_t n)
{
    size_t nSlots = 16;
    while (4 * n > 3 * nSlots)
        nSlots *= 2;
    return nSlots;
}

std::pair<CBlockIndexEntry*, bool> CBlockIndexMap::FindOrInsert(const uint256& hash)
{
    if (CBlockIndexEntry* pindex = Find(hash)) return {pindex, false};
    if (nEntries >= MAX_ENTRIES) throw std::bad_alloc();
    if (Overfull(nEntries + 1, vSlots.size())) Rebuild(SlotsFor(2 * (nEntries + 1)));
    if (nEntries == vChunks.size() * CHUNK_ENTRIES) {
        // Raw storage: an entry is constructed only when it is made, so the unused tail of the
        // last chunk is never touched and takes no memory.
        void* p = ::operator new[](CHUNK_ENTRIES * sizeof(CBlockIndexEntry), std::align_val_t{alignof(CBlockIndexEntry)});
        try {
            vChunks.emplace_back(static_cast<CBlockIndexEntry*>(p));
        } catch (...) {
            CChunkFree()(static_cast<CBlockIndexEntry*>(p));
            throw;
        }
    }
    CBlockIndexEntry* pindex = new (vChunks[nEntries >> CHUNK_BITS].get() + (nEntries & (CHUNK_ENTRIES - 1))) CBlockIndexEntry();
    pindex->hashBlock = hash;
    Place(HashBits(hash), nEntries);
    nEntries++;
    return {pindex, true};
}

void CBlockIndexMap::Clear()
{
    vChunks.clear();
    vSlots.clear();
    vSlots.shrink_to_fit();
    nSlotMask = 0;
    nEntries = 0;
}
