/*
 * Checks the scrypt proof-of-work hash and the parts it is built from: HMAC-SHA256, PBKDF2, the
 * ROMix step and the handling of the scratchpad. OpenSSL serves as the reference for most of the
 * checks, and fixed vectors back it up. The portable ROMix is tested inside a whole hash and then
 * against the fast one, state by state. The scratchpad tests vary the start address and watch the
 * bytes around the work space. Random input comes from fixed seeds, so a failure repeats on the
 * next run.
 */
#include "crypto/scrypt.h"

#include "common/testbytes.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace {

// Takes the low eight bits of each draw. The generator comes in by reference, so successive calls
// go on with its sequence and give different bytes.
std::vector<unsigned char> RandomBytes(std::mt19937& rng, size_t n)
{
    std::vector<unsigned char> v(n);
    for (auto& b : v)
        b = static_cast<unsigned char>(rng());
    return v;
}

void ReferenceScrypt(const unsigned char* input, unsigned char out[32])
{
    // The 80-byte header is both password and salt, with N = 1024, r = 1 and p = 1; a memory limit
    // of 0 selects OpenSSL's default. A failed ASSERT leaves just this function, so the caller
    // goes on with out unfilled and the test already marked as failed.
    ASSERT_EQ(1, EVP_PBE_scrypt(reinterpret_cast<const char*>(input), 80, input, 80, 1024, 1, 1, 0, out, 32));
}

// A buffer whose start is a multiple of 64, with room for an offset of up to 63 bytes.
struct AlignedArea
{
    // base points into this vector, so a copied AlignedArea would still point into the storage of
    // the first one.
    std::vector<unsigned char> storage;
    unsigned char* base;
    // One spare 64 covers the up to 63 bytes skipped to reach the aligned start; the other covers
    // a test offset of up to 63.
    AlignedArea() : storage(SCRYPT_SCRATCHPAD_SIZE + 64 + 64)
    {
        // Adding 63 and clearing the low six bits rounds up: an address ending in 0x01 goes to
        // 0x40, and one ending in 0x40 stays.
        base = reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(storage.data()) + 63) &
                                                ~uintptr_t(63));
    }
};

// scrypt through the portable ROMix: PBKDF2 into 128 bytes, ROMix of them as 32 little-endian
// words, PBKDF2 of the result.
void PortableScrypt(const void* pInput80, unsigned char out[32])
{
    const unsigned char* input = static_cast<const unsigned char*>(pInput80);
    unsigned char B[128];
    // The first end of scrypt: the header is password and salt, and a single iteration stretches
    // it to the 128 bytes that ROMix works on.
    Pbkdf2HmacSha256(input, 80, input, 80, 1, B, sizeof(B));
    uint32_t X[32];
    for (int k = 0; k < 32; k++)
        X[k] = uint32_t(B[4 * k]) | uint32_t(B[4 * k + 1]) << 8 | uint32_t(B[4 * k + 2]) << 16 |
               uint32_t(B[4 * k + 3]) << 24;
    AlignedArea area;
    ScryptRomixPortable(X, reinterpret_cast<uint32_t*>(area.base));
    // The reverse of the loop above; the bytes must be little-endian again before they serve as
    // salt.
    for (int k = 0; k < 32; k++)
        for (int b = 0; b < 4; b++)
            B[4 * k + b] = static_cast<unsigned char>(X[k] >> (8 * b));
    // The second end: the password is still the header, but the salt is now the mixed block.
    Pbkdf2HmacSha256(input, 80, B, sizeof(B), 1, out, 32);
}

// The hash of each header equals OpenSSL's scrypt of it.
void ExpectHashesMatchOpenSsl(const std::vector<std::vector<unsigned char>>& vHeaders,
                              void (*hash)(const void*, unsigned char[32]) = ScryptHash)
{
    // The ASSERT ends the loop at the first header that differs, and its index identifies the
    // input, as the seeds are fixed.
    for (size_t n = 0; n < vHeaders.size(); n++) {
        unsigned char expected[32], out[32];
        ReferenceScrypt(vHeaders[n].data(), expected);
        hash(vHeaders[n].data(), out);
        ASSERT_EQ(HexOf(expected, 32), HexOf(out, 32)) << "header " << n;
    }
}

} // namespace

