#include "common/chainread.h"
#include "common/nodetestenv.h"

#include "chain/bestchain.h"
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/chainoptions.h"
#include "chain/chainstate.h"
#include "chain/genesis.h"
#include "chain/loadindex.h"
#include "chain/processblock.h"
#include "chain/txdb.h"
#include "db/dbenv.h"
#include "serialize/serialize.h"
#include "util/strencodings.h"
#include "util/sync.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace nodetest;

namespace {

using LoadIndexTest = NodeTest;

// The byte offset, inside a block's disk form, of the first byte of its coinbase's input script
// (the block has fewer than 253 transactions and the script fewer than 253 bytes).
size_t CoinbaseScriptOffset()
{
    return BLOCK_HEADER_SIZE + 1 + 4 + 1 + 36 + 1;
}

// The offset of the output index of the first input of transaction 1.
size_t SecondTxFirstPrevoutIndexOffset(const CBlock& block)
{
    return BLOCK_HEADER_SIZE + 1 + SerializedSize(block.vtx[0], SERIAL_DISK, CLIENT_VERSION_NUMBER) + 4 + 1 +
           32;
}

std::string LoggedValue(const std::string& strLog, const std::string& strPrefix)
{
    size_t nPos = strLog.find(strPrefix);
    if (nPos == std::string::npos) return "";
    nPos += strPrefix.size();
    return strLog.substr(nPos, strLog.find('\n', nPos) - nPos);
}

// On either network an empty data directory gets the genesis block: the first record of the first
// block file, indexed at height 0 and stored, and the tip.
TEST_F(LoadIndexTest, EmptyDataDirectoryGetsTheGenesisBlockOnEitherNetwork)
{
    for (bool fTest : {false, true}) {
        SCOPED_TRACE(fTest ? "test network" : "main network");
        StartFreshChainState();
        ResetEnvironment();
        dbtest::EmptyDirectory(pathData, true);
        const size_t nLogBefore = LogSinceStart().size();
        fTestNetwork = fTest;
        if (!fTest) std::memcpy(pchMessageMagic, MAIN_MESSAGE_MAGIC, 4);

        ASSERT_TRUE(StartNode());

        const CBlock genesis = BuildGenesisBlock();
        const uint256 hash = genesis.GetHash();
        EXPECT_EQ(hash, hashGenesisBlock);
        std::vector<unsigned char> vchFile = ReadBytes(BlockFilePath());
        EXPECT_EQ(vchFile, BlockRecord(genesis, fTest ? TEST_MESSAGE_MAGIC : MAIN_MESSAGE_MAGIC));

        ASSERT_EQ(UNDER_CS_MAIN(ChainState().mapBlockIndex.size()), 1u);
        CBlockIndexEntry* pindex = UNDER_CS_MAIN(ChainState().mapBlockIndex.Find(hash));
        ASSERT_NE(pindex, nullptr);
        EXPECT_EQ(pindex->nHeight, 0);
        EXPECT_EQ(pindex->nFile, 1u);
        EXPECT_EQ(pindex->nBlockPos, 8u);
        EXPECT_EQ(pindex->pprev, nullptr);
        EXPECT_EQ(UNDER_CS_MAIN(ChainState().pindexGenesis), pindex);
        EXPECT_EQ(UNDER_CS_MAIN(ChainState().pindexTip), pindex);
        EXPECT_EQ(UNDER_CS_MAIN(ChainState().hashBestChain), hash);
        EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 0);
        EXPECT_EQ(UNDER_CS_MAIN(ChainState().bnTipWork), pindex->GetBlockWork());
        EXPECT_EQ(StoredBestChain(), hash);
        CBlockIndexRecord record;
        ASSERT_TRUE(ReadBlockRecord(hash, record));
        EXPECT_EQ(record.nBlockPos, 8u);
        // The load opened the environment with a small cache of its own and left it with the
        // options' cache, the records it wrote kept.
        ASSERT_TRUE(bitdb.fStarted);
        u_int32_t nGBytes = 0;
        u_int32_t nBytes = 0;
        int nCaches = 0;
        bitdb.dbenv->get_cachesize(&nGBytes, &nBytes, &nCaches);
        EXPECT_GE((uint64_t(nGBytes) << 30) + nBytes, uint64_t(bitdb.options.nCacheMB) << 20);

        const std::string strLog = LogSinceStart().substr(nLogBefore);
        EXPECT_EQ(LoggedValue(strLog, "block.GetHash() = "), hash.ToHex());
        EXPECT_EQ(LoggedValue(strLog, "hashGenesisBlock = "), hash.ToHex());
        EXPECT_EQ(LoggedValue(strLog, "block.hashMerkleRoot = "), GetGenesisMerkleRoot().ToHex());
    }
}

