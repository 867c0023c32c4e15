#include "script/sigcache.h"

#include "script/scriptoptions.h"
#include "util/random.h"

#include <algorithm>
#include <cstring>

namespace {

// Lexicographic order of unsigned bytes, a proper prefix before the longer string.
int CompareBytes(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    size_t n = std::min(a.size(), b.size());
    if (n > 0) {
        int c = memcmp(a.data(), b.data(), n);
        if (c != 0) return c;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace

bool CSigCache::EntryLess::operator()(const Entry& a, const Entry& b) const
{
    if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
    int c = CompareBytes(std::get<1>(a), std::get<1>(b));
    if (c != 0) return c < 0;
    return CompareBytes(std::get<2>(a), std::get<2>(b)) < 0;
}

bool CSigCache::Contains(const uint256& hash, const std::vector<unsigned char>& vchSig,
                         const std::vector<unsigned char>& vchPubKey)
{
    LOCK(cs_sigcache);
    return setValid.count(Entry(hash, vchSig, vchPubKey)) != 0;
}

void CSigCache::Set(const uint256& hash, const std::vector<unsigned char>& vchSig,
                    const std::vector<unsigned char>& vchPubKey)
{
    // Taken before the lock: while the cache lock is held nothing but the random generator is
    // called.
    int64_t nMaxCacheSize = ScriptOptions().nMaxSigCacheSize;
    if (nMaxCacheSize <= 0) return;

    LOCK(cs_sigcache);
    while (static_cast<int64_t>(setValid.size()) > nMaxCacheSize) {
        // The first entry whose hash is at least a random value, or the first entry of all.
        auto it = setValid.lower_bound(GetRandomUint256());
        if (it == setValid.end()) it = setValid.begin();
        setValid.erase(it);
    }
    setValid.insert(Entry(hash, vchSig, vchPubKey));
}

size_t CSigCache::GetSize()
{
    LOCK(cs_sigcache);
    return setValid.size();
}

CSigCache& GetSigCache()
{
    static CSigCache sigcache;
    return sigcache;
}