TEST(HmacSha256, MatchesOpenSslForKeyLengthsAroundTheBlockSize)
{
    std::mt19937 rng(7);
    // SHA-256 works on 64-byte blocks. HMAC pads a shorter key with zeros and hashes a longer one
    // first, so 63, 64 and 65 lie around the change between the two paths.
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
        // The pieces are 1, 0, 70 and 79 bytes, 150 in all. The third crosses a block boundary
        // with one byte already buffered, and the empty piece must change nothing.
        HmacSha256Update(&ctx, msg.data(), 1);
        HmacSha256Update(&ctx, msg.data() + 1, 0);
        HmacSha256Update(&ctx, msg.data() + 1, 70);
        HmacSha256Update(&ctx, msg.data() + 71, msg.size() - 71);
        unsigned char digest[32];
        HmacSha256Final(digest, &ctx);
        EXPECT_EQ(HexOf(expected, 32), HexOf(digest, 32)) << "key length " << nKeyLen;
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
    // The 64 bytes of output take two SHA-256 digests, so the block counter is tested beyond its
    // first value. The second vector also runs a long iteration count.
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
        EXPECT_EQ(c.hex, HexOf(out, sizeof(out))) << c.password;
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
    // The first two rows are the sizes that scrypt itself uses at its two ends. Output lengths
    // such as 1, 31, 33, 65 and 100 end inside a 32-byte digest, so the last one has to be cut.
    // The row of zeros has neither password nor salt.
    const Case cases[] = {
        {80, 80, 1, 128}, {80, 128, 1, 32},   {0, 0, 1, 1},      {5, 9, 2, 31},    {64, 70, 1, 65},
        {70, 3, 3, 33},   {64, 64, 1000, 64}, {100, 1, 17, 100},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> password = RandomBytes(rng, c.nPassword);
        std::vector<unsigned char> salt = RandomBytes(rng, c.nSalt);
        // The eight extra bytes of 0xAA are a guard behind the requested length.
        std::vector<unsigned char> expected(c.nOut), out(c.nOut + 8, 0xAA);
        ASSERT_EQ(1, PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()),
                                       static_cast<int>(password.size()), salt.data(),
                                       static_cast<int>(salt.size()), static_cast<int>(c.nIterations),
                                       EVP_sha256(), static_cast<int>(c.nOut), expected.data()));
        Pbkdf2HmacSha256(password.data(), password.size(), salt.data(), salt.size(), c.nIterations,
                         out.data(), c.nOut);
        EXPECT_EQ(HexOf(expected.data(), c.nOut), HexOf(out.data(), c.nOut))
            << c.nPassword << "/" << c.nSalt << "/" << c.nIterations << "/" << c.nOut;
        // Nothing is written past the requested length.
        for (size_t i = c.nOut; i < out.size(); i++)
            EXPECT_EQ(0xAA, out[i]);
        // The keyed form below has no iteration count, so rows with more than one iteration end
        // here.
        if (c.nIterations != 1) continue;
        // With one iteration, the same from an HMAC keyed once, used twice (as scrypt's two ends
        // share their password).
        HmacSha256Context keyed;
        HmacSha256Init(&keyed, password.data(), password.size());
        // The second pass gives the right result only if the first left the keyed context as it
        // was.
        for (int nUse = 0; nUse < 2; nUse++) {
            std::vector<unsigned char> outKeyed(c.nOut + 8, 0xAA);
            Pbkdf2HmacSha256OneIteration(keyed, salt.data(), salt.size(), outKeyed.data(), c.nOut);
            EXPECT_EQ(HexOf(expected.data(), c.nOut), HexOf(outKeyed.data(), c.nOut))
                << "keyed " << c.nPassword << "/" << c.nSalt << "/" << c.nOut << " use " << nUse;
            for (size_t i = c.nOut; i < outKeyed.size(); i++)
                EXPECT_EQ(0xAA, outKeyed[i]);
        }
    }
}