TEST_F(LoadIndexTest, EmptyIndexWithoutLeaveToCreateFails)
{
    EXPECT_FALSE(LoadBlockIndex(false));
    EXPECT_TRUE(UNDER_CS_MAIN(ChainState().mapBlockIndex.empty()));
    EXPECT_FALSE(fs::exists(BlockFilePath()));
}

// A second start finds everything in the database: no genesis block is built or written, the
// index and the chain work come back as they were, and the newest blocks are verified.
TEST_F(LoadIndexTest, SecondStartLoadsTheIndexWithoutRebuilding)
{
    StartWithMainTo(90);
    std::map<uint256, std::pair<int, CBigNum>> mapBefore;
    CBigNum bnWorkBefore;
    {
        LOCK(ChainState().cs_main);
        for (const CBlockIndexEntry* pindex : ChainState().mapBlockIndex)
            mapBefore[pindex->GetBlockHash()] = std::make_pair(pindex->nHeight, pindex->bnChainWork);
        bnWorkBefore = ChainState().bnTipWork;
    }
    const std::vector<uint256> vLinksBefore = BestChainByLinks();
    const uintmax_t nFileSize = fs::file_size(BlockFilePath());
    const size_t nLogBefore = LogSinceStart().size();

    ASSERT_TRUE(RestartNode());

    const std::string strLog = LogSinceStart().substr(nLogBefore);
    EXPECT_EQ(strLog.find("block.GetHash()"), std::string::npos);
    EXPECT_EQ(fs::file_size(BlockFilePath()), nFileSize);
    EXPECT_NE(strLog.find("Verifying last 90 blocks at level 1\n"), std::string::npos);
    EXPECT_EQ(strLog.find("***"), std::string::npos);

    {
        LOCK(ChainState().cs_main);
        std::map<uint256, std::pair<int, CBigNum>> mapAfter;
        for (const CBlockIndexEntry* pindex : ChainState().mapBlockIndex)
            mapAfter[pindex->GetBlockHash()] = std::make_pair(pindex->nHeight, pindex->bnChainWork);
        EXPECT_EQ(mapAfter, mapBefore);
        EXPECT_EQ(BestChainByLinks(), vLinksBefore);
        EXPECT_EQ(ChainState().hashBestChain, vMain[90].block.GetHash());
        EXPECT_EQ(ChainState().nBestHeight, 90);
        EXPECT_EQ(ChainState().bnTipWork, bnWorkBefore);
        EXPECT_EQ(ChainState().pindexGenesis, Entry(vMain[0]));
    }

    // The restarted node goes on from where it stood.
    ASSERT_TRUE(Process(vSide[0].block));
    EXPECT_NE(Entry(vSide[0]), nullptr);
}

// Every check level passes an intact chain, and the depth given is the one logged.
TEST_F(LoadIndexTest, EveryCheckLevelPassesAnIntactChain)
{
    StartWithMainTo(90);
    const struct
    {
        const char* pszLevel;
        const char* pszDepth;
        const char* pszLogged;
    } cases[] = {
        {"0", "2500", "Verifying last 90 blocks at level 0\n"},
        {"1", "0", "Verifying last 90 blocks at level 1\n"},
        {"2", "30", "Verifying last 30 blocks at level 2\n"},
        {"3", "2500", "Verifying last 90 blocks at level 3\n"},
        {"4", "2500", "Verifying last 90 blocks at level 4\n"},
        {"5", "2500", "Verifying last 90 blocks at level 5\n"},
        {"6", "2500", "Verifying last 90 blocks at level 6\n"},
        {"7", "-5", "Verifying last -5 blocks at level 7\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("level ") + c.pszLevel + " depth " + c.pszDepth);
        mapArgValues["-checklevel"] = c.pszLevel;
        mapArgValues["-checkblocks"] = c.pszDepth;
        SetChainOptions(ReadChainOptions());
        const size_t nLogBefore = LogSinceStart().size();
        ASSERT_TRUE(RestartNode());
        const std::string strLog = LogSinceStart().substr(nLogBefore);
        EXPECT_NE(strLog.find(c.pszLogged), std::string::npos);
        EXPECT_EQ(strLog.find("***"), std::string::npos);
        EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 90);
    }
    mapArgValues.erase("-checklevel");
    mapArgValues.erase("-checkblocks");
    SetChainOptions(ReadChainOptions());
}

