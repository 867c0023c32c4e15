#include "common/chainread.h"
#include "common/nodetestenv.h"

#include "chain/chainstate.h"
#include "chain/checkpoints.h"
#include "chain/orphanblocks.h"
#include "chain/peerhooks.h"
#include "chain/processblock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace nodetest;

namespace {

using ProcessBlockTest = NodeTest;

std::string Prefix20(const CBlock& block)
{
    return block.GetHash().ToHexPrefix(20);
}

TEST(PeerAnnouncementTest, TipIsAnnouncedOnlyNearThePeersHeight)
{
    const struct
    {
        int32_t nPeerStartingHeight;
        int32_t nBestHeight;
        int32_t nBlockEstimate;
        bool fExpected;
    } cases[] = {
        {5000, 3001, 0, true},
        {5000, 3000, 0, false},
        {5000, 2999, 10000, false},
        {100, 0, 0, true},
        {-1, 1671, 1670000, false},
        {-1, 1670000, 1670000, false},
        {-1, 1670001, 1670000, true},
        {-1, 1, 0, true},
        {-1, 0, 0, false},
        // Any other starting height a peer may report, however low, is lowered by 2000 as it is.
        {-2, 0, 0, true},
        {INT32_MIN, 0, 0, true},
        {INT32_MIN + 1999, -1, 0, true},
        {INT32_MAX, INT32_MAX - 1999, 0, true},
        {INT32_MAX, INT32_MAX - 2000, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PeerWantsTipAnnouncement(c.nPeerStartingHeight, c.nBestHeight, c.nBlockEstimate),
                  c.fExpected)
            << c.nPeerStartingHeight << " " << c.nBestHeight << " " << c.nBlockEstimate;
    }
}

TEST_F(ProcessBlockTest, DuplicatesAreRefusedWithTheirTexts)
{
    StartWithMainTo(88);
    EXPECT_FALSE(Process(vMain[5].block));
    EXPECT_NE(LogSinceStart().find("ProcessBlock() : already have block 5 " + Prefix20(vMain[5].block)),
              std::string::npos);

    EXPECT_TRUE(Process(vMain[90].block));
    EXPECT_FALSE(Process(vMain[90].block));
    EXPECT_NE(
        LogSinceStart().find("ProcessBlock() : already have block (orphan) " + Prefix20(vMain[90].block)),
        std::string::npos);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().orphanBlocks.Count()), 1u);
}

// Three orphans arriving before their common parent are parked (and the sender asked for the
// chain up to their root); the parent then brings all three in, in order, in the same call.
TEST_F(ProcessBlockTest, OrphansFollowTheirParentInOrder)
{
    StartWithMainTo(86);
    CRecordingPeerHooks hooks;
    SetPeerHooks(&hooks);
    const CBlockIndexEntry* pindexTip86 = UNDER_CS_MAIN(ChainState().pindexTip);

    for (int h = 88; h <= 90; h++) {
        LOCK(ChainState().cs_main);
        ASSERT_TRUE(ProcessBlock(FakePeer(), &vMain[h].block)) << h;
    }
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().orphanBlocks.Count()), 3u);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 86);
    for (int h = 88; h <= 90; h++)
        EXPECT_EQ(Entry(vMain[h]), nullptr) << "an orphan is not indexed";
    EXPECT_NE(LogSinceStart().find("ProcessBlock: ORPHAN BLOCK, prev=" + Prefix20(vMain[87].block) + "\n"),
              std::string::npos);
    ASSERT_EQ(hooks.vGetBlocks.size(), 3u);
    for (const auto& request : hooks.vGetBlocks) {
        EXPECT_EQ(request.pfrom, FakePeer());
        EXPECT_EQ(request.pindexBegin, pindexTip86);
        EXPECT_EQ(request.hashEnd, vMain[88].block.GetHash());
    }

    const size_t nLogBefore = LogSinceStart().size();
    ASSERT_TRUE(Process(vMain[87].block));
    const std::string strLog = LogSinceStart().substr(nLogBefore);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().orphanBlocks.Count()), 0u);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().orphanBlocks.Bytes()), 0u);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 90);
    size_t nPos = 0;
    for (int h = 87; h <= 90; h++) {
        nPos = strLog.find(
            "SetBestChain: new best=" + Prefix20(vMain[h].block) + "  height=" + std::to_string(h), nPos);
        EXPECT_NE(nPos, std::string::npos) << h;
    }
    ExpectLinksStoredAndConsistent();

    // Each new tip was announced with the last checkpoint's height (none on the test network).
    ASSERT_FALSE(hooks.vAnnouncements.empty());
    EXPECT_EQ(hooks.vAnnouncements.back().hash, vMain[90].block.GetHash());
    EXPECT_EQ(hooks.vAnnouncements.back().nBestHeight, 90);
    EXPECT_EQ(hooks.vAnnouncements.back().nBlockEstimate, 0);
}