TEST(ScryptHash, KnownValueOfZeroHeader)
{
    const unsigned char zero[80] = {};
    unsigned char out[32];
    ScryptHash(zero, out);
    // A fixed value, so this test does not depend on OpenSSL's scrypt.
    EXPECT_EQ("161d0876f3b93b1048cda1bdeaa7332ee210f7131b42013cb43913a6553a4b69", HexOf(out, 32));
}

TEST(ScryptHash, MatchesOpenSslOnRandomHeaders)
{
    std::mt19937 rng(20240611);
    std::vector<std::vector<unsigned char>> vHeaders;
    for (int n = 0; n < 200; n++)
        vHeaders.push_back(RandomBytes(rng, 80));
    ExpectHashesMatchOpenSsl(vHeaders);
}

TEST(ScryptHash, HeadersThatDifferInOneBitHashApart)
{
    // Headers that only differ in the nonce, as a miner produces them.
    std::mt19937 rng(5);
    const std::vector<unsigned char> header = RandomBytes(rng, 80);
    std::vector<std::vector<unsigned char>> vHeaders;
    for (int bit = 0; bit < 32; bit++) {
        vHeaders.push_back(header);
        // The last four bytes of the header, 76 to 79, are varied one bit at a time: bit 13 flips
        // mask 0x20 in byte 77. Starting from a fresh copy keeps the headers one bit away from the
        // original.
        vHeaders.back()[76 + bit / 8] ^= static_cast<unsigned char>(1 << (bit % 8));
    }
    ExpectHashesMatchOpenSsl(vHeaders);
}

TEST(ScryptRomix, PortableFormMatchesOpenSslThroughTheWholeHash)
{
    std::mt19937 rng(17);
    // All-zero and all-one headers join the random ones as extreme inputs.
    std::vector<std::vector<unsigned char>> vHeaders = {std::vector<unsigned char>(80, 0),
                                                        std::vector<unsigned char>(80, 0xff)};
    for (int n = 0; n < 20; n++)
        vHeaders.push_back(RandomBytes(rng, 80));
    ExpectHashesMatchOpenSsl(vHeaders, PortableScrypt);
}

TEST(ScryptRomix, FastAndPortableFormsAgreeOnEveryState)
{
    // Random states, and states whose words sit at the edges of the additions and rotations or
    // whose index word X[16] picks the first and the last block of the scratchpad.
    std::mt19937 rng(23);
    std::vector<std::vector<uint32_t>> vStates = {std::vector<uint32_t>(32, 0),
                                                  std::vector<uint32_t>(32, 0xffffffff),
                                                  std::vector<uint32_t>(32, 0x80000000)};
    for (uint32_t nIndexWord : {0u, 1023u, 1024u, 0xfffffc00u}) {
        std::vector<uint32_t> v(32, 0x01234567);
        v[16] = nIndexWord;
        vStates.push_back(v);
    }
    for (int n = 0; n < 30; n++) {
        std::vector<uint32_t> v(32);
        for (uint32_t& w : v)
            w = static_cast<uint32_t>(rng());
        vStates.push_back(v);
    }

    // The areas are reused for all the states, so the comparison also needs each run to overwrite
    // what the previous state left in them.
    AlignedArea areaFast, areaPortable;
    for (size_t n = 0; n < vStates.size(); n++) {
        alignas(64) uint32_t xFast[32], xPortable[32];
        // ROMix changes its state in place, so both forms need their own copy of the same input.
        std::memcpy(xFast, vStates[n].data(), sizeof(xFast));
        std::memcpy(xPortable, vStates[n].data(), sizeof(xPortable));
        ScryptRomix(xFast, reinterpret_cast<uint32_t*>(areaFast.base));
        ScryptRomixPortable(xPortable, reinterpret_cast<uint32_t*>(areaPortable.base));
        // Equal end states alone could hide a difference in a block that was never picked again.
        // That is why the scratchpads are compared too, 1024 blocks of 128 bytes, or 131072 bytes.
        ASSERT_EQ(0, std::memcmp(xFast, xPortable, sizeof(xFast))) << "state " << n;
        // The scratchpads hold the same 1024 blocks as well.
        ASSERT_EQ(0, std::memcmp(areaFast.base, areaPortable.base, 131072)) << "state " << n;
    }
}