// A block of the checked range that fails its checks moves the best chain back to its parent, in
// memory and in the database; a bad block below the checked range is not seen.
TEST_F(LoadIndexTest, BadBlockInTheCheckedRangeMovesTheChainBack)
{
    StartWithMainTo(90);
    const CBlockIndexEntry* pindexBad = Entry(vMain[80]);
    ASSERT_EQ(vMain[80].block.vtx.size(), 1u);
    const uint64_t nOffset = pindexBad->nBlockPos + CoinbaseScriptOffset();
    std::vector<unsigned char> vch = ReadBytes(BlockFilePath());
    PatchFile(BlockFilePath(), nOffset, {static_cast<unsigned char>(vch[nOffset] ^ 0x01)});

    // Heights 90 down to 81 only, or no block at all: a negative depth, however large, puts the
    // lowest checked height above the tip.
    for (const char* pszDepth : {"9", "-5", "-2147483648"}) {
        SCOPED_TRACE(pszDepth);
        mapArgValues["-checkblocks"] = pszDepth;
        SetChainOptions(ReadChainOptions());
        const size_t nLogBefore = LogSinceStart().size();
        ASSERT_TRUE(RestartNode());
        EXPECT_EQ(LogSinceStart().find("***", nLogBefore), std::string::npos);
        EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 90);
    }

    mapArgValues["-checkblocks"] = "20";
    SetChainOptions(ReadChainOptions());
    const size_t nLogBefore = LogSinceStart().size();
    ASSERT_TRUE(RestartNode());
    const std::string strLog = LogSinceStart().substr(nLogBefore);
    EXPECT_NE(strLog.find("LoadBlockIndex() : *** found bad block at 80, hash=" +
                          vMain[80].block.GetHash().ToHex()),
              std::string::npos);
    EXPECT_NE(strLog.find("LoadBlockIndex() : *** moving best chain pointer back to block 79\n"),
              std::string::npos);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().hashBestChain), vMain[79].block.GetHash());
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 79);
    ExpectLinksStoredAndConsistent();
    // The blocks above the bad one are disconnected. (The bad one is disconnected as its damaged
    // copy reads, so its original coinbase keeps the record that copy no longer names.)
    for (int h = 81; h <= 90; h++) {
        EXPECT_FALSE(HasTxRecord(vMain[h].block.vtx[0])) << h;
    }

    // The next start trusts the chain as it was moved back.
    ASSERT_TRUE(RestartNode());
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 79);
    mapArgValues.erase("-checkblocks");
    SetChainOptions(ReadChainOptions());
}

// When the chain cannot be moved back below a bad block, the load fails instead of going on with
// the bad block in the best chain, and the database keeps its best chain.
TEST_F(LoadIndexTest, LoadFailsWhenTheChainCannotBeMovedBack)
{
    StartWithMainTo(90);
    // Block 53 spends output 0 of the bare multisig of block 52. Its stored copy is made to spend
    // output 0x7fffffff: the block no longer matches its merkle root, and it cannot be
    // disconnected, since that output does not exist.
    const CBlock& block53 = vMain[53].block;
    ASSERT_EQ(block53.vtx.size(), 2u);
    ASSERT_EQ(block53.vtx[1].vin[0].prevout.hash, vMain[52].block.vtx[1].GetHash());
    const uint64_t nOffset = Entry(vMain[53])->nBlockPos + SecondTxFirstPrevoutIndexOffset(block53);
    std::vector<unsigned char> vch = ReadBytes(BlockFilePath());
    ASSERT_EQ(std::vector<unsigned char>(vch.begin() + nOffset, vch.begin() + nOffset + 4),
              (std::vector<unsigned char>{0, 0, 0, 0}));
    PatchFile(BlockFilePath(), nOffset, {0xff, 0xff, 0xff, 0x7f});

    const size_t nLogBefore = LogSinceStart().size();
    EXPECT_FALSE(RestartNode());
    const std::string strLog = LogSinceStart().substr(nLogBefore);
    EXPECT_NE(strLog.find("*** found bad block at 53"), std::string::npos);
    EXPECT_NE(strLog.find("DisconnectInputs() : prevout.n out of range"), std::string::npos);
    EXPECT_EQ(StoredBestChain(), vMain[90].block.GetHash());
}

// Level 5 finds an input whose spent output the index records as unspent; level 4 does not look.
TEST_F(LoadIndexTest, LevelFiveFindsAnUnrecordedSpend)
{
    StartWithMainTo(90);
    // Block 31 spends the coinbase of height 1; the record of that coinbase forgets the spend.
    const uint256 hashCoinbase1 = vMain[1].block.vtx[0].GetHash();
    ASSERT_EQ(vMain[31].block.vtx[1].vin[0].prevout, COutPoint(hashCoinbase1, 0));
    {
        CTxDB txdb;
        CTxIndexRecord txindex;
        ASSERT_TRUE(txdb.ReadTxIndex(hashCoinbase1, txindex));
        ASSERT_FALSE(txindex.vSpent[0].IsNull());
        txindex.vSpent[0].SetNull();
        ASSERT_TRUE(txdb.UpdateTxIndex(hashCoinbase1, txindex));
    }

    mapArgValues["-checklevel"] = "4";
    SetChainOptions(ReadChainOptions());
    ASSERT_TRUE(RestartNode());
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 90);

    mapArgValues["-checklevel"] = "5";
    SetChainOptions(ReadChainOptions());
    const size_t nLogBefore = LogSinceStart().size();
    ASSERT_TRUE(RestartNode());
    const std::string strLog = LogSinceStart().substr(nLogBefore);
    EXPECT_NE(strLog.find("LoadBlockIndex(): *** found unspent prevout " + hashCoinbase1.ToHex() + ":0 in " +
                          vMain[31].block.vtx[1].GetHash().ToHex()),
              std::string::npos);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 30);
    ExpectLinksStoredAndConsistent();
    mapArgValues.erase("-checklevel");
    SetChainOptions(ReadChainOptions());
}

