#include "chain/connectedchain.h"
#include "common/chainread.h"
#include "common/logcapture.h"

#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/connectblock.h"
#include "chain/txdb.h"
#include "chain/walletregistry.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace chaintest;

namespace {

using ConnectBlockTest = ConnectedChainTest;

std::string ShortHash(const uint256& hash)
{
    return hash.ToHexPrefix(10);
}

// After the whole main branch is connected, every transaction has a record at its own place in the
// block files, and every output is marked spent exactly by the transaction of the chain that spends
// it, with that transaction's position.
TEST_F(ConnectBlockTest, TheMainBranchConnectsAndEverySpendIsRecorded)
{
    ConnectMainTo(90);
    ASSERT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 90);

    // The spender of every outpoint that the branch spends, and every transaction's record.
    std::map<COutPoint, uint256> mapSpender;
    std::map<uint256, CTxIndexRecord> mapRecords;
    for (int h = 1; h <= 90; h++) {
        const CBlockIndexEntry* pindex = Entry(vMain[h]);
        for (const CTransaction& tx : vMain[h].block.vtx) {
            const uint256 hash = tx.GetHash();
            CTxIndexRecord txindex = ReadRecord(hash);
            ASSERT_FALSE(txindex.IsNull()) << "height " << h;
            EXPECT_EQ(txindex.diskPos.nFile, pindex->nFile);
            EXPECT_EQ(txindex.diskPos.nBlockPos, pindex->nBlockPos);
            ASSERT_EQ(txindex.vSpent.size(), tx.vout.size());
            // The recorded position holds the transaction itself.
            CTransaction txRead;
            ASSERT_TRUE(ReadTransactionFromDisk(txRead, txindex.diskPos));
            EXPECT_EQ(txRead, tx) << "height " << h;
            mapRecords[hash] = txindex;
            if (!tx.IsCoinbase()) {
                for (const CTxIn& txin : tx.vin)
                    ASSERT_TRUE(mapSpender.emplace(txin.prevout, hash).second);
            }
        }
    }
    // Block 60 holds exactly the most signature operations a block may have; block 51 spends in
    // its second transaction an output of its first.
    unsigned int nSigOps60 = 0;
    for (const CTransaction& tx : vMain[60].block.vtx)
        nSigOps60 += tx.GetBasicSigOpCount();
    EXPECT_EQ(nSigOps60, MAX_BLOCK_SIGOPS);
    EXPECT_EQ(mapSpender.at(MainOutPoint(51, 1, 0)), vMain[51].block.vtx[2].GetHash());

    size_t nSpent = 0;
    for (const auto& [hash, txindex] : mapRecords) {
        for (uint32_t n = 0; n < txindex.vSpent.size(); n++) {
            auto mi = mapSpender.find(COutPoint(hash, n));
            if (mi == mapSpender.end()) {
                EXPECT_TRUE(txindex.vSpent[n].IsNull()) << hash.ToHex() << ":" << n;
                continue;
            }
            EXPECT_EQ(txindex.vSpent[n], mapRecords.at(mi->second).diskPos) << hash.ToHex() << ":" << n;
            nSpent++;
        }
    }
    EXPECT_EQ(nSpent, mapSpender.size());

    // The genesis output is never connected.
    EXPECT_TRUE(ReadRecord(vMain[0].block.vtx[0].GetHash()).IsNull());

    // Every block's record names its successor; the tip's names none.
    for (int h = 0; h < 90; h++) {
        EXPECT_EQ(ReadBlockRecord(vMain[h].block.GetHash()).hashNext, vMain[h + 1].block.GetHash()) << h;
    }
    EXPECT_TRUE(ReadBlockRecord(vMain[90].block.GetHash()).hashNext.IsNull());
}

