#include "crypto/scrypt.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace {

std::string ToHexText(const unsigned char* p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; i++) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

std::vector<unsigned char> RandomBytes(std::mt19937& rng, size_t n)
{
    std::vector<unsigned char> v(n);
    for (auto& b : v)
        b = static_cast<unsigned char>(rng());
    return v;
}

void ReferenceScrypt(const unsigned char* input, unsigned char out[32])
{
    ASSERT_EQ(1, EVP_PBE_scrypt(reinterpret_cast<const char*>(input), 80, input, 80, 1024, 1, 1, 0, out, 32));
}

// A buffer whose start is a multiple of 64, with room for an offset of up to 63 bytes.
struct AlignedArea
{
    std::vector<unsigned char> storage;
    unsigned char* base;
    AlignedArea() : storage(SCRYPT_SCRATCHPAD_SIZE + 64 + 64)
    {
        base = reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(storage.data()) + 63) &
                                                ~uintptr_t(63));
    }
};

} // namespace

TEST(HmacSha256, MatchesOpenSslForKeyLengthsAroundTheBlockSize)
{
    std::mt19937 rng(7);
    for (size_t nKeyLen : {0, 1, 31, 32, 63, 64, 65, 80, 200}) {
        std::vector<unsigned char> key = RandomBytes(rng, nKeyLen);
        std::vector<unsigned char> msg = RandomBytes(rng, 150);

        unsigned char expected[32];
        unsigned int nExpected = 0;
        HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), msg.data(), msg.size(), expected,
             &nExpected);
        ASSERT_EQ(32u, nExpected);

        // The message fed in uneven pieces gives the same digest as fed at once.
        HmacSha256Context ctx;
        HmacSha256Init(&ctx, key.data(), key.size());
        HmacSha256Update(&ctx, msg.data(), 1);
        HmacSha256Update(&ctx, msg.data() + 1, 0);
        HmacSha256Update(&ctx, msg.data() + 1, 70);
        HmacSha256Update(&ctx, msg.data() + 71, msg.size() - 71);
        unsigned char digest[32];
        HmacSha256Final(digest, &ctx);
        EXPECT_EQ(ToHexText(expected, 32), ToHexText(digest, 32)) << "key length " << nKeyLen;
    }
}

TEST(Pbkdf2HmacSha256, PublishedVectors)
{
    struct Case
    {
        const char* password;
        const char* salt;
        uint64_t nIterations;
        const char* hex;
    };
    const Case cases[] = {
        {"passwd", "salt", 1,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
        {"Password", "NaCl", 80000,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
         "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
    };
    for (const Case& c : cases) {
        unsigned char out[64];
        Pbkdf2HmacSha256(reinterpret_cast<const unsigned char*>(c.password), std::strlen(c.password),
                         reinterpret_cast<const unsigned char*>(c.salt), std::strlen(c.salt), c.nIterations,
                         out, sizeof(out));
        EXPECT_EQ(c.hex, ToHexText(out, sizeof(out))) << c.password;
    }
}

TEST(Pbkdf2HmacSha256, MatchesOpenSslForPartialBlocksAndIterationCounts)
{
    std::mt19937 rng(11);
    struct Case
    {
        size_t nPassword, nSalt;
        uint64_t nIterations;
        size_t nOut;
    };
    const Case cases[] = {
        {80, 80, 1, 128}, {80, 128, 1, 32},   {0, 0, 1, 1},      {5, 9, 2, 31},
        {70, 3, 3, 33},   {64, 64, 1000, 64}, {100, 1, 17, 100},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> password = RandomBytes(rng, c.nPassword);
        std::vector<unsigned char> salt = RandomBytes(rng, c.nSalt);
        std::vector<unsigned char> expected(c.nOut), out(c.nOut + 8, 0xAA);
        ASSERT_EQ(1, PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()),
                                       static_cast<int>(password.size()), salt.data(),
                                       static_cast<int>(salt.size()), static_cast<int>(c.nIterations),
                                       EVP_sha256(), static_cast<int>(c.nOut), expected.data()));
        Pbkdf2HmacSha256(password.data(), password.size(), salt.data(), salt.size(), c.nIterations,
                         out.data(), c.nOut);
        EXPECT_EQ(ToHexText(expected.data(), c.nOut), ToHexText(out.data(), c.nOut))
            << c.nPassword << "/" << c.nSalt << "/" << c.nIterations << "/" << c.nOut;
        // Nothing is written past the requested length.
        for (size_t i = c.nOut; i < out.size(); i++)
            EXPECT_EQ(0xAA, out[i]);
    }
}

