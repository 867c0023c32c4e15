/*
 * Checks the checkpoint table and the functions that read it: one judges a hash at a height, one
 * gives the last checkpoint's height, one finds the highest checkpoint present in a block index.
 * All three answers depend on the global fTestNetwork. While it is set, every tested hash passes,
 * the last height is 0 and no entry is found, even in an index full of checkpoints. Tests that set
 * the flag put it back to false before they end.
 */
#include "chain/blockindex.h"
#include "chain/chainparams.h"
#include "chain/checkpoints.h"
#include "util/network.h"

#include "chain/syntheticchain.h"

#include <map>

#include <gtest/gtest.h>

namespace {

uint256 HashFromText(const char* psz)
{
    uint256 hash;
    hash.SetFromHex(psz);
    return hash;
}

const uint256 HASH_1008 = HashFromText("684878ea46ceadb53f36d588cd4caab514dd653082b4cc67e00974b5d95e9e73");

// The destructor writes false instead of the earlier value, so a nested scope would end the outer
// one early.
class TestNetworkScope
{
public:
    TestNetworkScope() { fTestNetwork = true; }
    ~TestNetworkScope() { fTestNetwork = false; }
};

// An index holding entries under the given hashes, each entry with the given height.
class CIndex
{
public:
    CBlockIndexEntry* Add(const uint256& hash, int32_t nHeight)
    {
        CBlockIndexEntry* pindex = map.FindOrInsert(hash).first;
        pindex->nHeight = nHeight;
        return pindex;
    }
    CBlockIndexMap map;
};

class CheckpointsTest : public MainNetworkTest
{
};

} // namespace

TEST_F(CheckpointsTest, TableAsBuilt)
{
    ASSERT_EQ(11u, mapCheckpointHash.size());
    EXPECT_EQ(hashGenesisBlock, mapCheckpointHash.at(0));
    EXPECT_EQ(HASH_1008, mapCheckpointHash.at(1008));
    EXPECT_EQ("7186cb37333fc80c1493a50f4d60c4846460525af93031a06ec674ac7eeb272e",
              mapCheckpointHash.at(1670000).ToHex());
}

TEST_F(CheckpointsTest, CheckAgainstCheckpoint)
{
    const uint256 other = HashFromText("1234");
    // A height without a checkpoint, such as 1009, accepts an unrelated hash, while a real
    // checkpoint hash is refused at another's height: HASH_1008 fails at 1670000.
    const struct
    {
        bool fTestnet;
        int32_t nHeight;
        uint256 hash;
        bool fExpected;
    } cases[] = {
        {false, 1008, HASH_1008, true},
        {false, 1008, other, false},
        {false, 1009, other, true},
        {false, 0, hashGenesisBlock, true},
        {false, 0, other, false},
        {false, 1670000, mapCheckpointHash.at(1670000), true},
        {false, 1670000, HASH_1008, false},
        {true, 1008, other, true},
        {true, 0, other, true},
    };
    for (const auto& c : cases) {
        fTestNetwork = c.fTestnet;
        EXPECT_EQ(c.fExpected, CheckAgainstCheckpoint(c.nHeight, c.hash))
            << c.nHeight << (c.fTestnet ? " test network" : " main network");
    }
    // EXPECT_EQ does not leave the function on a mismatch, so this reset is still reached; an
    // ASSERT in the loop could skip it.
    fTestNetwork = false;
}

TEST_F(CheckpointsTest, LastCheckpointHeight)
{
    EXPECT_EQ(1670000, LastCheckpointHeight());
    TestNetworkScope testnet;
    EXPECT_EQ(0, LastCheckpointHeight());
}

TEST_F(CheckpointsTest, FindLastKnownCheckpoint)
{
    CIndex index;
    EXPECT_EQ(nullptr, FindLastKnownCheckpoint(index.map));

    CBlockIndexEntry* pindexGenesisEntry = index.Add(hashGenesisBlock, 0);
    EXPECT_EQ(pindexGenesisEntry, FindLastKnownCheckpoint(index.map));

    // Blocks of heights up to 200000 with other blocks beside them: the highest checkpoint in the
    // index wins, whatever else the index holds.
    for (int32_t nHeight = 1; nHeight <= 200000; nHeight += 997)
        index.Add(uint256(0x77000000u + uint32_t(nHeight)), nHeight);
    // The filler blocks reach height 199401, above 156059, so choosing simply the highest entry
    // would fail here. Checkpoints above 200000 stay out of the index and must be passed over.
    CBlockIndexEntry* pindex156059 = nullptr;
    for (const auto& [nHeight, hash] : mapCheckpointHash) {
        if (nHeight > 0 && nHeight <= 200000) {
            CBlockIndexEntry* pindex = index.Add(hash, nHeight);
            if (nHeight == 156059) pindex156059 = pindex;
        }
    }
    EXPECT_EQ(pindex156059, FindLastKnownCheckpoint(index.map));

    // The index still holds the genesis block and the checkpoints added above, so the null result
    // comes from the flag alone.
    TestNetworkScope testnet;
    EXPECT_EQ(nullptr, FindLastKnownCheckpoint(index.map));
}
