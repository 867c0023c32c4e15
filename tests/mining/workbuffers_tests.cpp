// The work buffers of outside miners: padding, the fixed parts of "data" and "hash1", the header
// read back from "data", and the midstate against SHA-256's own compression of the header.

#include "mining/workbuffers.h"

#include "chain/block.h"
#include "common/testbytes.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/sha.h>

namespace {

CBlock SampleHeader(uint32_t nNonce)
{
    CBlock block;
    block.nVersion = 1;
    block.hashPrevBlock.SetFromHex("ed5af2b2ed78e98d04d186d93016066f79c8a0f0d507081c2ebc6166ff6bc4b1");
    block.hashMerkleRoot.SetFromHex("5bd4aaaf89559abe2ec50f2a0c39372fc857e755e8e2ab47cf0803310fc928ad");
    block.nTime = 0x52c01d5e;
    block.nBits = 0x1e0ffff0;
    block.nNonce = nNonce;
    return block;
}

std::string Hex(const unsigned char* p, size_t n)
{
    return HexOf(p, p + n);
}

} // namespace

TEST(WorkBuffersTest, PaddingLengths)
{
    struct Case
    {
        size_t nLength;
        unsigned int nBlocks;
    };
    for (const Case& c : {Case{80, 2}, Case{32, 1}, Case{55, 1}, Case{56, 2}, Case{0, 1}}) {
        SCOPED_TRACE(c.nLength);
        std::vector<unsigned char> buffer(128, 0xaa);
        ASSERT_EQ(PadSha256Blocks(buffer.data(), c.nLength), c.nBlocks);
        const size_t nEnd = 64 * c.nBlocks;
        EXPECT_EQ(buffer[c.nLength], 0x80);
        for (size_t i = c.nLength + 1; i < nEnd - 4; i++)
            EXPECT_EQ(buffer[i], 0) << i;
        const uint32_t nBits = static_cast<uint32_t>(c.nLength * 8);
        EXPECT_EQ(buffer[nEnd - 4], (nBits >> 24) & 0xff);
        EXPECT_EQ(buffer[nEnd - 2], (nBits >> 8) & 0xff);
        EXPECT_EQ(buffer[nEnd - 1], nBits & 0xff);
        // Nothing past the padded blocks is touched.
        for (size_t i = nEnd; i < buffer.size(); i++)
            EXPECT_EQ(buffer[i], 0xaa) << i;
    }
}

TEST(WorkBuffersTest, DataHash1AndMidstate)
{
    const CBlock block = SampleHeader(0x00000102);
    unsigned char midstate[WORK_MIDSTATE_SIZE], data[WORK_DATA_SIZE], hash1[WORK_HASH1_SIZE];
    BuildHashBuffers(block, midstate, data, hash1);

    EXPECT_EQ(Hex(data, 4), "00000001");
    EXPECT_EQ(Hex(data + 68, 4), "52c01d5e");
    EXPECT_EQ(Hex(data + 76, 4), "00000102");
    EXPECT_EQ(Hex(data + 80, 48), "00000080" + std::string(80, '0') + "80020000");
    EXPECT_EQ(Hex(hash1, 64), std::string(64, '0') + "00000080" + std::string(48, '0') + "00010000");

    // Swapping the words of data back gives the header exactly.
    unsigned char header[80];
    block.GetHeaderBytes(header);
    std::vector<unsigned char> vchBack(data, data + 80);
    ByteSwapWords(vchBack.data(), 20);
    EXPECT_EQ(Hex(vchBack.data(), 80), Hex(header, 80));

    // The midstate is SHA-256's chaining state after the first 64 header bytes, words little-endian.
    SHA256_CTX ctx;
    SHA256_Init(&ctx);
    SHA256_Transform(&ctx, header);
    std::vector<unsigned char> vchExpected(32);
    for (int k = 0; k < 8; k++)
        std::memcpy(&vchExpected[4 * k], &ctx.h[k], 4);
    EXPECT_EQ(Hex(midstate, 32), Hex(vchExpected.data(), 32));
}

// The compression from a given state: two blocks from the initial state give SHA-256's own result.
TEST(WorkBuffersTest, TransformChainsFromAGivenState)
{
    unsigned char message[128];
    for (int i = 0; i < 128; i++)
        message[i] = static_cast<unsigned char>(i * 7);
    uint32_t state1[8], state2[8];
    std::vector<unsigned char> swapped(message, message + 128);
    ByteSwapWords(swapped.data(), 32);
    Sha256TransformBlock(state1, swapped.data(), SHA256_INITIAL_STATE);
    Sha256TransformBlock(state2, swapped.data() + 64, state1);

    SHA256_CTX ctx;
    SHA256_Init(&ctx);
    SHA256_Transform(&ctx, message);
    SHA256_Transform(&ctx, message + 64);
    for (int k = 0; k < 8; k++)
        EXPECT_EQ(state2[k], ctx.h[k]) << k;
}