// Each block, once connected, is disconnected again and the database is then byte for byte what it
// was before the block was connected; connected again, the chain goes on.
TEST_F(ConnectBlockTest, DisconnectingTheTipRestoresTheRecordsExactly)
{
    StartChain();
    for (int h = 1; h <= 90; h++) {
        CBlockIndexEntry* pindex = AddToIndex(vMain[h].block);
        const auto vBefore = DumpIndexDatabase();
        ASSERT_TRUE(ConnectTip(pindex)) << h;
        ASSERT_NE(DumpIndexDatabase(), vBefore) << h;
        ASSERT_TRUE(DisconnectTip()) << h;
        ASSERT_EQ(DumpIndexDatabase(), vBefore) << h;
        ASSERT_TRUE(ConnectTip(pindex)) << h;
    }
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 90);
}

// A coinbase-only block leaves nothing behind: its coinbase's record is gone and the parent names
// no successor.
TEST_F(ConnectBlockTest, DisconnectingACoinbaseOnlyBlock)
{
    ConnectMainTo(3);
    const uint256 hashCoinbase = vMain[3].block.vtx[0].GetHash();
    ASSERT_FALSE(ReadRecord(hashCoinbase).IsNull());
    ASSERT_EQ(ReadBlockRecord(vMain[2].block.GetHash()).hashNext, vMain[3].block.GetHash());

    ASSERT_TRUE(DisconnectTip());
    EXPECT_TRUE(ReadRecord(hashCoinbase).IsNull());
    EXPECT_TRUE(ReadBlockRecord(vMain[2].block.GetHash()).hashNext.IsNull());
    EXPECT_FALSE(ReadRecord(vMain[2].block.vtx[0].GetHash()).IsNull());
}

// The blocks on the main tip that break a rule only the connection can check, and two that break a
// rule of CheckBlock (which the connection runs again): each fails with its own text and, once the
// transaction is aborted, the database is as it was. No wallet hears of them.
TEST_F(ConnectBlockTest, BadBlocksFailAndLeaveTheDatabaseAsItWas)
{
    ConnectMainTo(90);
    CRecordingWallet wallet;
    RegisterWallet(&wallet);

    struct CCase
    {
        std::string strName;
        std::string strLog; // the error line expected; empty: the failure logs no error at all
        int nTx;            // the transaction charged with 100 points, or -1
    };
    // The second spend of the coinbase of height 1, which height 31 spent first.
    const CDiskTxPos posFirstSpend = ReadRecord(vMain[31].block.vtx[1].GetHash()).diskPos;
    const std::vector<CCase> vCases = {
        {"overpaid-coinbase",
         FormatString("ERROR: ConnectBlock() : coinbase pays too much (actual=%" PRId64 " vs limit=%" PRId64
                      ")\n",
                      mapBad.at("overpaid-coinbase").block.vtx[0].GetValueOut(),
                      mapBad.at("overpaid-coinbase").block.vtx[0].GetValueOut() - 1),
         -1},
        {"immature-spend", "ERROR: ConnectInputs() : tried to spend coinbase at depth 29\n", -1},
        {"double-spend",
         "ERROR: ConnectInputs() : " + ShortHash(mapBad.at("double-spend").block.vtx[1].GetHash()) +
             " prev tx already used at " + posFirstSpend.ToString() + "\n",
         -1},
        {"bad-signature",
         "ERROR: ConnectInputs() : " + ShortHash(mapBad.at("bad-signature").block.vtx[1].GetHash()) +
             " VerifySignature failed\n",
         1},
        {"merkle-mismatch", "ERROR: CheckBlock() : hashMerkleRoot mismatch\n", -1},
        {"sigops-20001", "ERROR: CheckBlock() : out-of-bounds SigOpCount\n", -1},
    };
    for (const CCase& c : vCases) {
        SCOPED_TRACE(c.strName);
        CBlockIndexEntry* pindex = AddToIndex(mapBad.at(c.strName).block);
        const auto vBefore = DumpIndexDatabase();
        bool fConnected = true;
        std::string strLog = CaptureDebugLog([&] { fConnected = ConnectTip(pindex); });
        EXPECT_FALSE(fConnected);
        if (c.strLog.empty()) {
            EXPECT_EQ(strLog.find("ERROR"), std::string::npos) << strLog;
        } else {
            EXPECT_NE(strLog.find(c.strLog), std::string::npos) << strLog;
        }
        EXPECT_EQ(DumpIndexDatabase(), vBefore);
        EXPECT_EQ(UNDER_CS_MAIN(ChainState().pindexTip), Entry(vMain[90]));
        EXPECT_EQ(pindex->pprev->pnext, nullptr);
        if (c.nTx >= 0) {
            EXPECT_EQ(mapBlocks.at(pindex->GetBlockHash()).vtx[c.nTx].nPenalty, 100);
        }
    }
    EXPECT_TRUE(wallet.vOffers.empty());

    // The chain still grows after the refusals: the tip block disconnects and connects again.
    ASSERT_TRUE(DisconnectTip());
    EXPECT_TRUE(ConnectTip(Entry(vMain[90])));
}

