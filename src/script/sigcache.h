#ifndef SOLVENAR_SCRIPT_SIGCACHE_H
#define SOLVENAR_SCRIPT_SIGCACHE_H

#include "util/sync.h"
#include "util/uint256.h"

#include <cstddef>
#include <set>
#include <tuple>
#include <vector>

// Triples (signature hash, signature without its hash-type byte, public key) that have verified.
// Bounded by the script options' nMaxSigCacheSize (-maxsigcachesize, default 50000) at each
// insertion, with random eviction. The lock is held only for a lookup or an insertion, never while
// a signature is verified.
class CSigCache
{
public:
    typedef std::tuple<uint256, std::vector<unsigned char>, std::vector<unsigned char>> Entry;

    bool Contains(const uint256& hash, const std::vector<unsigned char>& vchSig,
                  const std::vector<unsigned char>& vchPubKey);
    // Evicts random entries while the cache holds more than the bound, then inserts the triple.
    // Stores nothing when the bound is 0 or negative.
    void Set(const uint256& hash, const std::vector<unsigned char>& vchSig,
             const std::vector<unsigned char>& vchPubKey);
    size_t GetSize();

private:
    // Ordered by hash as a 256-bit number, then signature bytes, then key bytes (unsigned bytes,
    // a proper prefix first). A bare hash compares with the entries by their hashes alone, so it
    // finds the first entry whose hash is at least that value.
    struct EntryLess
    {
        typedef void is_transparent;
        bool operator()(const Entry& a, const Entry& b) const;
        bool operator()(const Entry& a, const uint256& b) const { return std::get<0>(a) < b; }
        bool operator()(const uint256& a, const Entry& b) const { return a < std::get<0>(b); }
    };

    std::set<Entry, EntryLess> setValid;
    CRecursiveMutex cs_sigcache;
};

// The process's one cache, made on first use.
CSigCache& GetSigCache();

#endif // SOLVENAR_SCRIPT_SIGCACHE_H
