/*
 * Hashes inventory entries with SipHash under a random 128-bit key. The key is drawn at the first
 * use and then shared by all hashers, so equal entries hash alike within one process but
 * differently in the next.
 */
#include "net/invhasher.h"

#include "crypto/siphash.h"
#include "util/random.h"

#include <cstring>

namespace {

struct CSipKey
{
    uint64_t k0;
    uint64_t k1;
};

const CSipKey& ProcessKey()
{
    static const CSipKey key = [] {
        const uint256 random = GetRandomUint256();
        CSipKey k;
        std::memcpy(&k.k0, random.begin(), 8);
        std::memcpy(&k.k1, random.begin() + 8, 8);
        return k;
    }();
    return key;
}

} // namespace

size_t CSaltedInvHasher::operator()(const CInv& inv) const
{
    // Type in 4 bytes, lowest first, then the 32-byte hash.
    unsigned char vch[36];
    const uint32_t nType = static_cast<uint32_t>(inv.nType);
    for (int i = 0; i < 4; i++)
        vch[i] = static_cast<unsigned char>(nType >> (8 * i));
    std::memcpy(vch + 4, inv.hashItem.begin(), 32);
    const CSipKey& key = ProcessKey();
    return static_cast<size_t>(SipHash24(key.k0, key.k1, vch, sizeof(vch)));
}
