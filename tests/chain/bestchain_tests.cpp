#include "common/chainread.h"
#include "common/nodetestenv.h"
#include "common/recordingwallet.h"

#include "chain/bestchain.h"
#include "chain/chainoptions.h"
#include "chain/chainstate.h"
#include "chain/genesis.h"
#include "chain/status.h"
#include "script/keystore.h"
#include "script/sign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace nodetest;

namespace {

class BestChainTest : public NodeTest
{
protected:
    // The main branch up to height 90, with the side branch's first four blocks (heights 87 to 90,
    // as heavy as the tip) stored and indexed beside it.
    void StartWithSideBranchAsHeavyAsTheTip()
    {
        ASSERT_NO_FATAL_FAILURE(StartWithMainTo(90));
        ASSERT_TRUE(ImportBlocks(Blocks(vSide, 0, 4), "side-tie.dat"));
    }

    // The same with the tip moved back to main 88, below the side branch.
    void StartWithSideBranchAboveTheTip()
    {
        ASSERT_NO_FATAL_FAILURE(StartWithSideBranchAsHeavyAsTheTip());
        {
            LOCK(ChainState().cs_main);
            CTxDB txdb;
            ASSERT_TRUE(SetBestChain(vMain[88].block, txdb, Entry(vMain[88])));
        }
        ASSERT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 88);
    }

    // Makes the coinbase of the block look like a re-creation of a transaction with an unspent
    // output, so that the block cannot connect.
    static void MakeUnconnectable(const CBlock& block)
    {
        CTxDB txdb;
        ASSERT_TRUE(txdb.UpdateTxIndex(block.vtx[0].GetHash(), CTxIndexRecord(CDiskTxPos(1, 1, 1), 1)));
    }
};

TEST(BlockNotifyCommandTest, OnlyEveryPercentSIsReplacedByTheHash)
{
    uint256 hash;
    hash.SetFromHex("00000000000000000000000000000000000000000000000000000000000000ab");
    const std::string strHash = hash.ToHex();
    const struct
    {
        const char* pszCommand;
        std::string strExpected;
    } cases[] = {
        {"notify", "notify"},
        {"notify %s", "notify " + strHash},
        {"%s%s", strHash + strHash},
        {"a %s b %s", "a " + strHash + " b " + strHash},
        {"echo %d %% %S %", "echo %d %% %S %"},
        {"%%s", "%" + strHash},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatBlockNotifyCommand(c.pszCommand, hash), c.strExpected) << c.pszCommand;
    }
}

// The heavier side branch takes over in one reorganisation onto its first heavier block: the main
// branch's transactions that are not coinbases, that the side branch does not hold and that spend
// nothing the side branch spends go back to the pool, the links and the stored records follow the
// side branch, and nothing is postponed.
TEST_F(BestChainTest, HeavierSideBranchReorganises)
{
    // As heavy as the tip is not enough: stored and indexed, not the tip.
    ASSERT_NO_FATAL_FAILURE(StartWithSideBranchAsHeavyAsTheTip());
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().hashBestChain), vMain[90].block.GetHash());
    ASSERT_NE(Entry(vSide[3]), nullptr);
    EXPECT_EQ(Entry(vSide[3])->bnChainWork, UNDER_CS_MAIN(ChainState().bnTipWork));
    EXPECT_EQ(LogSinceStart().find("REORGANIZE"), std::string::npos);

    const size_t nLogBefore = LogSinceStart().size();
    ASSERT_TRUE(Process(vSide[4].block));
    const std::string strLog = LogSinceStart().substr(nLogBefore);

    EXPECT_EQ(UNDER_CS_MAIN(ChainState().hashBestChain), vSide[4].block.GetHash());
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 91);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().pindexTip), Entry(vSide[4]));
    EXPECT_NE(strLog.find("REORGANIZE: Disconnect 4 blocks; " + vMain[86].block.GetHash().ToHexPrefix(20) +
                          ".." + vMain[90].block.GetHash().ToHexPrefix(20) + "\n"),
              std::string::npos);
    EXPECT_NE(strLog.find("REORGANIZE: Connect 5 blocks; "), std::string::npos);
    EXPECT_NE(strLog.find("REORGANIZE: done\n"), std::string::npos);
    EXPECT_EQ(strLog.find("Postponing"), std::string::npos);

    // The next-block links and the records.
    std::vector<uint256> vExpected;
    for (int h = 0; h <= 86; h++)
        vExpected.push_back(vMain[h].block.GetHash());
    for (const CFixtureBlock& b : vSide)
        vExpected.push_back(b.block.GetHash());
    EXPECT_EQ(BestChainByLinks(), vExpected);
    for (int h = 87; h <= 90; h++) {
        EXPECT_EQ(Entry(vMain[h])->pnext, nullptr) << h;
    }
    ExpectLinksStoredAndConsistent();

    // The transaction index holds the side branch.
    for (const CFixtureBlock& b : vSide) {
        for (const CTransaction& tx : b.block.vtx)
            EXPECT_TRUE(HasTxRecord(tx)) << b.line.GetInt("height");
    }
    for (int h = 87; h <= 90; h++) {
        EXPECT_FALSE(HasTxRecord(vMain[h].block.vtx[0])) << h;
    }

    // Height 88's spend is in both branches: it is not in the pool. That of 89 spends the coin
    // that the side branch's 89 spends to another key: a double spend, not in the pool. That of 90
    // is only in the main branch: back in the pool. No coinbase is.
    ASSERT_EQ(vMain[88].block.vtx[1], vSide[1].block.vtx[1]);
    ASSERT_EQ(vMain[89].block.vtx[1].vin[0].prevout, vSide[2].block.vtx[1].vin[0].prevout);
    ASSERT_NE(vMain[89].block.vtx[1], vSide[2].block.vtx[1]);
    LOCK(ChainState().mempool.cs);
    EXPECT_FALSE(ChainState().mempool.HasTx(vMain[88].block.vtx[1].GetHash()));
    EXPECT_FALSE(ChainState().mempool.HasTx(vMain[89].block.vtx[1].GetHash()));
    EXPECT_TRUE(ChainState().mempool.HasTx(vMain[90].block.vtx[1].GetHash()));
    EXPECT_EQ(ChainState().mempool.mapPoolTx.size(), 1u);
}

