#include "chain/blockindexmap.h"

#include <new>

// A million entries take 122 MB: the entry's fields leave no gap but the last few bytes.
static_assert(sizeof(CBlockIndexEntry) == 128);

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

std::pair<CBlockIndexEntry*, bool> CBlockIndexMap::FindOrInsert(const uint256& hash)
{
    if (CBlockIndexEntry* pindex = Find(hash)) return {pindex, false};
    if (nEntries >= MAX_ENTRIES) throw std::bad_alloc();
    // Doubled: three eighths full after the growth.
    if (Overfull(nEntries + 1, vSlots.size())) Rebuild(vSlots.empty() ? 16 : 2 * vSlots.size());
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

CBlockIndexMap::~CBlockIndexMap()
{
    Clear();
}

void CBlockIndexMap::Clear()
{
    // Only the entries made were constructed (the tail of the last chunk is raw storage). An entry
    // frees what it holds outside itself (a chain work of 2^127 and more) when it is destroyed.
    for (size_t n = 0; n < nEntries; n++)
        EntryAt(n)->~CBlockIndexEntry();
    vChunks.clear();
    vSlots.clear();
    vSlots.shrink_to_fit();
    nSlotMask = 0;
    nEntries = 0;
}
