/*
 * Folds the input into four keyed 64-bit words, two rounds per eight bytes, then a closing block
 * and four final rounds.
 */
#include "crypto/siphash.h"

namespace {

inline uint64_t RotateLeft(uint64_t x, int b)
{
    // b must stay within 1 to 63, as a shift by 64 is undefined.
    return (x << b) | (x >> (64 - b));
}

inline void SipRound(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3)
{
    v0 += v1;
    v1 = RotateLeft(v1, 13);
    v1 ^= v0;
    v0 = RotateLeft(v0, 32);
    v2 += v3;
    v3 = RotateLeft(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = RotateLeft(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = RotateLeft(v1, 17);
    v1 ^= v2;
    v2 = RotateLeft(v2, 32);
}

inline uint64_t ReadLE64(const unsigned char* p)
{
    uint64_t n = 0;
    // Going from the top byte down leaves p[0] lowest on any host, with no alignment needed.
    for (int i = 7; i >= 0; i--)
        n = (n << 8) | p[i];
    return n;
}

} // namespace

uint64_t SipHash24(uint64_t k0, uint64_t k1, const unsigned char* pch, size_t nLen)
{
    uint64_t v0 = 0x736f6d6570736575ULL ^ k0;
    uint64_t v1 = 0x646f72616e646f6dULL ^ k1;
    uint64_t v2 = 0x6c7967656e657261ULL ^ k0;
    uint64_t v3 = 0x7465646279746573ULL ^ k1;

    const size_t nWhole = nLen - nLen % 8;
    for (size_t i = 0; i < nWhole; i += 8) {
        const uint64_t m = ReadLE64(pch + i);
        v3 ^= m;
        SipRound(v0, v1, v2, v3);
        SipRound(v0, v1, v2, v3);
        v0 ^= m;
    }
    // The last 0 to 7 bytes, with the length's low byte on top.
    uint64_t b = static_cast<uint64_t>(nLen & 0xff) << 56;
    // For 13 bytes, bytes 8 to 12 fill bits 0 to 39, clear of the length.
    for (size_t i = nWhole; i < nLen; i++)
        b |= static_cast<uint64_t>(pch[i]) << (8 * (i - nWhole));
    // Mixed in even when no tail bytes remain, so empty input gets these rounds too.
    v3 ^= b;
    SipRound(v0, v1, v2, v3);
    SipRound(v0, v1, v2, v3);
    v0 ^= b;

    v2 ^= 0xff;
    for (int i = 0; i < 4; i++)
        SipRound(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}