TEST(ScryptHash, KnownValueOfZeroHeader)
{
    const unsigned char zero[80] = {};
    unsigned char out[32];
    ScryptHash(zero, out);
    EXPECT_EQ("161d0876f3b93b1048cda1bdeaa7332ee210f7131b42013cb43913a6553a4b69", ToHexText(out, 32));
}

TEST(ScryptHash, MatchesOpenSslOnRandomHeaders)
{
    std::mt19937 rng(20240611);
    for (int n = 0; n < 200; n++) {
        std::vector<unsigned char> header = RandomBytes(rng, 80);
        unsigned char expected[32], out[32];
        ReferenceScrypt(header.data(), expected);
        ScryptHash(header.data(), out);
        ASSERT_EQ(ToHexText(expected, 32), ToHexText(out, 32)) << "header " << n;
    }
}

TEST(ScryptHash, HeadersThatDifferInOneBitHashApart)
{
    // Headers that only differ in the nonce, as a miner produces them.
    std::mt19937 rng(5);
    std::vector<unsigned char> header = RandomBytes(rng, 80);
    for (int bit = 0; bit < 32; bit++) {
        std::vector<unsigned char> h = header;
        h[76 + bit / 8] ^= static_cast<unsigned char>(1 << (bit % 8));
        unsigned char expected[32], out[32];
        ReferenceScrypt(h.data(), expected);
        ScryptHash(h.data(), out);
        ASSERT_EQ(ToHexText(expected, 32), ToHexText(out, 32)) << "bit " << bit;
    }
}

TEST(ScryptHashWithScratchpad, EveryScratchpadOffsetGivesTheSameHash)
{
    std::mt19937 rng(3);
    std::vector<unsigned char> header = RandomBytes(rng, 80);
    unsigned char expected[32];
    ReferenceScrypt(header.data(), expected);

    AlignedArea area;
    for (int offset = 0; offset < 64; offset++) {
        unsigned char out[32];
        ScryptHashWithScratchpad(header.data(), out, area.base + offset);
        ASSERT_EQ(ToHexText(expected, 32), ToHexText(out, 32)) << "offset " << offset;
    }
}

TEST(ScryptHashWithScratchpad, StaysInsideTheArea)
{
    std::mt19937 rng(4);
    std::vector<unsigned char> header = RandomBytes(rng, 80);

    // An aligned start is used unchanged: exactly its first 131072 bytes are work space. Any other
    // start uses 131072 bytes from the next multiple of 64, inside the stated area size.
    for (int offset : {0, 1, 17, 63}) {
        AlignedArea area;
        std::memset(area.storage.data(), 0x5A, area.storage.size());
        unsigned char* p = area.base + offset;
        unsigned char out[32];
        ScryptHashWithScratchpad(header.data(), out, p);

        const unsigned char* used = area.base + (offset == 0 ? 0 : 64);
        for (const unsigned char* q = area.storage.data(); q < used; q++)
            ASSERT_EQ(0x5A, *q) << "offset " << offset << ": written before the work space";
        for (const unsigned char* q = used + 131072; q < area.storage.data() + area.storage.size(); q++)
            ASSERT_EQ(0x5A, *q) << "offset " << offset << ": written after the work space";
        ASSERT_LE(used + 131072, p + SCRYPT_SCRATCHPAD_SIZE);
    }
}

TEST(ScryptHashWithScratchpad, ReusedScratchpadDoesNotCarryState)
{
    std::mt19937 rng(9);
    AlignedArea area;
    for (int n = 0; n < 5; n++) {
        std::vector<unsigned char> header = RandomBytes(rng, 80);
        unsigned char expected[32], out[32];
        ReferenceScrypt(header.data(), expected);
        ScryptHashWithScratchpad(header.data(), out, area.base + 8);
        ASSERT_EQ(ToHexText(expected, 32), ToHexText(out, 32));
    }
}

TEST(AlignUp16, RoundsUpToMultipleOf16)
{
    alignas(16) unsigned char buf[64];
    EXPECT_EQ(buf, AlignUp16(buf));
    for (int i = 1; i <= 16; i++)
        EXPECT_EQ(buf + 16, AlignUp16(buf + i)) << i;
    EXPECT_EQ(buf + 32, AlignUp16(buf + 17));
}
