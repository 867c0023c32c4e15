#include "chain/connectedchain.h"
#include "common/chainread.h"
#include "common/logcapture.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/mempool.h"
#include "chain/merkletx.h"
#include "chain/policy.h"
#include "chain/txdb.h"
#include "script/sign.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace chaintest;

namespace {

using MerkleTxTest = ConnectedChainTest;

// Depths count from 1 in the best block; a coinbase counts as mature from depth 50.
TEST_F(MerkleTxTest, DepthAndMaturity)
{
    LOCK(ChainState().cs_main);
    ConnectMainTo(90);
    struct CCase
    {
        int nHeight;
        int nTx;
        int nDepth;
        int nUntilMature;
    };
    const std::vector<CCase> vCases = {
        {90, 0, 1, 49},
        {42, 0, 49, 1},
        {41, 0, 50, 0},
        {1, 0, 90, 0},
        // Not a coinbase: never waits.
        {90, 1, 1, 0},
    };
    for (const CCase& c : vCases) {
        SCOPED_TRACE(testing::Message() << c.nHeight << "/" << c.nTx);
        const CBlock& block = vMain[c.nHeight].block;
        CMerkleBranchTx mtx(block.vtx[c.nTx]);
        EXPECT_EQ(mtx.BlocksUntilMature(), c.nTx == 0 ? 50 : 0);
        EXPECT_EQ(mtx.SetMerkleBranch(&block), c.nDepth);
        EXPECT_EQ(mtx.hashBlock, block.GetHash());
        EXPECT_EQ(mtx.nPosInBlock, c.nTx);
        CBlockIndexEntry* pindex = nullptr;
        EXPECT_EQ(mtx.GetChainDepth(pindex), c.nDepth);
        EXPECT_EQ(pindex, Entry(vMain[c.nHeight]));
        EXPECT_EQ(mtx.BlocksUntilMature(), c.nUntilMature);
    }
}

// Without a block the transaction index names it, and the block is read from its file.
TEST_F(MerkleTxTest, SetMerkleBranchFindsTheBlockThroughTheIndex)
{
    LOCK(ChainState().cs_main);
    ConnectMainTo(60);
    const CBlock& block = vMain[51].block;
    CMerkleBranchTx mtx(block.vtx[2]);
    EXPECT_EQ(mtx.SetMerkleBranch(), 10);
    EXPECT_EQ(mtx.hashBlock, block.GetHash());
    EXPECT_EQ(mtx.nPosInBlock, 2);
    EXPECT_EQ(mtx.vMerkleBranch, block.ExtractMerkleBranch(2));
    EXPECT_EQ(CBlock::EvaluateMerkleBranch(mtx.GetHash(), mtx.vMerkleBranch, 2), block.hashMerkleRoot);
}

TEST_F(MerkleTxTest, SetMerkleBranchOfATransactionOutsideTheBlock)
{
    LOCK(ChainState().cs_main);
    ConnectMainTo(52);
    CMerkleBranchTx mtx(vMain[51].block.vtx[1]);
    mtx.vMerkleBranch.push_back(uint256(1));
    mtx.nPosInBlock = 3;
    int nDepth = -1;
    std::string strLog =
        CaptureDebugLog([&] { nDepth = UNDER_CS_MAIN(mtx.SetMerkleBranch(&vMain[52].block)); });
    EXPECT_EQ(nDepth, 0);
    EXPECT_EQ(mtx.nPosInBlock, -1);
    EXPECT_TRUE(mtx.vMerkleBranch.empty());
    EXPECT_EQ(mtx.hashBlock, vMain[52].block.GetHash());
    EXPECT_NE(strLog.find("ERROR: SetMerkleBranch() : couldn't find tx in block\n"), std::string::npos)
        << strLog;
    CBlockIndexEntry* pindex = nullptr;
    EXPECT_EQ(mtx.GetChainDepth(pindex), 0);

    // A transaction the index does not know: nothing is read and nothing changes.
    CTransaction tx;
    tx.vin.push_back(CTxIn(COutPoint(uint256(3), 0)));
    tx.vout.push_back(CTxOut(1, CScript()));
    CMerkleBranchTx mtxUnknown(tx);
    strLog = CaptureDebugLog([&] { nDepth = UNDER_CS_MAIN(mtxUnknown.SetMerkleBranch()); });
    EXPECT_EQ(nDepth, 0);
    EXPECT_TRUE(mtxUnknown.hashBlock.IsNull());
    EXPECT_EQ(mtxUnknown.nPosInBlock, -1);
    EXPECT_EQ(strLog.find("ERROR"), std::string::npos) << strLog;
}

// A branch that does not lead to the block's root gives depth 0 every time; a right one is hashed
// once, and later calls trust it.
TEST_F(MerkleTxTest, TheBranchCheckIsRememberedOnlyWhenItPasses)
{
    LOCK(ChainState().cs_main);
    ConnectMainTo(60);
    const CBlock& block = vMain[51].block;
    CMerkleBranchTx mtx(block.vtx[1]);
    ASSERT_EQ(mtx.SetMerkleBranch(&block), 10);

    CMerkleBranchTx mtxWrong = mtx;
    mtxWrong.vMerkleBranch[0] = uint256(1);
    CBlockIndexEntry* pindex = nullptr;
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(mtxWrong.GetChainDepth(pindex), 0);
        EXPECT_FALSE(mtxWrong.fMerkleChecked);
        EXPECT_EQ(pindex, nullptr);
    }