// Once a block is in the best chain, no pool transaction may spend what it spends: such a double
// spend goes from the pool with the transactions built on it, whether the block extends the tip or
// comes with a reorganisation; what does not touch the block's coins stays.
TEST_F(BestChainTest, ABlockTakesItsDoubleSpendsAndTheirDescendantsOutOfThePool)
{
    // Main 89 and side 89 spend the coinbase of height 21 to K2 and to K3.
    const CTransaction& txMain89 = vMain[89].block.vtx[1];
    const CTransaction& txSide89 = vSide[2].block.vtx[1];
    ASSERT_EQ(txMain89.vin[0].prevout, txSide89.vin[0].prevout);
    // Pays its parent's first output on to the same key, without a fee.
    auto Child = [&](const CTransaction& txParent, const CKey& key) {
        CTransaction tx;
        tx.vin.push_back(CTxIn(txParent.GetHash(), 0));
        tx.vout.push_back(txParent.vout[0]);
        CBasicKeyStore keystore;
        EXPECT_TRUE(keystore.AddKey(key));
        EXPECT_TRUE(SignTxInput(keystore, txParent, tx, 0));
        return tx;
    };
    const CTransaction txUntouched = vMain[90].block.vtx[1];
    const struct
    {
        const char* pszCase;
        std::vector<CTransaction> vPool;
        std::vector<CBlock> vArriving;
    } cases[] = {
        {"a block on the tip", {txSide89, Child(txSide89, vKeys[3]), txUntouched}, Blocks(vMain, 89, 90)},
        {"a reorganisation", {txMain89, Child(txMain89, vKeys[2]), txUntouched}, Blocks(vSide, 0, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        StartFreshChainState();
        ResetEnvironment();
        dbtest::EmptyDirectory(pathData, true);
        ASSERT_NO_FATAL_FAILURE(StartWithMainTo(88));
        {
            LOCK(ChainState().cs_main);
            CTxDB txdb("r");
            for (const CTransaction& tx : c.vPool)
                ASSERT_TRUE(SubmitToMemPool(tx, txdb, true)) << tx.GetHash().ToHex();
        }
        ASSERT_TRUE(ImportBlocks(c.vArriving, "arriving.dat"));
        ASSERT_EQ(UNDER_CS_MAIN(ChainState().hashBestChain), c.vArriving.back().GetHash());
        std::vector<uint256> vPool;
        ChainState().mempool.ListTxHashes(vPool);
        EXPECT_EQ(vPool, std::vector<uint256>{txUntouched.GetHash()});
    }
}

// A reorganisation that fails part-way changes nothing: the database keeps the old branch (only the
// new block's own record and the invalid work are written), and so do the next-block links.
TEST_F(BestChainTest, FailedReorganisationChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartWithSideBranchAsHeavyAsTheTip());
    // Side 89 cannot connect after side 87 and 88 did.
    ASSERT_NO_FATAL_FAILURE(MakeUnconnectable(vSide[2].block));
    const std::vector<uint256> vLinksBefore = BestChainByLinks();
    std::vector<std::pair<std::string, std::string>> vBefore = DumpIndexDatabase();
    {
        LOCK(ChainState().mempool.cs);
        ASSERT_EQ(ChainState().mempool.mapPoolTx.size(), 0u);
    }

    const size_t nLogBefore = LogSinceStart().size();
    EXPECT_FALSE(Process(vSide[4].block));
    const std::string strLog = LogSinceStart().substr(nLogBefore);
    EXPECT_NE(
        strLog.find("Reorganize() : ConnectBlock " + vSide[2].block.GetHash().ToHexPrefix(20) + " failed"),
        std::string::npos);
    EXPECT_NE(strLog.find("SetBestChain() : Reorganize failed"), std::string::npos);

    EXPECT_EQ(UNDER_CS_MAIN(ChainState().hashBestChain), vMain[90].block.GetHash());
    EXPECT_EQ(BestChainByLinks(), vLinksBefore);
    ExpectLinksStoredAndConsistent();
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().bnBestInvalidWork), Entry(vSide[4])->bnChainWork);
    {
        LOCK(ChainState().mempool.cs);
        EXPECT_EQ(ChainState().mempool.mapPoolTx.size(), 0u);
    }

    std::vector<std::pair<std::string, std::string>> vAfter = DumpIndexDatabase();
    CBlockIndexRecord recordNew;
    ASSERT_TRUE(ReadBlockRecord(vSide[4].block.GetHash(), recordNew));
    EXPECT_EQ(vAfter.size(), vBefore.size() + 2);
    for (const auto& item : vBefore) {
        EXPECT_NE(std::find(vAfter.begin(), vAfter.end(), item), vAfter.end());
    }
}

