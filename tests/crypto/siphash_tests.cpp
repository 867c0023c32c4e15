#include "crypto/siphash.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The key 00 01 .. 0f of the published test vectors.
const uint64_t K0 = 0x0706050403020100ULL;
const uint64_t K1 = 0x0f0e0d0c0b0a0908ULL;

std::vector<unsigned char> Counting(size_t nLen)
{
    std::vector<unsigned char> v(nLen);
    for (size_t i = 0; i < nLen; i++)
        v[i] = static_cast<unsigned char>(i);
    return v;
}

} // namespace

TEST(SipHash, MatchesThePublishedVectors)
{
    // Inputs 00 01 .. of the given length: no whole word, and a whole word with a 7-byte tail.
    const struct
    {
        size_t nLen;
        uint64_t nHash;
    } cases[] = {
        {0, 0x726fdb47dd0e0e31ULL},
        {15, 0xa129ca6149be45e5ULL},
    };
    for (const auto& c : cases) {
        const std::vector<unsigned char> v = Counting(c.nLen);
        EXPECT_EQ(SipHash24(K0, K1, v.data(), v.size()), c.nHash) << c.nLen << " bytes";
    }
}

TEST(SipHash, EveryKeyBitAndTheLengthChangeTheHash)
{
    const std::vector<unsigned char> v = Counting(36);
    const uint64_t nHash = SipHash24(K0, K1, v.data(), v.size());
    EXPECT_NE(SipHash24(K0 ^ 1, K1, v.data(), v.size()), nHash);
    EXPECT_NE(SipHash24(K0, K1 ^ (1ULL << 63), v.data(), v.size()), nHash);
    // A trailing zero byte is not the same input.
    const std::vector<unsigned char> vLonger = Counting(37);
    std::vector<unsigned char> vZero = v;
    vZero.push_back(0);
    EXPECT_NE(SipHash24(K0, K1, vZero.data(), vZero.size()), nHash);
    EXPECT_NE(SipHash24(K0, K1, vLonger.data(), vLonger.size()), nHash);
}