// A connected block is offered to every registered wallet, transaction by transaction in block
// order, with the block and the update flag; the wallet is not asked to find the block itself.
TEST_F(ConnectBlockTest, ConnectedTransactionsAreOfferedToTheWallets)
{
    ConnectMainTo(50);
    CRecordingWallet wallet;
    RegisterWallet(&wallet);
    CBlockIndexEntry* pindex = AddToIndex(vMain[51].block);
    const CBlock* pblock = &mapBlocks.at(pindex->GetBlockHash());
    ASSERT_TRUE(ConnectTip(pindex));

    ASSERT_EQ(wallet.vOffers.size(), 3u);
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(wallet.vOffers[i].tx, vMain[51].block.vtx[i]);
        EXPECT_EQ(wallet.vOffers[i].pblock, pblock);
        EXPECT_TRUE(wallet.vOffers[i].fUpdate);
        EXPECT_FALSE(wallet.vOffers[i].fFindBlock);
    }
}

// A reorganisation in one database transaction, as the best-chain code makes it: the four blocks of
// the main branch above the fork are disconnected, tip first, and the five of the heavier side
// branch connected. The transaction both branches hold is indexed at its side-branch place, the
// coinbase both branches spend is spent by the side branch, and what only the main branch spent is
// unspent again.
TEST_F(ConnectBlockTest, ReorganisationAcrossTheFixtureFork)
{
    ConnectMainTo(90);
    ASSERT_EQ(vSide.size(), 5u);
    std::vector<CBlockIndexEntry*> vSideEntries;
    for (const CFixtureBlock& b : vSide)
        vSideEntries.push_back(AddToIndex(b.block));
    ASSERT_EQ(vSideEntries.front()->pprev, Entry(vMain[86]));

    {
        LOCK(ChainState().cs_main);
        CTxDB txdb;
        ASSERT_TRUE(txdb.TxnBegin());
        for (int h = 90; h >= 87; h--) {
            CBlock block;
            ASSERT_TRUE(ReadBlockFromDisk(block, Entry(vMain[h])->nFile, Entry(vMain[h])->nBlockPos, true));
            ASSERT_TRUE(DisconnectBlock(block, txdb, Entry(vMain[h]))) << h;
        }
        for (CBlockIndexEntry* pindex : vSideEntries) {
            ASSERT_TRUE(ConnectBlock(mapBlocks.at(pindex->GetBlockHash()), txdb, pindex)) << pindex->nHeight;
        }
        ASSERT_TRUE(txdb.WriteHashBestChain(vSideEntries.back()->GetBlockHash()));
        ASSERT_TRUE(txdb.TxnCommit());
    }

    auto PosOf = [&](const CFixtureBlock& b, int nTx) {
        const CBlockIndexEntry* pindex = Entry(b);
        CTxIndexRecord txindex = ReadRecord(b.block.vtx[nTx].GetHash());
        EXPECT_EQ(txindex.diskPos.nBlockPos, pindex->nBlockPos);
        return txindex.diskPos;
    };
    const CFixtureBlock& side88 = vSide[1];
    const CFixtureBlock& side89 = vSide[2];
    const CFixtureBlock& side90 = vSide[3];
    ASSERT_EQ(side88.block.vtx[1], vMain[88].block.vtx[1]);

    // The shared transaction: indexed where the side branch holds it, and it spends what it did.
    EXPECT_EQ(ReadRecord(MainOutPoint(20, 0, 0).hash).vSpent[0], PosOf(side88, 1));
    EXPECT_EQ(ReadRecord(MainOutPoint(21, 0, 0).hash).vSpent[0], PosOf(side89, 1));
    EXPECT_TRUE(ReadRecord(MainOutPoint(22, 0, 0).hash).vSpent[0].IsNull());
    EXPECT_EQ(ReadRecord(MainOutPoint(23, 0, 0).hash).vSpent[0], PosOf(side90, 1));
    // What only the main branch held is gone from the index.
    for (int h = 87; h <= 90; h++) {
        EXPECT_TRUE(ReadRecord(vMain[h].block.vtx[0].GetHash()).IsNull()) << h;
    }
    EXPECT_TRUE(ReadRecord(vMain[89].block.vtx[1].GetHash()).IsNull());
    EXPECT_TRUE(ReadRecord(vMain[90].block.vtx[1].GetHash()).IsNull());
    for (const CFixtureBlock& b : vSide) {
        EXPECT_FALSE(ReadRecord(b.block.vtx[0].GetHash()).IsNull());
    }

    // The successor hashes follow the side branch from the fork on.
    EXPECT_EQ(ReadBlockRecord(vMain[86].block.GetHash()).hashNext, vSide[0].block.GetHash());
    for (int h = 87; h <= 90; h++) {
        EXPECT_TRUE(ReadBlockRecord(vMain[h].block.GetHash()).hashNext.IsNull()) << h;
    }
    for (size_t i = 0; i + 1 < vSide.size(); i++) {
        EXPECT_EQ(ReadBlockRecord(vSide[i].block.GetHash()).hashNext, vSide[i + 1].block.GetHash());
    }
    EXPECT_TRUE(ReadBlockRecord(vSide.back().block.GetHash()).hashNext.IsNull());
}