// The checks of the levels from 2 on, each against one damaged record of the transaction index that
// the level below does not look at: the record's place (2: in another block, 3: another place in
// its own block) and its spenders (4: a place outside the checked blocks, 6: a transaction that does
// not spend the output). Each finding moves the chain back below the block of the record.
TEST_F(LoadIndexTest, EachCheckLevelFindsWhatTheLevelBelowMisses)
{
    const uint256 hashSpend90 = vMain[90].block.vtx[1].GetHash();
    const uint256 hashCoinbase89 = vMain[89].block.vtx[0].GetHash();
    auto ReadRecordOf = [](const CTransaction& tx) {
        CTxDB txdb("r");
        CTxIndexRecord txindex;
        txdb.ReadTxIndex(tx.GetHash(), txindex);
        return txindex;
    };
    const struct
    {
        const char* pszName;
        int nLevel;
        uint256 hashRecord;
        std::function<void(CTxIndexRecord&)> fnDamage;
        std::string strFinding;
        int nHeightAfter;
    } cases[] = {
        {"another block's transaction", 2, hashSpend90,
         [&](CTxIndexRecord& txindex) { txindex.diskPos = ReadRecordOf(vMain[89].block.vtx[1]).diskPos; },
         "LoadBlockIndex(): *** invalid tx position for " + hashSpend90.ToHex(), 89},
        {"a place past the end of the file", 2, hashSpend90,
         [&](CTxIndexRecord& txindex) {
             txindex.diskPos.nBlockPos = 0;
             txindex.diskPos.nTxPos = 0x7fffffff;
         },
         "LoadBlockIndex() : *** cannot read mislocated transaction " + hashSpend90.ToHex(), 89},
        {"another place in its own block", 3, hashSpend90,
         [&](CTxIndexRecord& txindex) { txindex.diskPos = ReadRecordOf(vMain[90].block.vtx[0]).diskPos; },
         "LoadBlockIndex(): *** invalid tx position for " + hashSpend90.ToHex(), 89},
        {"a spender outside the checked blocks", 4, hashCoinbase89,
         [&](CTxIndexRecord& txindex) { txindex.vSpent[0] = CDiskTxPos(1, 7777777, 7777800); },
         "LoadBlockIndex(): *** found bad spend at 89, hashBlock=" + vMain[89].block.GetHash().ToHex() +
             ", hashTx=" + hashCoinbase89.ToHex(),
         88},
        {"a spender that does not spend it", 6, hashCoinbase89,
         [&](CTxIndexRecord& txindex) { txindex.vSpent[0] = ReadRecordOf(vMain[90].block.vtx[1]).diskPos; },
         "LoadBlockIndex(): *** spending transaction of " + hashCoinbase89.ToHex() + ":0 does not spend it",
         88},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A fresh node for each case.
        StartFreshChainState();
        ResetEnvironment();
        dbtest::EmptyDirectory(pathData, true);
        StartWithMainTo(90);
        {
            CTxDB txdb;
            CTxIndexRecord txindex;
            ASSERT_TRUE(txdb.ReadTxIndex(c.hashRecord, txindex));
            c.fnDamage(txindex);
            ASSERT_TRUE(txdb.UpdateTxIndex(c.hashRecord, txindex));
        }

        mapArgValues["-checklevel"] = std::to_string(c.nLevel - 1);
        SetChainOptions(ReadChainOptions());
        size_t nLogBefore = LogSinceStart().size();
        ASSERT_TRUE(RestartNode());
        EXPECT_EQ(LogSinceStart().find("***", nLogBefore), std::string::npos);
        EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 90);

        mapArgValues["-checklevel"] = std::to_string(c.nLevel);
        SetChainOptions(ReadChainOptions());
        nLogBefore = LogSinceStart().size();
        ASSERT_TRUE(RestartNode());
        const std::string strLog = LogSinceStart().substr(nLogBefore);
        EXPECT_NE(strLog.find(c.strFinding), std::string::npos) << strLog;
        EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), c.nHeightAfter);
        ExpectLinksStoredAndConsistent();
    }
    mapArgValues.erase("-checklevel");
    SetChainOptions(ReadChainOptions());
}