// When the tip has been moved back below a branch that already outweighs it, the new block's
// branch is reorganised onto its lowest block that outweighs the tip and the blocks above that are
// connected one by one afterwards.
TEST_F(BestChainTest, BlocksAboveTheSwitchPointArePostponed)
{
    ASSERT_NO_FATAL_FAILURE(StartWithSideBranchAboveTheTip());
    ExpectLinksStoredAndConsistent();

    const size_t nLogBefore = LogSinceStart().size();
    ASSERT_TRUE(Process(vSide[4].block));
    const std::string strLog = LogSinceStart().substr(nLogBefore);

    // Side 89 is the first block heavier than main 88; side 90 and 91 are postponed.
    EXPECT_NE(strLog.find("Postponing 2 reconnects\n"), std::string::npos);
    EXPECT_NE(strLog.find("REORGANIZE: Connect 3 blocks; " + vMain[86].block.GetHash().ToHexPrefix(20) +
                          ".." + vSide[2].block.GetHash().ToHexPrefix(20) + "\n"),
              std::string::npos);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().hashBestChain), vSide[4].block.GetHash());
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 91);
    ExpectLinksStoredAndConsistent();
}

// When a postponed block fails to connect, the tip is the last block that was connected, as in the
// database; the failed block and the blocks above it are not published.
TEST_F(BestChainTest, FailedPostponedReconnectPublishesTheLastConnectedBlock)
{
    ASSERT_NO_FATAL_FAILURE(StartWithSideBranchAboveTheTip());
    // Side 90 cannot connect.
    ASSERT_NO_FATAL_FAILURE(MakeUnconnectable(vSide[3].block));

    const size_t nLogBefore = LogSinceStart().size();
    EXPECT_TRUE(Process(vSide[4].block));
    const std::string strLog = LogSinceStart().substr(nLogBefore);
    EXPECT_NE(strLog.find("Postponing 2 reconnects\n"), std::string::npos);

    EXPECT_EQ(UNDER_CS_MAIN(ChainState().pindexTip), Entry(vSide[2]));
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().hashBestChain), vSide[2].block.GetHash());
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 89);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().bnTipWork), Entry(vSide[2])->bnChainWork);
    EXPECT_EQ(Entry(vSide[2])->pnext, nullptr);
    ExpectLinksStoredAndConsistent();
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().bnBestInvalidWork), Entry(vSide[3])->bnChainWork);
    EXPECT_NE(
        strLog.find("SetBestChain: new best=" + vSide[2].block.GetHash().ToHexPrefix(20) + "  height=89"),
        std::string::npos);
}