// An orphan that fails when its parent arrives is dropped.
TEST_F(ProcessBlockTest, OrphanThatFailsIsDropped)
{
    StartWithMainTo(89);
    const CFixtureBlock& bad = mapBad.at("wrong-bits");
    ASSERT_EQ(bad.block.hashPrevBlock, vMain[90].block.GetHash());
    ASSERT_TRUE(Process(bad.block));
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().orphanBlocks.Count()), 1u);

    ASSERT_TRUE(Process(vMain[90].block));
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().orphanBlocks.Count()), 0u);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 90);
    EXPECT_EQ(Entry(bad), nullptr);
    EXPECT_NE(LogSinceStart().find("AcceptBlock() : incorrect proof of work"), std::string::npos);
}

// Blocks refused before they are written: the text, the points, and nothing stored.
TEST_F(ProcessBlockTest, RefusedBlocksAreNotStored)
{
    StartWithMainTo(90);
    CRecordingPeerHooks hooks;
    SetPeerHooks(&hooks);
    const struct
    {
        const char* pszName;
        const char* pszText;
        int nPenalty;
    } cases[] = {
        {"wrong-bits", "AcceptBlock() : incorrect proof of work", 100},
        {"early-time", "AcceptBlock() : block's timestamp is too early", 0},
        {"non-final", "AcceptBlock() : contains a non-final transaction", 10},
        {"merkle-mismatch", "ProcessBlock() : CheckBlock FAILED", -1},
    };
    const uintmax_t nFileSize = fs::file_size(BlockFilePath());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CBlock block = mapBad.at(c.pszName).block;
        const size_t nLogBefore = LogSinceStart().size();
        {
            LOCK(ChainState().cs_main);
            EXPECT_FALSE(ProcessBlock(FakePeer(), &block));
        }
        const std::string strLog = LogSinceStart().substr(nLogBefore);
        EXPECT_NE(strLog.find(c.pszText), std::string::npos);
        if (c.nPenalty >= 0) {
            EXPECT_EQ(block.nPenalty, c.nPenalty);
            EXPECT_NE(strLog.find("ProcessBlock() : AcceptBlock FAILED"), std::string::npos);
        }
        EXPECT_EQ(Entry(mapBad.at(c.pszName)), nullptr);
        EXPECT_EQ(fs::file_size(BlockFilePath()), nFileSize);
    }
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 90);
    // These refusals are the block's points, charged by the peer layer; nothing here charges it.
    EXPECT_TRUE(hooks.vMisbehavior.empty());
    EXPECT_TRUE(hooks.vAnnouncements.empty());
}

// A block that is stored but does not become the tip is not announced.
TEST_F(ProcessBlockTest, OnlyANewTipIsAnnounced)
{
    StartWithMainTo(90);
    CRecordingPeerHooks hooks;
    SetPeerHooks(&hooks);
    ASSERT_TRUE(Process(vSide[0].block));
    EXPECT_NE(Entry(vSide[0]), nullptr);
    EXPECT_TRUE(hooks.vAnnouncements.empty());
}

// The main-network chain: its genesis block is a checkpoint, so blocks that do not extend the tip
// meet the minimum-work rule, which these pass.
TEST_F(ProcessBlockTest, MainNetworkChainThroughTheOrphanPath)
{
    fTestNetwork = false;
    std::memcpy(pchMessageMagic, MAIN_MESSAGE_MAGIC, 4);
    ASSERT_TRUE(StartNode());
    ASSERT_GE(vMainNet.size(), 5u);
    CRecordingPeerHooks hooks;
    SetPeerHooks(&hooks);
    for (size_t i = vMainNet.size() - 1; i >= 1; i--) {
        LOCK(ChainState().cs_main);
        ASSERT_TRUE(ProcessBlock(FakePeer(), &vMainNet[i].block)) << i;
    }
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), static_cast<int>(vMainNet.size()) - 1);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().hashBestChain), vMainNet.back().block.GetHash());
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().orphanBlocks.Count()), 0u);
    EXPECT_TRUE(hooks.vMisbehavior.empty());
}