// A database with block records but no stored best chain, or one that names a block the index does
// not hold, is refused rather than loaded with some other tip.
TEST_F(LoadIndexTest, BestChainMissingOrUnknownFailsTheLoad)
{
    StartWithMainTo(3);
    const struct
    {
        const char* pszName;
        bool fErase;
        std::string strLog;
    } cases[] = {
        {"not loaded", true, "ERROR: CTxDB::LoadBlockIndex() : hashBestChain not loaded\n"},
        {"not found", false, "ERROR: CTxDB::LoadBlockIndex() : hashBestChain not found in the block index\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        {
            CTxDB txdb;
            if (c.fErase)
                ASSERT_TRUE(txdb.Erase(std::string("hashBestChain")));
            else
                ASSERT_TRUE(txdb.WriteHashBestChain(uint256(12345)));
        }
        const size_t nLogBefore = LogSinceStart().size();
        EXPECT_FALSE(RestartNode());
        EXPECT_NE(LogSinceStart().find(c.strLog, nLogBefore), std::string::npos);
        EXPECT_EQ(UNDER_CS_MAIN(ChainState().pindexTip), nullptr);
    }
}

// Stores the side branch as a node does that ends after indexing its last block, before the tip
// moves onto it: the blocks up to the tip's height (no more work, so only indexed), then the last
// block written and its record committed the way AddToBlockIndex commits it. Returns its hash.
uint256 StoreSideBranchWithoutTheMove(const std::vector<CFixtureBlock>& vSide)
{
    for (size_t i = 0; i + 1 < vSide.size(); i++) {
        LOCK(ChainState().cs_main);
        EXPECT_TRUE(ProcessBlock(nullptr, &vSide[i].block));
    }
    const CBlock& last = vSide.back().block;
    uint32_t nFile = 0;
    uint32_t nBlockPos = 0;
    EXPECT_TRUE(UNDER_CS_MAIN(WriteBlockToDisk(last, nFile, nBlockPos)));
    CBlockIndexEntry entry(nFile, nBlockPos, last);
    const uint256 hash = last.GetHash();
    entry.hashBlock = hash;
    entry.pprev = UNDER_CS_MAIN(ChainState().mapBlockIndex.Find(last.hashPrevBlock));
    if (entry.pprev == nullptr) throw std::out_of_range("the parent is not indexed");
    entry.nHeight = entry.pprev->nHeight + 1;
    CTxDB txdb("r+");
    EXPECT_TRUE(txdb.TxnBegin());
    EXPECT_TRUE(txdb.WriteBlockIndex(EntryToIndexRecord(&entry)));
    EXPECT_TRUE(txdb.TxnCommit());
    return hash;
}

const char* const CONNECTING_STORED_BRANCH = "LoadBlockIndex() : connecting the stored branch up to ";

// The heavier branch is connected at the next start, as if its last block had just come in, and
// the start after that has nothing left to do.
TEST_F(LoadIndexTest, AStoredHeavierBranchTheTipNeverMovedOntoIsConnectedAtTheNextStart)
{
    StartWithMainTo(90);
    const uint256 hashSideTip = StoreSideBranchWithoutTheMove(vSide);
    ASSERT_EQ(StoredBestChain(), vMain[90].block.GetHash());

    size_t nLogBefore = LogSinceStart().size();
    ASSERT_TRUE(RestartNode());
    EXPECT_NE(LogSinceStart().find(std::string(CONNECTING_STORED_BRANCH) + hashSideTip.ToHexPrefix(20) +
                                       " at height 91, which has more work than the best chain\n",
                                   nLogBefore),
              std::string::npos);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().hashBestChain), hashSideTip);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 91);
    EXPECT_EQ(StoredBestChain(), hashSideTip);
    ExpectLinksStoredAndConsistent();
    // The side branch's spend of the coinbase of height 21 holds, the main branch's is undone.
    EXPECT_TRUE(HasTxRecord(vSide[2].block.vtx[1]));
    EXPECT_FALSE(HasTxRecord(vMain[89].block.vtx[1]));

    nLogBefore = LogSinceStart().size();
    ASSERT_TRUE(RestartNode());
    EXPECT_EQ(LogSinceStart().find(CONNECTING_STORED_BRANCH, nLogBefore), std::string::npos);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().hashBestChain), hashSideTip);
}

