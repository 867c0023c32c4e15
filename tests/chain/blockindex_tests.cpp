#include "chain/block.h"
#include "chain/blockindex.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "chain/genesis.h"
#include "common/chainread.h"
#include "script/transaction.h"
#include "serialize/streams.h"
#include "util/time.h"
#include "util/version.h"

#include "chain/syntheticchain.h"

#include <vector>

#include <gtest/gtest.h>

TEST(CBlockIndexEntry, GetBlockWork)
{
    const struct
    {
        uint32_t nBits;
        CBigNum bnWork;
    } cases[] = {
        {0x1e0ffff0, 1048592},           // the genesis target
        {0x1e0fffff, 1048577},           // the compact limit
        {0x01010000, CBigNum(1) << 255}, // target 1
        {0x00000000, 0},                 // zero target
        {0x01003456, 0},                 // decodes to zero
        {0x04923456, 0},                 // negative
    };
    for (const auto& c : cases) {
        CBlockIndexEntry entry;
        entry.nBits = c.nBits;
        EXPECT_EQ(c.bnWork, entry.GetBlockWork()) << std::hex << c.nBits;
    }
}

TEST(CBlockIndexEntry, FromBlockTakesTheHeaderFields)
{
    CBlock block = BuildGenesisBlock();
    CBlockIndexEntry entry(3, 1234, block);
    EXPECT_EQ(3u, entry.nFile);
    EXPECT_EQ(1234u, entry.nBlockPos);
    EXPECT_EQ(block.nVersion, entry.nVersion);
    EXPECT_EQ(block.hashMerkleRoot, entry.hashMerkleRoot);
    EXPECT_EQ(block.nTime, entry.nTime);
    EXPECT_EQ(block.nBits, entry.nBits);
    EXPECT_EQ(block.nNonce, entry.nNonce);
    EXPECT_EQ(nullptr, entry.pprev);
    EXPECT_EQ(nullptr, entry.pnext);
    EXPECT_EQ(0, entry.nHeight);
    EXPECT_EQ(CBigNum(0), entry.bnChainWork);
}

TEST(MedianPastBlockTime, ElevenTimesAtMost)
{
    const struct
    {
        std::vector<uint32_t> vTimes; // from the oldest entry to the one asked about
        int64_t nExpected;
    } cases[] = {
        {{500}, 500},
        {{700, 600}, 700},      // upper middle of two
        {{10, 40, 30, 20}, 30}, // index 2 of 10 20 30 40
        {{5, 1, 4, 2, 3}, 3},
        // Twelve entries: the oldest (1000) is not counted; of the other eleven the sixth smallest.
        {{1000, 1, 2, 3, 4, 5, 60, 70, 80, 90, 100, 110}, 60},
        {{1, 1000, 900, 800, 700, 600, 500, 400, 300, 200, 100, 50}, 500},
    };
    for (const auto& c : cases) {
        CSyntheticChain chain;
        for (uint32_t nTime : c.vTimes)
            chain.Append(nTime, 0x1e0fffff);
        EXPECT_EQ(c.nExpected, MedianPastBlockTime(chain.Tip())) << c.vTimes.size() << " entries";
    }
}

// Without an entry there is no time to take: the program stops, in release builds too.
TEST(MedianPastBlockTimeDeathTest, NoEntryStops)
{
    EXPECT_DEATH(MedianPastBlockTime(nullptr), "pindex");
}

TEST(MedianPastBlockTime, TimesAboveTwoTo31StayPositive)
{
    CSyntheticChain chain;
    chain.Append(0xF0000000u, 0x1e0fffff);
    EXPECT_EQ(int64_t(0xF0000000u), MedianPastBlockTime(chain.Tip()));
}