// The checkpoint rules of the main network, against a test table: a block at a checkpoint height
// with another hash is refused by AcceptBlock; a block off the tip is measured against the last
// checkpoint in the index (here an entry made up for the test, with a hard target) and refused when
// it is older than that checkpoint or easier than the time since it allows. Each refusal costs 100.
TEST_F(ProcessBlockTest, CheckpointRefusals)
{
    fTestNetwork = false;
    std::memcpy(pchMessageMagic, MAIN_MESSAGE_MAGIC, 4);
    ASSERT_TRUE(StartNode());
    CRecordingPeerHooks hooks;
    SetPeerHooks(&hooks);

    {
        CCheckpointTableOverride table({{0, hashGenesisBlock}, {1, uint256(1)}});
        CBlock block = vMainNet[1].block;
        const size_t nLogBefore = LogSinceStart().size();
        {
            LOCK(ChainState().cs_main);
            EXPECT_FALSE(ProcessBlock(FakePeer(), &block));
        }
        EXPECT_NE(LogSinceStart().find("AcceptBlock() : rejected by checkpoint lockin at 1", nLogBefore),
                  std::string::npos);
        EXPECT_EQ(block.nPenalty, 100);
        EXPECT_EQ(Entry(vMainNet[1]), nullptr);
    }

    // Test-network block 2 is valid on its own and does not extend this tip (its parent is unknown).
    const CBlock& blockOffTip = vMain[2].block;
    const uint32_t nTime = blockOffTip.nTime;
    const uint256 hashCheckpoint(0xc4ec4);
    CBlockIndexEntry checkpoint;
    checkpoint.nHeight = 1000;
    checkpoint.nBits = 0x1d00ffff;
    CBlockIndexEntry* pcheckpoint = nullptr;
    {
        LOCK(ChainState().cs_main);
        pcheckpoint = InsertBlockIndexEntry(hashCheckpoint, checkpoint);
    }
    CCheckpointTableOverride table({{0, hashGenesisBlock}, {1000, hashCheckpoint}});
    const struct
    {
        uint32_t nCheckpointTime;
        const char* pszText;
    } cases[] = {
        {nTime + 1, "ProcessBlock() : block with timestamp before last checkpoint"},
        // One second later a target may be 4 times the checkpoint's, far below this block's.
        {nTime - 1, "ProcessBlock() : block with too little proof-of-work"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        pcheckpoint->nTime = c.nCheckpointTime;
        hooks.vMisbehavior.clear();
        const size_t nLogBefore = LogSinceStart().size();
        {
            LOCK(ChainState().cs_main);
            EXPECT_FALSE(ProcessBlock(FakePeer(), &blockOffTip));
        }
        EXPECT_NE(LogSinceStart().find(c.pszText, nLogBefore), std::string::npos);
        ASSERT_EQ(hooks.vMisbehavior.size(), 1u);
        EXPECT_EQ(hooks.vMisbehavior[0], std::make_pair(FakePeer(), 100));
        EXPECT_EQ(UNDER_CS_MAIN(ChainState().orphanBlocks.Count()), 0u);
    }
    // A checkpoint far enough back lets the block through to the orphans.
    pcheckpoint->nTime = nTime - 7 * 57600;
    {
        LOCK(ChainState().cs_main);
        EXPECT_TRUE(ProcessBlock(FakePeer(), &blockOffTip));
    }
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().orphanBlocks.Count()), 1u);
}

//
// The orphan store
//