TEST(ScryptHashWithScratchpad, EveryScratchpadOffsetGivesTheSameHash)
{
    std::mt19937 rng(3);
    std::vector<unsigned char> header = RandomBytes(rng, 80);
    unsigned char expected[32];
    // The header stays the same, so one reference value serves all the offsets.
    ReferenceScrypt(header.data(), expected);

    AlignedArea area;
    // The function has to find an aligned start by itself. These 64 offsets cover all positions
    // relative to a multiple of 64, and the spare room in the area keeps even offset 63 inside the
    // storage.
    for (int offset = 0; offset < 64; offset++) {
        unsigned char out[32];
        ScryptHashWithScratchpad(header.data(), out, area.base + offset);
        ASSERT_EQ(HexOf(expected, 32), HexOf(out, 32)) << "offset " << offset;
    }
}

TEST(ScryptHashWithScratchpad, StaysInsideTheArea)
{
    std::mt19937 rng(4);
    std::vector<unsigned char> header = RandomBytes(rng, 80);

    // An aligned start is used unchanged: exactly its first 131072 bytes are work space. Any other
    // start uses 131072 bytes from the next multiple of 64, inside the stated area size.
    for (int offset : {0, 1, 17, 63}) {
        // A new area for each offset, so that the guard pattern is whole again before the hash
        // runs.
        AlignedArea area;
        std::memset(area.storage.data(), 0x5A, area.storage.size());
        unsigned char* p = area.base + offset;
        unsigned char out[32];
        ScryptHashWithScratchpad(header.data(), out, p);

        // Offset 0 is already aligned and stays; 1, 17 and 63 all round up to base + 64.
        const unsigned char* used = area.base + (offset == 0 ? 0 : 64);
        // This range also holds the bytes between p and the aligned start, which the hash must
        // skip without writing.
        for (const unsigned char* q = area.storage.data(); q < used; q++)
            ASSERT_EQ(0x5A, *q) << "offset " << offset << ": written before the work space";
        for (const unsigned char* q = used + 131072; q < area.storage.data() + area.storage.size(); q++)
            ASSERT_EQ(0x5A, *q) << "offset " << offset << ": written after the work space";
        // Offset 1 is the tightest case: 63 bytes are skipped, so SCRYPT_SCRATCHPAD_SIZE has to be
        // at least 131072 + 63.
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
        // The area still holds the blocks of the previous header and is not cleared in between.
        // Offset 8 keeps the rounding of the start in play as well.
        ScryptHashWithScratchpad(header.data(), out, area.base + 8);
        ASSERT_EQ(HexOf(expected, 32), HexOf(out, 32));
    }
}

TEST(AlignUp16, RoundsUpToMultipleOf16)
{
    alignas(16) unsigned char buf[64];
    EXPECT_EQ(buf, AlignUp16(buf));
    // Offsets 1 to 16 share one result: 1 moves up by 15 bytes, while 16 is already aligned and
    // must not move on to 32.
    for (int i = 1; i <= 16; i++)
        EXPECT_EQ(buf + 16, AlignUp16(buf + i)) << i;
    EXPECT_EQ(buf + 32, AlignUp16(buf + 17));
}