// Blocks that fail to connect leave the database as it was, apart from their own index records and
// the best invalid work, which rises to the work of their chain.
TEST_F(BestChainTest, BadBlockLeavesTheDatabaseAndRaisesTheInvalidWork)
{
    StartWithMainTo(90);
    for (const char* pszName : {"overpaid-coinbase", "double-spend", "immature-spend", "bad-signature"}) {
        SCOPED_TRACE(pszName);
        const CFixtureBlock& bad = mapBad.at(pszName);
        const uint256 hashBad = bad.block.GetHash();
        std::vector<std::pair<std::string, std::string>> vBefore = DumpIndexDatabase();

        EXPECT_FALSE(Process(bad.block));

        EXPECT_EQ(UNDER_CS_MAIN(ChainState().hashBestChain), vMain[90].block.GetHash());
        EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 90);
        EXPECT_EQ(Entry(vMain[90])->pnext, nullptr);
        ASSERT_NE(Entry(bad), nullptr);
        EXPECT_EQ(UNDER_CS_MAIN(ChainState().bnBestInvalidWork), Entry(bad)->bnChainWork);
        {
            CTxDB txdb("r");
            CBigNum bnStored;
            ASSERT_TRUE(txdb.ReadBestInvalidWorkRecord(bnStored));
            EXPECT_EQ(bnStored, Entry(bad)->bnChainWork);
        }

        // What changed: the bad block's own record and the invalid work, nothing else.
        std::vector<std::pair<std::string, std::string>> vAfter = DumpIndexDatabase();
        CBlockIndexRecord record;
        ASSERT_TRUE(ReadBlockRecord(hashBad, record));
        auto IsExpectedChange = [&](const std::pair<std::string, std::string>& item) {
            CDataStream ssKey(item.first.data(), item.first.data() + item.first.size(), SERIAL_DISK,
                              CLIENT_VERSION_NUMBER);
            std::string strType;
            ssKey >> strType;
            if (strType == "bnBestInvalidWork") return true;
            if (strType != "blockindex") return false;
            uint256 hash;
            ssKey >> hash;
            return hash == hashBad;
        };
        std::vector<std::pair<std::string, std::string>> vBeforeRest, vAfterRest;
        for (const auto& item : vBefore)
            if (!IsExpectedChange(item)) vBeforeRest.push_back(item);
        for (const auto& item : vAfter)
            if (!IsExpectedChange(item)) vAfterRest.push_back(item);
        EXPECT_EQ(vAfterRest, vBeforeRest);
    }
}

// Out of the initial sync, a new tip runs -blocknotify with its hash and gives the wallets its
// locator; during the sync neither happens.
TEST_F(BestChainTest, BlockNotifyRunsOnceOutOfInitialSync)
{
    const fs::path pathScript = dbtest::SideDirectory() / "notify.sh";
    const fs::path pathOut = dbtest::SideDirectory() / "notified.txt";
    {
        std::string strScript = "#!/bin/sh\necho \"$1\" >> \"" + pathOut.string() + "\"\n";
        WriteBytes(pathScript, std::vector<unsigned char>(strScript.begin(), strScript.end()));
    }
    mapArgValues["-blocknotify"] = "sh " + pathScript.string() + " %s";
    SetChainOptions(ReadChainOptions());
    chaintest::CRecordingWallet wallet;

    // Blocks of 2013 on today's clock: the initial sync.
    StartWithMainTo(89);
    RegisterWallet(&wallet);
    ASSERT_TRUE(IsInitialSync());

    // With the clock set just after the last block, its block is recent.
    SetTimeOverride(vMain[90].block.GetBlockTime() + 60);
    ASSERT_TRUE(Process(vMain[90].block));
    ASSERT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 90);

    // The command runs on a thread of its own; wait for its line.
    std::string strOut;
    for (int i = 0; i < 600 && strOut.find('\n') == std::string::npos; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        strOut = dbtest::ReadWholeFile(pathOut);
    }
    EXPECT_EQ(strOut, vMain[90].block.GetHash().ToHex() + "\n");
    ASSERT_EQ(wallet.vBestBlocks.size(), 1u);
    ASSERT_FALSE(wallet.vBestBlocks[0].vHave.empty());
    EXPECT_EQ(wallet.vBestBlocks[0].vHave[0], vMain[90].block.GetHash());
    mapArgValues.erase("-blocknotify");
    SetChainOptions(ReadChainOptions());
    UnregisterWallet(&wallet);
}