// A block may not re-create a transaction that still has unspent outputs, from the second after
// the switch time on (the entry's time decides). Connecting a connected block again is such a
// re-creation while its coinbase is unspent; the coinbase of height 1, whose one output height 31
// spent, may be re-created.
TEST_F(ConnectBlockTest, ReCreatingATransactionWithUnspentOutputs)
{
    ConnectMainTo(90);
    ASSERT_EQ(vMain[87].block.vtx.size(), 1u);
    ASSERT_EQ(vMain[1].block.vtx.size(), 1u);
    ASSERT_GT(vMain[1].block.nTime, P2SH_SWITCH_TIME);
    struct CCase
    {
        int nHeight;
        uint32_t nTime;
        bool fResult;
    };
    const std::vector<CCase> vCases = {
        {87, P2SH_SWITCH_TIME + 1, false},
        {87, P2SH_SWITCH_TIME, true},
        {1, P2SH_SWITCH_TIME + 1, true},
    };
    for (const CCase& c : vCases) {
        SCOPED_TRACE(testing::Message() << c.nHeight << " at " << c.nTime);
        CBlockIndexEntry entry = *Entry(vMain[c.nHeight]);
        entry.nTime = c.nTime;
        const auto vBefore = DumpIndexDatabase();
        CTxDB txdb;
        ASSERT_TRUE(txdb.TxnBegin());
        bool fResult = !c.fResult;
        std::string strLog = CaptureDebugLog(
            [&] { fResult = UNDER_CS_MAIN(ConnectBlock(vMain[c.nHeight].block, txdb, &entry)); });
        EXPECT_EQ(fResult, c.fResult);
        if (c.fResult) {
            EXPECT_EQ(strLog.find("ERROR"), std::string::npos) << strLog;
        } else {
            EXPECT_NE(strLog.find("ERROR: ConnectBlock() : tried to overwrite transaction " +
                                  ShortHash(vMain[c.nHeight].block.vtx[0].GetHash()) +
                                  " with unspent outputs\n"),
                      std::string::npos)
                << strLog;
        }
        txdb.TxnAbort();
        txdb.Release();
        EXPECT_EQ(DumpIndexDatabase(), vBefore);
    }
}

