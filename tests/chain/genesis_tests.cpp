/*
 * Builds the genesis block and pins what consensus depends on: its hashes, header fields, single
 * coinbase transaction, proof of work and serialized form. Each test calls BuildGenesisBlock for
 * its own copy, so changing the nonce in one cannot affect another. Expected values are literals,
 * so a change in hashing, serialization or the builder shows up as a mismatch.
 */
#include "chain/genesis.h"

#include "chain/block.h"
#include "chain/chainparams.h"
#include "chain/pow.h"
#include "serialize/streams.h"
#include "util/strencodings.h"
#include "util/version.h"

#include <gtest/gtest.h>

#include <string>

namespace {

uint256 Hash(const char* psz)
{
    uint256 hash;
    hash.SetFromHex(psz);
    return hash;
}

TEST(GenesisTest, MerkleRootHashAndProofOfWorkHash)
{
    CBlock block = BuildGenesisBlock();
    EXPECT_EQ(block.hashMerkleRoot.ToHex(),
              "df18dcac84416c0640118bd3943dba3aceb627331cb8aaf7b8c477a4ab4807ec");
    EXPECT_EQ(block.GetHash().ToHex(), "ed5af2b2ed78e98d04d186d93016066f79c8a0f0d507081c2ebc6166ff6bc4b1");
    EXPECT_EQ(block.GetPoWHash().ToHex(), "0000062f2c49df348c5c6d41490d29967685b257c571abc5dfa5c2d1387edabc");
    // Ties the pinned root to two other sources, the published getter and the hash of the only
    // transaction.
    EXPECT_EQ(block.hashMerkleRoot, GetGenesisMerkleRoot());
    EXPECT_EQ(block.hashMerkleRoot, block.vtx[0].GetHash());
}

TEST(GenesisTest, HeaderFields)
{
    CBlock block = BuildGenesisBlock();
    EXPECT_EQ(block.nVersion, 1);
    EXPECT_TRUE(block.hashPrevBlock.IsNull());
    EXPECT_EQ(block.nTime, 1388322142u);
    EXPECT_EQ(block.nBits, 0x1e0ffff0u);
    EXPECT_EQ(block.nNonce, 736546u);
    // Asserted, not just expected, because later lines index element 0.
    ASSERT_EQ(block.vtx.size(), 1u);
    // The merkle tree of one transaction is that transaction's hash.
    ASSERT_EQ(block.vMerkleTree.size(), 1u);
    EXPECT_EQ(block.vMerkleTree[0], block.hashMerkleRoot);
}

TEST(GenesisTest, Transaction)
{
    const CBlock block = BuildGenesisBlock();
    // A reference into block, which must therefore stay a named local that outlives it.
    const CTransaction& tx = block.vtx[0];
    EXPECT_EQ(tx.nVersion, 1);
    EXPECT_EQ(tx.nLockTime, 0u);
    ASSERT_TRUE(tx.IsCoinbase());
    EXPECT_EQ(tx.vin[0].nSequence, 0xffffffffu);
    // Pushes of 4 bytes FF FF 00 1D, of 1 byte 04, and of the 12 bytes of the text.
    EXPECT_EQ(BytesToHex(tx.vin[0].scriptSig),
              "04ffff001d0104" + std::string("0c") + "546f6c656d6172204b6f6c74");
    // Three length bytes plus the pushed data: 3 + 4 + 1 + 12 = 20.
    EXPECT_EQ(tx.vin[0].scriptSig.size(), 20u);
    ASSERT_EQ(tx.vout.size(), 1u);
    EXPECT_EQ(tx.vout[0].nValue, 8800000000LL);
    EXPECT_EQ(
        BytesToHex(tx.vout[0].scriptPubKey),
        "41040184710fa689ad5023690c80f3a49c8f13f8d45b8c857fbcbc8bc4a8e4d3eb4b10f4d4604fa08dce601aaf0f47021"
        "6fe1b51850b4acf21b179c45070ac7b03a9ac");
    EXPECT_TRUE(tx.CheckTransaction());
}

TEST(GenesisTest, MeetsItsOwnTargetAndPassesCheckBlock)
{
    CBlock block = BuildGenesisBlock();
    // The target of 0x1e0ffff0 begins 00000ffff0, and the scrypt hash 0000062f... lies below it.
    // GetHash, beginning ed5a, would fail here, so the two hashes are not interchangeable.
    EXPECT_TRUE(CheckProofOfWork(block.GetPoWHash(), block.nBits));
    EXPECT_TRUE(block.CheckBlock());
    EXPECT_EQ(block.nPenalty, 0);
}

TEST(GenesisTest, FormerNonceMissesTheTarget)
{
    // The nonce first chosen for this block gives a scrypt hash far above the target, so the block
    // could not be read back from a block file. The header is otherwise the same.
    CBlock block = BuildGenesisBlock();
    block.nNonce = 1096865;
    EXPECT_EQ(block.GetHash().ToHex(), "d4372689e94825e11c2116de5143dcf85e3379b53445703e5ab172ba10c94d37");
    EXPECT_FALSE(CheckProofOfWork(block.GetPoWHash(), block.nBits));
}

TEST(GenesisTest, NetworkGenesisHashIsThisBlock)
{
    EXPECT_EQ(hashGenesisBlock, BuildGenesisBlock().GetHash());
    // The literal catches the constant and the builder changing together, which the comparison
    // above would pass.
    EXPECT_EQ(hashGenesisBlock, Hash("ed5af2b2ed78e98d04d186d93016066f79c8a0f0d507081c2ebc6166ff6bc4b1"));
}

TEST(GenesisTest, RoundTripsThroughDiskForm)
{
    CBlock block = BuildGenesisBlock();
    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ss << block;
    // An 80-byte header, one byte for the transaction count and the transaction itself;
    // vMerkleTree and nPenalty leave no bytes in the stream.
    EXPECT_EQ(ss.size(), 80u + 1u + SerializedSize(block.vtx[0], SERIAL_DISK, CLIENT_VERSION_NUMBER));
    CBlock copy;
    ss >> copy;
    EXPECT_EQ(copy.GetHash(), block.GetHash());
    ASSERT_EQ(copy.vtx.size(), 1u);
    EXPECT_EQ(copy.vtx[0], block.vtx[0]);
    // Recomputes the root from the transactions read back, so it checks them against the header
    // that was read.
    EXPECT_EQ(copy.BuildMerkleTree(), copy.hashMerkleRoot);
}

} // namespace