// A stored heavier branch that does not connect leaves the tip where it was, is recorded invalid,
// and is not tried again at the following start.
TEST_F(LoadIndexTest, AStoredHeavierBranchThatFailsToConnectIsTriedOnce)
{
    StartWithMainTo(90);
    StoreSideBranchWithoutTheMove(vSide);
    // The side block at height 88 no longer matches its merkle root.
    const uint64_t nOffset = Entry(vSide[1])->nBlockPos + CoinbaseScriptOffset();
    std::vector<unsigned char> vch = ReadBytes(BlockFilePath());
    PatchFile(BlockFilePath(), nOffset, {static_cast<unsigned char>(vch[nOffset] ^ 0x01)});

    size_t nLogBefore = LogSinceStart().size();
    ASSERT_TRUE(RestartNode());
    std::string strLog = LogSinceStart().substr(nLogBefore);
    EXPECT_NE(strLog.find(CONNECTING_STORED_BRANCH), std::string::npos);
    EXPECT_NE(strLog.find("InvalidChainFound: invalid block=" + vSide.back().block.GetHash().ToHexPrefix(20)),
              std::string::npos);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().hashBestChain), vMain[90].block.GetHash());
    EXPECT_EQ(StoredBestChain(), vMain[90].block.GetHash());
    ExpectLinksStoredAndConsistent();
    EXPECT_TRUE(HasTxRecord(vMain[89].block.vtx[1]));

    nLogBefore = LogSinceStart().size();
    ASSERT_TRUE(RestartNode());
    EXPECT_EQ(LogSinceStart().find(CONNECTING_STORED_BRANCH, nLogBefore), std::string::npos);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().hashBestChain), vMain[90].block.GetHash());
}

// The tree of a chain with a side branch: the side branch is drawn first, one column to the right
// after a fork line, then a return line, then the best chain goes on in column 0.
TEST_F(LoadIndexTest, PrintBlockTreeDrawsTheFork)
{
    StartWithMainTo(90);
    ASSERT_TRUE(ImportBlocks(Blocks(vSide, 0, 5), "side.dat"));
    ASSERT_EQ(UNDER_CS_MAIN(ChainState().hashBestChain), vSide[4].block.GetHash());
    const size_t nLogBefore = LogSinceStart().size();
    {
        LOCK(ChainState().cs_main);
        PrintBlockTree();
    }
    const std::string strLog = LogSinceStart().substr(nLogBefore);

    std::vector<std::string> vLines;
    for (size_t nPos = 0; nPos < strLog.size();) {
        size_t nEnd = strLog.find('\n', nPos);
        vLines.push_back(strLog.substr(nPos, nEnd - nPos));
        nPos = nEnd + 1;
    }
    // Each expected line: its start and, for a block line, its end.
    std::vector<std::pair<std::string, std::string>> vExpected;
    auto AddBlock = [&](const std::string& strPrefix, const CFixtureBlock& b) {
        const CBlockIndexEntry* pindex = Entry(b);
        vExpected.emplace_back(strPrefix + FormatString("%d (%u,%u) %s  ", pindex->nHeight, pindex->nFile,
                                                        pindex->nBlockPos,
                                                        b.block.GetHash().ToHexPrefix(20).c_str()),
                               FormatString("  tx %d", static_cast<int>(b.block.vtx.size())));
    };
    for (int h = 0; h <= 86; h++)
        AddBlock("", vMain[h]);
    vExpected.emplace_back("|\\", "");
    for (int h = 87; h <= 90; h++)
        AddBlock("| ", vMain[h]);
    vExpected.emplace_back("|", "");
    for (const CFixtureBlock& b : vSide)
        AddBlock("", b);

    ASSERT_EQ(vLines.size(), vExpected.size());
    for (size_t i = 0; i < vLines.size(); i++) {
        const std::string& strLine = vLines[i];
        const std::string& strStart = vExpected[i].first;
        const std::string& strEnd = vExpected[i].second;
        if (strEnd.empty()) {
            EXPECT_EQ(strLine, strStart) << "line " << i;
            continue;
        }
        EXPECT_EQ(strLine.substr(0, strStart.size()), strStart) << "line " << i;
        ASSERT_GE(strLine.size(), strEnd.size());
        EXPECT_EQ(strLine.substr(strLine.size() - strEnd.size()), strEnd) << "line " << i;
    }
}

} // namespace