// A block whose legacy count is exactly the limit and whose pay-to-script-hash input adds the 3 of
// its redeem script: refused (100 points) when stamped at or after the switch time, which counts
// them; one second before it, neither counted nor evaluated, and the block connects.
TEST_F(ConnectBlockTest, PayToScriptHashSigOpsCountFromTheSwitchTime)
{
    ConnectMainTo(90);
    const CFixtureBlock& bad = mapBad.at("p2sh-sigops");
    CBlockIndexEntry* pindex = AddToIndex(bad.block);
    ASSERT_GT(pindex->nTime, P2SH_SWITCH_TIME);
    const struct
    {
        uint32_t nTime;
        bool fConnects;
    } cases[] = {
        {pindex->nTime, false},
        {P2SH_SWITCH_TIME, false},
        {P2SH_SWITCH_TIME - 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nTime);
        CBlockIndexEntry entry = *pindex;
        entry.nTime = c.nTime;
        const CBlock block = bad.block;
        const auto vBefore = DumpIndexDatabase();
        CTxDB txdb;
        ASSERT_TRUE(txdb.TxnBegin());
        bool fConnected = !c.fConnects;
        std::string strLog =
            CaptureDebugLog([&] { fConnected = UNDER_CS_MAIN(ConnectBlock(block, txdb, &entry)); });
        txdb.TxnAbort();
        txdb.Release();
        EXPECT_EQ(fConnected, c.fConnects);
        if (c.fConnects) {
            EXPECT_EQ(strLog.find("ERROR"), std::string::npos) << strLog;
            EXPECT_EQ(block.nPenalty, 0);
        } else {
            EXPECT_NE(strLog.find("ERROR: ConnectBlock() : too many sigops\n"), std::string::npos) << strLog;
            EXPECT_EQ(block.nPenalty, 100);
        }
        EXPECT_EQ(DumpIndexDatabase(), vBefore);
    }
}

// Disconnecting a spend that the index cannot account for fails with its own text, and the
// aborted transaction leaves the database as it was.
TEST_F(ConnectBlockTest, DisconnectingAnUnaccountableSpendFails)
{
    ConnectMainTo(31);
    struct CCase
    {
        COutPoint prevout;
        std::string strLog;
    };
    const std::vector<CCase> vCases = {
        // Output 5 of a transaction with two outputs.
        {MainOutPoint(31, 1, 5), "ERROR: DisconnectInputs() : prevout.n out of range\n"},
        // A transaction the index does not know.
        {COutPoint(uint256(12345), 0), "ERROR: DisconnectInputs() : ReadTxIndex failed\n"},
    };
    ASSERT_EQ(vMain[31].block.vtx[1].vout.size(), 2u);
    for (const CCase& c : vCases) {
        SCOPED_TRACE(c.strLog);
        CTransaction tx;
        // A first input that is undone (the spend of the coinbase of height 1 by height 31), so
        // that the failure comes after a change.
        tx.vin.push_back(CTxIn(MainOutPoint(1, 0, 0)));
        tx.vin.push_back(CTxIn(c.prevout));
        tx.vout.push_back(CTxOut(1, CScript()));

        const auto vBefore = DumpIndexDatabase();
        CTxDB txdb;
        ASSERT_TRUE(txdb.TxnBegin());
        bool fResult = true;
        std::string strLog = CaptureDebugLog([&] { fResult = DisconnectInputs(tx, txdb); });
        EXPECT_FALSE(fResult);
        EXPECT_NE(strLog.find(c.strLog), std::string::npos) << strLog;
        txdb.TxnAbort();
        txdb.Release();
        EXPECT_EQ(DumpIndexDatabase(), vBefore);
    }
}

} // namespace