    EXPECT_FALSE(mtx.fMerkleChecked);
    EXPECT_EQ(mtx.GetChainDepth(pindex), 10);
    EXPECT_TRUE(mtx.fMerkleChecked);
    // Checked: the branch is not hashed again.
    mtx.vMerkleBranch[0] = uint256(1);
    EXPECT_EQ(mtx.GetChainDepth(pindex), 10);
    // A copy keeps the flag; a record read back starts unchecked.
    CMerkleBranchTx mtxCopy = mtx;
    EXPECT_TRUE(mtxCopy.fMerkleChecked);
}

// A block that leaves the best chain takes its transactions' depth to 0; back in it, they count
// again. A block of a side branch has no depth.
TEST_F(MerkleTxTest, DepthFollowsTheBestChain)
{
    LOCK(ChainState().cs_main);
    ConnectMainTo(90);
    std::vector<CMerkleBranchTx> vTx;
    for (int h = 88; h <= 90; h++) {
        vTx.emplace_back(vMain[h].block.vtx[0]);
        ASSERT_EQ(vTx.back().SetMerkleBranch(&vMain[h].block), 91 - h);
    }
    auto Depths = [&] {
        LOCK(ChainState().cs_main);
        std::vector<int> vDepths;
        for (const CMerkleBranchTx& mtx : vTx) {
            CBlockIndexEntry* pindex = nullptr;
            vDepths.push_back(mtx.GetChainDepth(pindex));
        }
        return vDepths;
    };

    ASSERT_TRUE(DisconnectTip());
    ASSERT_TRUE(DisconnectTip());
    EXPECT_EQ(Depths(), (std::vector<int>{1, 0, 0}));

    ASSERT_TRUE(ConnectTip(Entry(vMain[89])));
    ASSERT_TRUE(ConnectTip(Entry(vMain[90])));
    EXPECT_EQ(Depths(), (std::vector<int>{3, 2, 1}));

    AddToIndex(vSide[0].block);
    CMerkleBranchTx mtxSide(vSide[0].block.vtx[0]);
    EXPECT_EQ(mtxSide.SetMerkleBranch(&vSide[0].block), 0);
    CBlockIndexEntry* pindex = nullptr;
    EXPECT_EQ(mtxSide.GetChainDepth(pindex), 0);
    EXPECT_EQ(pindex, nullptr);
}