// The frame of the whole best chain is checked at every start, below the checked range too: a
// damaged block-index record that breaks a link or a height moves the chain back below it like a
// bad block. The record is written again from the sound entry, so the next start connects the
// stored branch again, intact. A block that is gone from its file cannot be taken off the chain:
// the load fails. Either way the heights and the reason are told.
TEST_F(LoadIndexTest, ADamagedIndexRecordIsFoundAndTheChainMovedBackBelowIt)
{
    enum class Damage { Record, SuccessorLinkBelow, BlockGone };
    const struct
    {
        const char* pszName;
        Damage kind;
        std::function<void(CBlockIndexRecord&)> damage; // to the record of block 73
        int nCheckBlocks;
        bool fLoads;
        const char* pszReason;
    } cases[] = {
        {"height", Damage::Record, [](CBlockIndexRecord& r) { r.nHeight ^= 0x40; }, 5, true,
         "its height is not one above its predecessor's"},
        {"successor link of the block below", Damage::SuccessorLinkBelow, nullptr, 5, true,
         "its predecessor does not name it as its successor"},
        {"block gone from its file", Damage::BlockGone, nullptr, 20, false, "its block cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        StartFreshChainState();
        ResetEnvironment();
        dbtest::EmptyDirectory(pathData, true);
        StartWithMainTo(90);
        const uint256 hash73 = vMain[73].block.GetHash();
        {
            CTxDB txdb("r+");
            CBlockIndexRecord record;
            switch (c.kind) {
            case Damage::SuccessorLinkBelow:
                record = ReadBlockRecord(vMain[72].block.GetHash());
                record.hashNext = vSide[0].block.GetHash();
                ASSERT_TRUE(txdb.WriteBlockIndex(record));
                break;
            case Damage::Record:
                record = ReadBlockRecord(hash73);
                c.damage(record);
                // Under its own key, as a damaged byte of the value leaves it.
                ASSERT_TRUE(txdb.Write(std::make_pair(std::string("blockindex"), hash73), record));
                break;
            case Damage::BlockGone: {
                // The block's header bytes in the file no longer hash to anything indexed.
                const uint64_t nOffset = Entry(vMain[73])->nBlockPos + 4;
                const std::vector<unsigned char> vch = ReadBytes(BlockFilePath());
                PatchFile(BlockFilePath(), nOffset, {static_cast<unsigned char>(vch[nOffset] ^ 0x01)});
                break;
            }
            }
            txdb.Release();
        }
        mapArgValues["-checkblocks"] = std::to_string(c.nCheckBlocks);
        SetChainOptions(ReadChainOptions());
        const size_t nLogBefore = LogSinceStart().size();
        EXPECT_EQ(RestartNode(), c.fLoads);
        const std::string strLog = LogSinceStart().substr(nLogBefore);
        EXPECT_NE(strLog.find("LoadBlockIndex() : *** best chain broken at height 73, hash=" + hash73.ToHex() + ": " +
                              c.pszReason + "\n"),
                  std::string::npos)
            << strLog;
        EXPECT_EQ(strLog.find(" found again in file "), std::string::npos);
        // The chain work follows the links, whatever the damaged height says.
        {
            LOCK(ChainState().cs_main);
            for (const CBlockIndexEntry* pindex : ChainState().mapBlockIndex) {
                EXPECT_EQ(pindex->bnChainWork,
                          (pindex->pprev ? pindex->pprev->bnChainWork : CBigNum(0)) + pindex->GetBlockWork())
                    << pindex->GetBlockHash().ToHex();
            }
        }
        const std::string strNotice = GetChainLoadNotice();
        if (c.fLoads) {
            EXPECT_EQ(strNotice, std::string("Warning: the stored block chain is damaged at height 73 (") + c.pszReason +
                                     "). The best chain was moved back from height 90 to height 72.");
            EXPECT_NE(strLog.find("LoadBlockIndex() : " + strNotice + "\n"), std::string::npos);
            EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 72);
            EXPECT_EQ(UNDER_CS_MAIN(ChainState().hashBestChain), vMain[72].block.GetHash());
            EXPECT_EQ(StoredBestChain(), UNDER_CS_MAIN(ChainState().hashBestChain));
            for (int h = 73; h <= 90; h++)
                EXPECT_FALSE(HasTxRecord(vMain[h].block.vtx[0])) << h;
            // The damaged record was written again from the sound entry, so the next start
            // connects that stored branch again, intact.
            if (!RestartNode()) {
                ADD_FAILURE() << "the next start fails";
                continue;
            }
            EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 90);
            EXPECT_EQ(GetChainLoadNotice(), "");
            ExpectLinksStoredAndConsistent();
            for (int h = 73; h <= 90; h++)
                EXPECT_TRUE(HasTxRecord(vMain[h].block.vtx[0])) << h;
            const CBlockIndexRecord record = ReadBlockRecord(hash73);
            EXPECT_EQ(record.GetBlockHash(), hash73);
            EXPECT_EQ(record.nHeight, 73);
        } else {
            EXPECT_EQ(strNotice, std::string("Error: the stored block chain is damaged at height 73 (") + c.pszReason +
                                     ") and cannot be moved back to height 72.");
            EXPECT_EQ(StoredBestChain(), vMain[90].block.GetHash());
        }
    }
    mapArgValues.erase("-checkblocks");
    SetChainOptions(ReadChainOptions());
}