// Blocks that only differ by their nonce (the store checks nothing).
std::vector<CBlock> SyntheticBlocks(int n, const uint256& hashPrev, size_t nExtraBytes = 0)
{
    std::vector<CBlock> vBlocks;
    for (int i = 0; i < n; i++) {
        CBlock block;
        block.hashPrevBlock = hashPrev;
        block.nNonce = static_cast<uint32_t>(i);
        CTransaction tx;
        tx.vin.resize(1);
        const std::vector<unsigned char> vchScript(nExtraBytes + 2, 0x51);
        tx.vin[0].scriptSig = CScript(vchScript.data(), vchScript.data() + vchScript.size());
        block.vtx.push_back(tx);
        vBlocks.push_back(block);
    }
    return vBlocks;
}

TEST(OrphanBlockStoreTest, CountLimitDropsTheOldestFirst)
{
    COrphanBlockStore store(3, 1000000);
    std::vector<CBlock> vBlocks = SyntheticBlocks(5, uint256(7));
    for (const CBlock& block : vBlocks)
        store.Add(block);
    EXPECT_EQ(store.Count(), 3u);
    EXPECT_FALSE(store.Has(vBlocks[0].GetHash()));
    EXPECT_FALSE(store.Has(vBlocks[1].GetHash()));
    for (int i = 2; i < 5; i++)
        EXPECT_TRUE(store.Has(vBlocks[i].GetHash())) << i;
    // The dropped ones are gone from the parent map too.
    std::vector<std::unique_ptr<CBlock>> vChildren = store.TakeChildren(uint256(7));
    ASSERT_EQ(vChildren.size(), 3u);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(vChildren[i]->GetHash(), vBlocks[i + 2].GetHash()) << "arrival order";
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_EQ(store.Bytes(), 0u);
}

TEST(OrphanBlockStoreTest, ByteLimitDropsTheOldestFirst)
{
    std::vector<CBlock> vBlocks = SyntheticBlocks(4, uint256(7), 1000);
    const uint64_t nBlockBytes = SerializedSize(vBlocks[0], SERIAL_DISK, CLIENT_VERSION_NUMBER);
    const struct
    {
        uint64_t nMaxBytes;
        size_t nKept;
    } cases[] = {
        {nBlockBytes * 4, 4},
        {nBlockBytes * 4 - 1, 3},
        {nBlockBytes * 2, 2},
        {nBlockBytes, 1},
        // A single orphan larger than the limit is still kept, alone.
        {nBlockBytes - 1, 1},
    };
    for (const auto& c : cases) {
        COrphanBlockStore store(100, c.nMaxBytes);
        for (const CBlock& block : vBlocks)
            store.Add(block);
        EXPECT_EQ(store.Count(), c.nKept) << c.nMaxBytes;
        EXPECT_EQ(store.Bytes(), c.nKept * nBlockBytes);
        for (size_t i = 0; i < vBlocks.size(); i++)
            EXPECT_EQ(store.Has(vBlocks[i].GetHash()), i >= vBlocks.size() - c.nKept)
                << c.nMaxBytes << " " << i;
    }
}

TEST(OrphanBlockStoreTest, RootIsTheOldestOrphanOfTheParentChain)
{
    COrphanBlockStore store;
    CBlock a = SyntheticBlocks(1, uint256(1))[0];
    CBlock b = SyntheticBlocks(1, a.GetHash())[0];
    b.nTime = 2;
    CBlock c = SyntheticBlocks(1, b.GetHash())[0];
    c.nTime = 3;
    store.Add(c);
    EXPECT_EQ(store.FindRoot(store.Get(c.GetHash())), c.GetHash());
    store.Add(a);
    EXPECT_EQ(store.FindRoot(store.Get(c.GetHash())), c.GetHash());
    store.Add(b);
    EXPECT_EQ(store.FindRoot(store.Get(c.GetHash())), a.GetHash());
    EXPECT_EQ(store.FindRoot(store.Get(b.GetHash())), a.GetHash());
    EXPECT_EQ(store.FindRoot(store.Get(a.GetHash())), a.GetHash());

    // Taking the children of one hash leaves the others.
    std::vector<std::unique_ptr<CBlock>> vChildren = store.TakeChildren(a.GetHash());
    ASSERT_EQ(vChildren.size(), 1u);
    EXPECT_EQ(vChildren[0]->GetHash(), b.GetHash());
    EXPECT_TRUE(store.Has(a.GetHash()));
    EXPECT_TRUE(store.Has(c.GetHash()));
    EXPECT_EQ(store.FindRoot(store.Get(c.GetHash())), c.GetHash());
}

} // namespace