// The record: the transaction, the block hash, the branch, the position; the check flag is not
// written.
TEST_F(MerkleTxTest, SerializedForm)
{
    CMerkleBranchTx mtx(vMain[1].block.vtx[0]);
    mtx.hashBlock = uint256(0x1122);
    mtx.vMerkleBranch = {uint256(3), uint256(4)};
    mtx.nPosInBlock = 0x01020304;
    mtx.fMerkleChecked = true;

    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ss << mtx;
    CDataStream ssTx(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ssTx << static_cast<const CTransaction&>(mtx);
    const std::string str = ss.str();
    ASSERT_EQ(str.size(), ssTx.size() + 32 + 1 + 64 + 4);
    EXPECT_EQ(str.substr(0, ssTx.size()), ssTx.str());
    EXPECT_EQ(str.substr(ssTx.size(), 2), std::string("\x22\x11", 2));
    EXPECT_EQ(static_cast<unsigned char>(str[ssTx.size() + 32]), 2u);
    EXPECT_EQ(str.substr(str.size() - 4), std::string("\x04\x03\x02\x01", 4));

    CMerkleBranchTx mtxRead;
    mtxRead.fMerkleChecked = true;
    ss >> mtxRead;
    EXPECT_EQ(static_cast<const CTransaction&>(mtxRead), static_cast<const CTransaction&>(mtx));
    EXPECT_EQ(mtxRead.hashBlock, mtx.hashBlock);
    EXPECT_EQ(mtxRead.vMerkleBranch, mtx.vMerkleBranch);
    EXPECT_EQ(mtxRead.nPosInBlock, mtx.nPosInBlock);
    EXPECT_FALSE(mtxRead.fMerkleChecked);
}

// The depth of an index record: through the header of the block at its position.
TEST_F(MerkleTxTest, DepthOfAnIndexRecord)
{
    LOCK(ChainState().cs_main);
    ConnectMainTo(90);
    EXPECT_EQ(GetChainDepth(ReadRecord(vMain[80].block.vtx[0].GetHash())), 11);
    EXPECT_EQ(GetChainDepth(ReadRecord(vMain[90].block.vtx[1].GetHash())), 1);

    // A block that is stored and indexed but not in the best chain.
    CBlockIndexEntry* pindexSide = AddToIndex(vSide[0].block);
    EXPECT_EQ(GetChainDepth(CTxIndexRecord(CDiskTxPos(pindexSide->nFile, pindexSide->nBlockPos, 0), 1)), 0);
    // A position no block file holds.
    EXPECT_EQ(GetChainDepth(CTxIndexRecord(CDiskTxPos(9, 0, 0), 1)), 0);
}

// The transaction goes to the memory pool, with its inputs checked against the chain.
TEST_F(MerkleTxTest, SubmitToMemPool)
{
    ConnectMainTo(70);
    const CTransaction& txFrom = vMain[40].block.vtx[0];
    CTransaction tx;
    tx.vin.push_back(CTxIn(COutPoint(txFrom.GetHash(), 0)));
    tx.vout.push_back(CTxOut(txFrom.vout[0].nValue - MIN_TX_FEE, txFrom.vout[0].scriptPubKey));
    ASSERT_TRUE(SignTxInput(keystore, txFrom, tx, 0));

    CMerkleBranchTx mtx(tx);
    EXPECT_TRUE(mtx.SubmitToMemPool());
    {
        LOCK(ChainState().mempool.cs);
        EXPECT_TRUE(ChainState().mempool.HasTx(tx.GetHash()));
    }
    // Already there: refused.
    CTxDB txdb("r");
    EXPECT_FALSE(mtx.SubmitToMemPool(txdb, true));

    // A spend of an output the chain already spent is refused with the inputs checked.
    CTransaction txSpent;
    txSpent.vin.push_back(CTxIn(MainOutPoint(1, 0, 0)));
    txSpent.vout.push_back(CTxOut(1, CScript()));
    ASSERT_TRUE(SignTxInput(keystore, vMain[1].block.vtx[0], txSpent, 0));
    EXPECT_FALSE(CMerkleBranchTx(txSpent).SubmitToMemPool(txdb, true));
    EXPECT_EQ(ChainState().mempool.size(), 1u);
}

} // namespace