// A record whose damage its own block undoes is no fault of the chain: a header field that no
// longer hashes to the record's key comes back from the block's header, a lost block position is
// found again in the block files by the block's hash. The chain stays whole at its height, nothing
// is disconnected and no warning is given; the record is written again, so the next start has
// nothing to repair. Deep in the chain as near the tip, inside the checked range or below it.
TEST_F(LoadIndexTest, ARecordItsBlockRepairsKeepsTheWholeChain)
{
    const struct
    {
        const char* pszName;
        int nHeight;
        std::function<void(CBlockIndexRecord&)> damage;
        int nCheckBlocks;
        bool fPositionLost;
    } cases[] = {
        {"time of block 5", 5, [](CBlockIndexRecord& r) { r.nTime ^= 0x01; }, 2500, false},
        {"nonce of block 12", 12, [](CBlockIndexRecord& r) { r.nNonce ^= 0x80; }, 5, false},
        {"time of block 73", 73, [](CBlockIndexRecord& r) { r.nTime ^= 0x01; }, 5, false},
        {"previous hash of block 73", 73, [](CBlockIndexRecord& r) { r.hashPrevBlock ^= uint256(1); }, 5, false},
        {"block position outside the files", 73, [](CBlockIndexRecord& r) { r.nBlockPos = 0x7ffffff0; }, 5, true},
        {"block file number of block 5", 5, [](CBlockIndexRecord& r) { r.nFile = 7; }, 5, true},
        // Inside the file, on another block's record: only reading the block shows it.
        {"block position of another block", 73,
         [&](CBlockIndexRecord& r) { r.nBlockPos = Entry(vMain[72])->nBlockPos; }, 20, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        StartFreshChainState();
        ResetEnvironment();
        dbtest::EmptyDirectory(pathData, true);
        StartWithMainTo(90);
        const uint256 hash = vMain[c.nHeight].block.GetHash();
        const CBlockIndexRecord recordSound = ReadBlockRecord(hash);
        CBlockIndexRecord recordDamaged = recordSound;
        c.damage(recordDamaged);
        {
            CTxDB txdb("r+");
            // Under its own key, as a damaged byte of the value leaves it.
            ASSERT_TRUE(txdb.Write(std::make_pair(std::string("blockindex"), hash), recordDamaged));
            txdb.Release();
        }
        mapArgValues["-checkblocks"] = std::to_string(c.nCheckBlocks);
        SetChainOptions(ReadChainOptions());
        size_t nLogBefore = LogSinceStart().size();
        ASSERT_TRUE(RestartNode());
        std::string strLog = LogSinceStart().substr(nLogBefore);
        EXPECT_EQ(strLog.find("*** best chain broken"), std::string::npos) << strLog;
        EXPECT_EQ(strLog.find("moving best chain pointer back"), std::string::npos);
        EXPECT_EQ(strLog.find("LoadBlockIndex() : block " + hash.ToHex() + FormatString(" found again in file 1 at %u\n",
                                                                                      recordSound.nBlockPos)) !=
                      std::string::npos,
                  c.fPositionLost)
            << strLog;
        EXPECT_EQ(GetChainLoadNotice(), "");
        EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 90);
        EXPECT_EQ(UNDER_CS_MAIN(ChainState().hashBestChain), vMain[90].block.GetHash());
        EXPECT_EQ(StoredBestChain(), vMain[90].block.GetHash());
        EXPECT_EQ(UNDER_CS_MAIN(ChainState().mapBlockIndex.Contains(recordDamaged.GetBlockHash())),
                  c.fPositionLost);
        for (int h = 1; h <= 90; h++)
            EXPECT_TRUE(HasTxRecord(vMain[h].block.vtx[0])) << h;
        ExpectLinksStoredAndConsistent();
        const CBlockIndexRecord recordNow = ReadBlockRecord(hash);
        EXPECT_EQ(recordNow.hashNext, recordSound.hashNext);
        EXPECT_EQ(recordNow.nFile, recordSound.nFile);
        EXPECT_EQ(recordNow.nBlockPos, recordSound.nBlockPos);
        EXPECT_EQ(recordNow.nHeight, recordSound.nHeight);
        EXPECT_EQ(recordNow.GetBlockHash(), hash);

        nLogBefore = LogSinceStart().size();
        ASSERT_TRUE(RestartNode());
        strLog = LogSinceStart().substr(nLogBefore);
        EXPECT_EQ(strLog.find("does not hash to it"), std::string::npos);
        EXPECT_EQ(strLog.find(" found again in file "), std::string::npos);
        EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 90);
        EXPECT_EQ(GetChainLoadNotice(), "");
    }
    mapArgValues.erase("-checkblocks");
    SetChainOptions(ReadChainOptions());
}
