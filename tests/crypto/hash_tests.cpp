/*
 * Checks the double SHA-256 and Hash160 functions against fixed digests, and then against each
 * other. The iterator, pointer, string, vector and stream forms must agree on the same bytes.
 * Hashing a serialized object must equal serializing it into a stream first and hashing that, with
 * the stream type deciding which bytes are written.
 */
#include "crypto/hash.h"
#include "serialize/streams.h"

#include "common/testbytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// A record whose form depends on the stream type, like every versioned record.
struct CTypedRecord
{
    // Follows the version on a disk stream and stands alone on a hash stream, so the two forms
    // hash differently.
    uint32_t n = 0x01020304;
    // clang-format off
    IMPLEMENT_SERIALIZE(
        int nRecordVersion = nSerVersion;
        if (!(nSerType & SERIAL_HASH))
            READWRITE(nRecordVersion);
        READWRITE(n);
    )
    // clang-format on
};

const std::string strAbc = "abc";
} // namespace

TEST(Hash, DoubleSha256Vectors)
{
    struct Case
    {
        std::string input;
        const char* digest; // the final SHA-256 digest, as it comes
    };
    // The empty input is a valid case with a digest of its own.
    const Case cases[] = {
        {"", "5df6e0e2761359d30a8275058e299fcc0381534545f55cf43e41983f5d4c9456"},
        {"abc", "4f8b42c22dd3729b519ba6f68d2da7cc5b2d606d05daed5ad5128cc03e6c6358"},
    };
    for (const Case& c : cases) {
        uint256 h = DoubleSha256(c.input.begin(), c.input.end());
        EXPECT_EQ(HexOf(h.begin(), h.end()), c.digest) << c.input;
        EXPECT_EQ(DoubleSha256(c.input), h);
        std::vector<unsigned char> v(c.input.begin(), c.input.end());
        EXPECT_EQ(DoubleSha256(v), h);
        // For the empty input v.data() may be null, so the pointer form must accept an empty range
        // of that kind too.
        EXPECT_EQ(DoubleSha256(v.data(), v.data() + v.size()), h);
    }
}

TEST(Hash, TheDigestsFirstByteIsTheLeastSignificant)
{
    uint256 h = DoubleSha256(strAbc);
    // The digest above starts with 4f and ends with 58. Byte 0 is the lowest of the number, so the
    // last digest byte weighs most when hashes are compared as numbers.
    EXPECT_EQ(h.begin()[0], 0x4f);
    EXPECT_EQ(h.begin()[31], 0x58);
    // The hex text reads the digest backwards.
    EXPECT_EQ(h.ToHex(), "58636c3ec08c12d55aedda056d602d5bcca72d8df6a69b519b72d32dc2428b4f");
}

TEST(Hash, DoubleSha256ConcatEqualsTheHashOfTheJoinedBytes)
{
    const std::string a = "hello ", b = "world", empty;
    const std::string ab = a + b;
    // The two ranges are hashed as one run of bytes, with no separator or length between them. An
    // empty range on either side therefore adds nothing.
    EXPECT_EQ(DoubleSha256Concat(a.begin(), a.end(), b.begin(), b.end()), DoubleSha256(ab));
    EXPECT_EQ(DoubleSha256Concat(a.begin(), a.end(), empty.begin(), empty.end()), DoubleSha256(a));
    EXPECT_EQ(DoubleSha256Concat(empty.begin(), empty.end(), b.begin(), b.end()), DoubleSha256(b));
    EXPECT_EQ(DoubleSha256Concat(empty.begin(), empty.end(), empty.begin(), empty.end()),
              DoubleSha256(empty));

    // Merkle nodes join two hashes.
    uint256 h1 = DoubleSha256(a), h2 = DoubleSha256(b);
    // The left hash goes first; swapping the two would give a different node.
    std::vector<unsigned char> joined(h1.begin(), h1.end());
    joined.insert(joined.end(), h2.begin(), h2.end());
    EXPECT_EQ(DoubleSha256Concat(h1.begin(), h1.end(), h2.begin(), h2.end()), DoubleSha256(joined));
}

TEST(Hash, Hash160Vectors)
{
    struct Case
    {
        std::string inputHex;
        const char* digest;
    };
    // The two keys are the same point with the same x. The hash is taken over the bytes as given,
    // so the 33-byte and the 65-byte form have different digests.
    const Case cases[] = {
        {"", "b472a266d0bd89c13706a4132ccfb16f7c3b9fcb"},
        // The generator point of secp256k1, compressed and uncompressed.
        {"0279be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798",
         "751e76e8199196d454941c45d1b3a323f1433bd6"},
        {"0479be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798"
         "483ada7726a3c4655da4fbfc0e1108a8fd17b448a68554199c47d08ffb10d4b8",
         "91b24bf9f5288532960ac687abb035127b1d28a5"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> v = HexBytes(c.inputHex);
        uint160 h = Hash160(v);
        EXPECT_EQ(HexOf(h.begin(), h.end()), c.digest) << c.inputHex;
        EXPECT_EQ(Hash160(v.begin(), v.end()), h);
    }
}

TEST(Hash, HashStreamHashesTheSerializedBytes)
{
    CTypedRecord r;
    CDataStream ss(SERIAL_HASH, PROTOCOL_VERSION_NUMBER);
    ss << r;
    EXPECT_EQ(ss.size(), 4u) << "the version is not written when hashing";
    // Without a type and version, HashOfSerialized must behave as with SERIAL_HASH and the
    // protocol version, which the next line passes explicitly.
    EXPECT_EQ(HashOfSerialized(r), DoubleSha256(ss));
    EXPECT_EQ(HashOfSerialized(r, SERIAL_HASH, PROTOCOL_VERSION_NUMBER), DoubleSha256(ss));

    CDataStream ssDisk(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ssDisk << r;
    EXPECT_EQ(HashOfSerialized(r, SERIAL_DISK, CLIENT_VERSION_NUMBER), DoubleSha256(ssDisk));
    EXPECT_NE(HashOfSerialized(r, SERIAL_DISK, CLIENT_VERSION_NUMBER), HashOfSerialized(r));

    // Bytes fed piece by piece give the one-shot hash.
    CHashStream hs(SERIAL_HASH, PROTOCOL_VERSION_NUMBER);
    // The casts make each character a single byte on the stream; write() adds raw bytes without a
    // length, so the stream sees exactly "abc".
    hs << static_cast<uint8_t>('a') << static_cast<uint8_t>('b');
    hs.write("c", 1);
    EXPECT_EQ(hs.GetHash(), DoubleSha256(strAbc));
    EXPECT_EQ(hs.GetType(), SERIAL_HASH);
    EXPECT_EQ(hs.GetVersion(), PROTOCOL_VERSION_NUMBER);
}

TEST(Hash, HashOfTheUnreadBytesOfAStream)
{
    CDataStream ss(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    ss << static_cast<uint8_t>(0xff);
    ss.write("abc", 3);
    uint8_t skip;
    // Moves the read position past the 0xff. Both forms below must start from there; hashing the
    // whole buffer would include that byte and fail.
    ss >> skip;
    EXPECT_EQ(DoubleSha256(ss.begin(), ss.end()), DoubleSha256(strAbc));
    EXPECT_EQ(DoubleSha256(ss), DoubleSha256(strAbc));
}
