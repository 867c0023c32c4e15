#ifndef SOLVENAR_CHAIN_BLOCKINDEXMAP_H
#define SOLVENAR_CHAIN_BLOCKINDEXMAP_H

// The table of the block index: every known block's entry by its hash. It owns its entries and
// makes them itself, in chunks of many entries rather than an allocation each; an entry stays where
// it was made until Clear or the end of the table (the index only grows), so pointers to entries
// stay valid across every insertion.
//
// The lookup is an open-addressing table of small slots: a slot holds the entry's number (its place
// in the chunks) and a few bits of the block hash, so that a probe of a slot whose bits differ reads
// no entry; the block hash itself is kept in the entry. A long chain has a million entries and more,
// and the start-up load looks three hashes up for each: the slots of a million entries take 8 MB
// and a lookup mostly costs one read of a slot and one of the entry. The slots double when they are
// three quarters full, placing every entry again from the hash it holds (a read of the entries in
// the order they were made); with no reservation ahead, the slots are never more than twice what
// the entries need, and a growth holds the old slots beside the new ones only while it lasts.
//
// Not thread-safe: its owner says which lock guards it (the chain state: cs_main).

#include "chain/blockindex.h"
#include "util/uint256.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

class CBlockIndexMap
{
public:
    CBlockIndexMap() = default;
    ~CBlockIndexMap();
    CBlockIndexMap(const CBlockIndexMap&) = delete;
    CBlockIndexMap& operator=(const CBlockIndexMap&) = delete;

    // The entry of the hash; null when there is none.
    CBlockIndexEntry* Find(const uint256& hash) const;
    bool Contains(const uint256& hash) const { return Find(hash) != nullptr; }

    // The entry of the hash and false when there is one; else a new entry, blank (every field zero
    // or null) but for its hash, and true. Throws std::bad_alloc, the table unchanged, when there is
    // no memory for it or the table holds MAX_ENTRIES entries already.
    std::pair<CBlockIndexEntry*, bool> FindOrInsert(const uint256& hash);

    // Starts bringing the slot where a lookup of the hash begins into the processor's cache, for a
    // loop that knows its next hashes before it looks them up.
    void Prefetch(const uint256& hash) const
    {
        if (!vSlots.empty()) __builtin_prefetch(&vSlots[SlotOf(HashBits(hash))]);
    }

    size_t size() const { return nEntries; }
    // The slots of the lookup (4 bytes each), for the memory they take.
    size_t SlotCount() const { return vSlots.size(); }
    bool empty() const { return nEntries == 0; }

    // Frees every entry and empties the table.
    void Clear();

    // The entries in the order they were made.
    class const_iterator
    {
    public:
        const_iterator(const CBlockIndexMap* pmapIn, size_t nIn) : pmap(pmapIn), n(nIn) {}
        CBlockIndexEntry* operator*() const { return pmap->EntryAt(n); }
        const_iterator& operator++()
        {
            ++n;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return n == other.n; }
        bool operator!=(const const_iterator& other) const { return n != other.n; }

    private:
        const CBlockIndexMap* pmap;
        size_t n;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, nEntries); }

    // The most entries a table holds: the entry numbers take the low ENTRY_BITS bits of a slot.
    static constexpr int ENTRY_BITS = 27;
    static constexpr size_t MAX_ENTRIES = (size_t(1) << ENTRY_BITS) - 2;

private:
    // A slot is 0 when empty, else the entry's number + 1 in its low ENTRY_BITS bits and the top
    // bits of the hash's bits above them.
    static constexpr uint32_t ENTRY_MASK = (uint32_t(1) << ENTRY_BITS) - 1;
    // Entries per chunk (512 KB of them).
    static constexpr int CHUNK_BITS = 12;
    static constexpr size_t CHUNK_ENTRIES = size_t(1) << CHUNK_BITS;
    // The slots are at most this full (three quarters).
    static bool Overfull(size_t nEntriesIn, size_t nSlots) { return 4 * nEntriesIn > 3 * nSlots; }

    struct CChunkFree
    {
        void operator()(CBlockIndexEntry* p) const;
    };
    std::vector<std::unique_ptr<CBlockIndexEntry, CChunkFree>> vChunks;
    std::vector<uint32_t> vSlots;
    size_t nSlotMask = 0;
    size_t nEntries = 0;

    // A block hash is already uniform (its proof of work shapes only its most significant bytes),
    // so its least significant eight bytes serve as the table's hash as they are.
    static uint64_t HashBits(const uint256& hash)
    {
        uint64_t n;
        std::memcpy(&n, hash.begin(), sizeof(n));
        return n;
    }
    size_t SlotOf(uint64_t nHashBits) const { return static_cast<size_t>(nHashBits) & nSlotMask; }
    static uint32_t TagOf(uint64_t nHashBits) { return static_cast<uint32_t>(nHashBits >> (64 - (32 - ENTRY_BITS))); }

    CBlockIndexEntry* EntryAt(size_t n) const { return vChunks[n >> CHUNK_BITS].get() + (n & (CHUNK_ENTRIES - 1)); }
    // Places every entry in a table of nSlots slots (a power of two).
    void Rebuild(size_t nSlots);
    // Puts entry number n, with the given hash bits, into the first empty slot of its probe.
    void Place(uint64_t nHashBits, size_t n);
};

#endif // SOLVENAR_CHAIN_BLOCKINDEXMAP_H