TEST(ChainLocatorFromEntry, DenseNearTheTipThenDoublingGaps)
{
    const struct
    {
        int32_t nTipHeight;
        std::vector<int32_t> vHeights;
    } cases[] = {
        {0, {0}},
        {11, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {29, {29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 16, 12, 4}},
        {12, {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}}, // the walk steps over the first entry
        {13, {13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 0}},
    };
    for (const auto& c : cases) {
        CSyntheticChain chain;
        chain.AppendSpaced(c.nTipHeight + 1, 60, 0x1e0fffff);
        std::vector<uint256> vExpected;
        for (int32_t nHeight : c.vHeights)
            vExpected.push_back(chain.AtHeight(nHeight)->GetBlockHash());
        // Always closed by the network's genesis hash, even after the chain's own first entry.
        vExpected.push_back(hashGenesisBlock);
        EXPECT_EQ(vExpected, ChainLocatorFromEntry(chain.Tip()).vHave) << c.nTipHeight;
    }
}

TEST(CChainLocator, SerializedWithVersionExceptForHashing)
{
    CChainLocator locator({uint256(1), uint256(2)});
    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ss << locator;
    ASSERT_EQ(4u + 1 + 64, ss.size());
    EXPECT_EQ(std::string("\xd4\x11\x01\x00\x02", 5), ss.str().substr(0, 5));
    CChainLocator read;
    ss >> read;
    EXPECT_EQ(locator.vHave, read.vHave);

    CDataStream ssHash(SERIAL_HASH, PROTOCOL_VERSION_NUMBER);
    ssHash << locator;
    EXPECT_EQ(1u + 64, ssHash.size());
}

TEST(EntryToIndexRecord, LinksBecomeHashes)
{
    CSyntheticChain chain(100);
    chain.AppendSpaced(3, 60, 0x1c0ffff0);
    CBlockIndexEntry* pindex = chain.AtHeight(101);
    pindex->nFile = 7;
    pindex->nBlockPos = 8192;
    pindex->nVersion = 2;
    pindex->hashMerkleRoot = uint256(0xabcdef);
    pindex->nNonce = 99;

    CBlockIndexRecord record = EntryToIndexRecord(pindex);
    EXPECT_EQ(chain.AtHeight(100)->GetBlockHash(), record.hashPrevBlock);
    EXPECT_EQ(chain.AtHeight(102)->GetBlockHash(), record.hashNext);
    EXPECT_EQ(7u, record.nFile);
    EXPECT_EQ(8192u, record.nBlockPos);
    EXPECT_EQ(101, record.nHeight);
    EXPECT_EQ(2, record.nVersion);
    EXPECT_EQ(uint256(0xabcdef), record.hashMerkleRoot);
    EXPECT_EQ(pindex->nTime, record.nTime);
    EXPECT_EQ(0x1c0ffff0u, record.nBits);
    EXPECT_EQ(99u, record.nNonce);

    // The first entry has no parent and the tip no child: both hashes zero.
    EXPECT_TRUE(EntryToIndexRecord(chain.AtHeight(100)).hashPrevBlock.IsNull());
    EXPECT_TRUE(EntryToIndexRecord(chain.AtHeight(102)).hashNext.IsNull());
}

TEST(CBlockIndexRecord, DiskFormAndBlockHash)
{
    CBlock genesis = BuildGenesisBlock();
    CBlockIndexEntry entry(1, 8, genesis);
    uint256 hash = genesis.GetHash();
    entry.hashBlock = hash;
    CBlockIndexRecord record = EntryToIndexRecord(&entry);
    EXPECT_EQ(hashGenesisBlock, record.GetBlockHash());

    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ss << record;
    ASSERT_EQ(128u, ss.size());
    const std::string str = ss.str();
    EXPECT_EQ(std::string("\xd4\x11\x01\x00", 4), str.substr(0, 4)); // 70100
    EXPECT_EQ(std::string(32, '\0'), str.substr(4, 32));             // no next block
    EXPECT_EQ(std::string("\x01\x00\x00\x00\x08\x00\x00\x00\x00\x00\x00\x00", 12), str.substr(36, 12));
    CBlockIndexRecord read;
    ss >> read;
    EXPECT_EQ(hashGenesisBlock, read.GetBlockHash());
    EXPECT_EQ(1u, read.nFile);
    EXPECT_EQ(8u, read.nBlockPos);
}

namespace {

// Saves and restores what IsFinalTx reads.
class IsFinalTxTest : public testing::Test
{
protected:
    void SetUp() override { nSavedHeight = UNDER_CS_MAIN(ChainState().nBestHeight); }
    void TearDown() override
    {
        {
            LOCK(ChainState().cs_main);
            ChainState().nBestHeight = nSavedHeight;
        }
        SetTimeOverride(0);
    }
    int32_t nSavedHeight = 0;
};

CTransaction LockedTx(uint32_t nLockTime)
{
    CTransaction tx;
    tx.vin.resize(1);
    tx.vin[0].nSequence = 0; // not final, so the lock time decides
    tx.nLockTime = nLockTime;
    return tx;
}

} // namespace

TEST_F(IsFinalTxTest, HeightZeroMeansTheBestHeight)
{
    LOCK(ChainState().cs_main);
    CTransaction tx = LockedTx(100);
    ChainState().nBestHeight = 100;
    EXPECT_FALSE(IsFinalTx(tx));
    ChainState().nBestHeight = 101;
    EXPECT_TRUE(IsFinalTx(tx));
    // An explicit height wins over the best height.
    EXPECT_FALSE(IsFinalTx(tx, 100));
    EXPECT_TRUE(IsFinalTx(tx, 5000));
}

TEST_F(IsFinalTxTest, TimeZeroMeansTheNetworkTime)
{
    LOCK(ChainState().cs_main);
    CTransaction tx = LockedTx(600000000);
    SetTimeOverride(600000000 - GetNetworkTimeOffset());
    EXPECT_FALSE(IsFinalTx(tx));
    SetTimeOverride(600000001 - GetNetworkTimeOffset());
    EXPECT_TRUE(IsFinalTx(tx));
    EXPECT_FALSE(IsFinalTx(tx, 0, 600000000));
}

// The index's table across its growth: every entry is found under
// its hash and stays where it was made, the slots grow by doubling, a new entry is blank but for its hash, a second insertion
// of a hash finds the first entry, and hashes that share their low bits (one slot) or all but the
// tag bits are told apart. Iteration gives the entries in the order they were made.
TEST(CBlockIndexMap, FindsEveryEntryAndKeepsItInPlace)
{
    const int N = 70000;
    // Hashes alike in their eight low bytes but for the counter; every 16th shares the low bytes
    // of another and differs only in its high bytes.
    auto Hash = [](int i) {
        uint256 hash(static_cast<uint64_t>(i % 16 == 15 ? i - 1 : i) * 0x9e3779b97f4a7c15ULL);
        hash.begin()[31] = static_cast<unsigned char>(i % 16 == 15 ? 1 : 0);
        return hash;
    };
    {
        CBlockIndexMap map;
        EXPECT_EQ(nullptr, map.Find(Hash(0)));
        std::vector<CBlockIndexEntry*> vEntries;
        for (int i = 0; i < N; i++) {
            auto [pindex, fInserted] = map.FindOrInsert(Hash(i));
            ASSERT_TRUE(fInserted) << i;
            ASSERT_EQ(Hash(i), pindex->GetBlockHash());
            ASSERT_EQ(0, pindex->nHeight);
            ASSERT_EQ(nullptr, pindex->pprev);
            EXPECT_EQ(CBigNum(0), pindex->bnChainWork);
            pindex->nHeight = i;
            pindex->pprev = vEntries.empty() ? nullptr : vEntries.back();
            // Now and then a work held outside the entry, which the table's end frees.
            if (i % 1000 == 999) pindex->bnChainWork = CBigNum(1) << 200;
            vEntries.push_back(pindex);
            // The slots are never more than twice the fewest (a power of two) that hold the entries
            // without being more than three quarters full.
            size_t nFewest = 16;
            while (4 * (size_t(i) + 1) > 3 * nFewest)
                nFewest *= 2;
            ASSERT_LE(map.SlotCount(), 2 * nFewest) << i;
        }
        ASSERT_EQ(size_t(N), map.size());
        for (int i = 0; i < N; i++) {
            ASSERT_EQ(vEntries[i], map.Find(Hash(i))) << i;
            EXPECT_EQ(i, vEntries[i]->nHeight);
            EXPECT_EQ(i == 0 ? nullptr : vEntries[i - 1], vEntries[i]->pprev);
        }
        auto [pagain, fInserted] = map.FindOrInsert(Hash(7));
        EXPECT_FALSE(fInserted);
        EXPECT_EQ(vEntries[7], pagain);
        EXPECT_EQ(size_t(N), map.size());
        EXPECT_FALSE(map.Contains(Hash(N)));
        size_t n = 0;
        for (CBlockIndexEntry* pindex : map)
            ASSERT_EQ(vEntries[n++], pindex);
        EXPECT_EQ(size_t(N), n);
        map.Clear();
        EXPECT_TRUE(map.empty());
        EXPECT_EQ(nullptr, map.Find(Hash(7)));
        EXPECT_TRUE(map.FindOrInsert(Hash(7)).second);
        EXPECT_EQ(size_t(1), map.size());
    }
}