// The count of recent blocks above version 1 is a log line out of the initial sync and nothing
// during it; either way the tip is published with its own log line.
TEST_F(BestChainTest, VersionCountIsLoggedOnlyOutOfInitialSync)
{
    StartWithMainTo(90);
    // The entries from height 1 to 87 claim version 2, except the one at height 10. (Only in memory:
    // an entry's record is keyed by the hash of its fields, so no entry whose record is written
    // below, those of heights 88 and 89, is changed.)
    for (int h = 1; h <= 87; h++)
        Entry(vMain[h])->nVersion = h == 10 ? 1 : 2;

    const struct
    {
        int nHeight;
        int64_t nClock;
        const char* pszExpected;
    } cases[] = {
        // Two days after the tip's block: the initial sync. The tip moves back without connecting.
        {88, vMain[90].block.GetBlockTime() + 2 * 24 * 60 * 60, nullptr},
        // Just after the block: out of the sync. Of heights 89 down to 0, those of 1 to 87 but 10.
        {89, vMain[89].block.GetBlockTime() + 60, "SetBestChain: 86 of last 100 blocks above version 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nHeight);
        SetTimeOverride(c.nClock);
        const size_t nLogBefore = LogSinceStart().size();
        {
            LOCK(ChainState().cs_main);
            CTxDB txdb;
            ASSERT_TRUE(SetBestChain(vMain[c.nHeight].block, txdb, Entry(vMain[c.nHeight])));
        }
        const std::string strLog = LogSinceStart().substr(nLogBefore);
        EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), c.nHeight);
        EXPECT_NE(strLog.find("SetBestChain: new best=" + vMain[c.nHeight].block.GetHash().ToHexPrefix(20) +
                              "  height=" + std::to_string(c.nHeight)),
                  std::string::npos);
        if (c.pszExpected)
            EXPECT_EQ(CountOccurrences(strLog, c.pszExpected), 1u);
        else
            EXPECT_EQ(strLog.find("blocks above version"), std::string::npos);
    }
    ExpectLinksStoredAndConsistent();
}

// Each block that becomes the tip tells the wallets about the coinbase of the tip before it, the one
// that an earlier block connected in the same state: a restarted node, whose state is built anew,
// has none for the first block it connects, whatever the state before it connected.
TEST_F(BestChainTest, FirstNewTipOfAFreshStateReportsNoEarlierCoinbase)
{
    chaintest::CRecordingWallet wallet;
    ASSERT_NO_FATAL_FAILURE(StartWithMainTo(87));
    RegisterWallet(&wallet);
    ASSERT_TRUE(Process(vMain[88].block));
    EXPECT_EQ(wallet.vUpdated, std::vector<uint256>{vMain[87].block.vtx[0].GetHash()});
    UnregisterWallet(&wallet);

    ASSERT_TRUE(RestartNode());
    ASSERT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 88);
    chaintest::CRecordingWallet walletAfter;
    RegisterWallet(&walletAfter);
    ASSERT_TRUE(Process(vMain[89].block));
    ASSERT_TRUE(Process(vMain[90].block));
    EXPECT_EQ(walletAfter.vUpdated, (std::vector<uint256>{uint256(), vMain[89].block.vtx[0].GetHash()}));
    UnregisterWallet(&walletAfter);
}

TEST_F(BestChainTest, BlockAlreadyIndexedIsNotAddedAgain)
{
    ASSERT_TRUE(StartNode());
    const size_t nIndexed = UNDER_CS_MAIN(ChainState().mapBlockIndex.size());
    CBlock genesis = BuildGenesisBlock();
    LOCK(ChainState().cs_main);
    EXPECT_FALSE(AddToBlockIndex(genesis, 1, 8));
    EXPECT_NE(
        LogSinceStart().find("AddToBlockIndex() : " + genesis.GetHash().ToHexPrefix(20) + " already exists"),
        std::string::npos);
    EXPECT_EQ(ChainState().mapBlockIndex.size(), nIndexed);
}

} // namespace
