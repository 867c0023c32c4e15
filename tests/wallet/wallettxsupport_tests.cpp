// Supporting transactions and the re-check of the wallet's records against the transaction index,
// on the fixture chain.

#include "wallet/walletnodetest.h"

#include "common/logcapture.h"

#include "chain/chainstate.h"
#include "chain/txdb.h"
#include "script/sign.h"
#include "wallet/reservekey.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace wallettest;

class WalletSupportTest : public WalletNodeTest
{
protected:
    // Block 51 holds tx 1 (coinbases 5 and 6 to K4 and K2) and tx 2 (tx 1's output 0 to K2).
    const CTransaction& Tx51(int n) const { return vMain[51].block.vtx[n]; }

    CWalletTx Spending(const std::vector<std::pair<uint256, uint32_t>>& vInputs)
    {
        CWalletTx wtx(pwallet.get());
        for (const auto& in : vInputs)
            wtx.vin.push_back(CTxIn(in.first, in.second));
        wtx.vout.push_back(CTxOut(COIN_UNITS, CScript() << OP_1));
        return wtx;
    }

    std::vector<uint256> Supporting(CWalletTx& wtx)
    {
        LOCK(ChainState().cs_main);
        CTxDB txdb("r");
        wtx.AddSupportingTransactions(txdb);
        std::vector<uint256> v;
        for (const CMerkleBranchTx& tx : wtx.vtxSupporting)
            v.push_back(tx.GetHash());
        return v;
    }
};

TEST_F(WalletSupportTest, TwoOutputsOfADeepWalletTransactionGiveOneSupportingTransaction)
{
    RegisterWallet(pwallet.get());
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 56))); // block 51 is 5 deep
    {
        LOCK(pwallet->cs_wallet);
        ASSERT_TRUE(pwallet->mapWallet.count(Tx51(1).GetHash()));
    }
    CWalletTx wtx = Spending({{Tx51(1).GetHash(), 0}, {Tx51(1).GetHash(), 1}});
    EXPECT_EQ(Supporting(wtx), std::vector<uint256>{Tx51(1).GetHash()});
    EXPECT_EQ(wtx.vtxSupporting[0].hashBlock, vMain[51].block.GetHash());
}

TEST_F(WalletSupportTest, AnUnconfirmedParentBringsItsIndexedParentFirstAndNothingOlder)
{
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 54))); // block 51 is 3 deep; the wallet saw none of it
    // An unconfirmed wallet transaction spending tx 2 of block 51, found only in the index.
    CWalletTx wtxParent = Spending({{Tx51(2).GetHash(), 0}});
    {
        LOCK(ChainState().cs_main);
        ASSERT_TRUE(pwallet->AddToWallet(wtxParent));
    }
    CWalletTx wtx = Spending({{wtxParent.GetHash(), 0}});
    EXPECT_EQ(Supporting(wtx), (std::vector<uint256>{Tx51(2).GetHash(), wtxParent.GetHash()}));
}

TEST_F(WalletSupportTest, AnInputFoundNowhereIsLoggedAndLeftOut)
{
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 54)));
    CWalletTx wtx = Spending({{uint256(12345), 0}});
    std::vector<uint256> v;
    const std::string strLog = CaptureDebugLog([&] { v = Supporting(wtx); });
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(CountOccurrences(strLog, "ERROR: AddSupportingTransactions() : unsupported transaction\n"), 1u);
}

TEST_F(WalletSupportTest, TheReacceptMarksCoinsSpentElsewhereAndRescansForTheirSpenders)
{
    RegisterWallet(pwallet.get());
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 91)));
    // As in a copy of the wallet: the coinbase of height 6 looks unspent and its spender (tx 1 of
    // block 51, which pays K2) is unknown.
    const uint256 hashCoinbase = vMain[6].block.vtx[0].GetHash();
    {
        LOCK(pwallet->cs_wallet);
        CWalletTx& wtx = pwallet->mapWallet[hashCoinbase];
        ASSERT_TRUE(wtx.IsSpent(0));
        wtx.vfOutputSpent.assign(1, 0);
        wtx.InvalidateCaches();
        ASSERT_TRUE(wtx.WriteToWalletFile());
        ASSERT_TRUE(pwallet->EraseWalletTx(Tx51(1).GetHash()));
    }

    std::string strLog;
    {
        LOCK(ChainState().cs_main);
        strLog = CaptureDebugLog([&] { pwallet->ReacceptWalletTransactions(); });
    }
    EXPECT_EQ(CountOccurrences(strLog, "ReacceptWalletTransactions found spent coin"), 1u);
    {
        LOCK(pwallet->cs_wallet);
        EXPECT_TRUE(pwallet->mapWallet[hashCoinbase].IsSpent(0));
        EXPECT_TRUE(pwallet->mapWallet.count(Tx51(1).GetHash()));
    }
    ExpectBalancesAsReckoned();

    CloseWallet();
    OpenWallet();
    {
        LOCK(pwallet->cs_wallet);
        EXPECT_TRUE(pwallet->mapWallet[hashCoinbase].IsSpent(0));
        EXPECT_TRUE(pwallet->mapWallet.count(Tx51(1).GetHash()));
    }
}

TEST_F(WalletSupportTest, TheReacceptChecksTheInputsOfWhatTheWalletFileHolds)
{
    RegisterWallet(pwallet.get());
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 91)));
    CScript script;
    PayToDestination(script, ForeignKeyID());
    CWalletTx wtx;
    CReserveKey reservekey(pwallet.get());
    int64_t nFee = 0;
    ASSERT_TRUE(pwallet->BuildTransaction(script, 4 * COIN_UNITS, wtx, reservekey, nFee));
    // A damaged record: its signature no longer verifies.
    wtx.vin[0].scriptSig = CScript() << std::vector<unsigned char>(71, 0x30);
    {
        LOCK(ChainState().cs_main);
        ASSERT_TRUE(pwallet->AddToWallet(wtx));
        pwallet->ReacceptWalletTransactions();
    }
    EXPECT_FALSE(InPool(wtx.GetHash()));
}

TEST_F(WalletSupportTest, AfterARestartTheReacceptPutsADiamondOfUnconfirmedSendsBackParentsFirst)
{
    RegisterWallet(pwallet.get());
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 91)));
    CScript scriptK1, scriptK2;
    PayToDestination(scriptK1, GetKeyID(vKeys[1].GetPubKey()));
    PayToDestination(scriptK2, GetKeyID(vKeys[2].GetPubKey()));

    // A pays two of the wallet's own addresses, B spends A's K1 output, and C spends A's K2 output
    // and B: C's carried transactions hold B ahead of A.
    CWalletTx wtxA;
    CReserveKey reservekey(pwallet.get());
    int64_t nFee = 0;
    ASSERT_TRUE(pwallet->BuildTransaction({{scriptK1, 5 * COIN_UNITS}, {scriptK2, 7 * COIN_UNITS}}, wtxA,
                                          reservekey, nFee));
    ASSERT_TRUE(pwallet->CommitTransaction(wtxA, reservekey));
    auto OutputOf = [](const CTransaction& tx, const CScript& script) {
        for (uint32_t n = 0; n < tx.vout.size(); n++)
            if (tx.vout[n].scriptPubKey == script) return n;
        ADD_FAILURE() << "no output to the script";
        return 0u;
    };
    const uint256 hashA = wtxA.GetHash();
    CWalletTx wtxB = Spending({{hashA, OutputOf(wtxA, scriptK1)}});
    wtxB.vout[0] = CTxOut(5 * COIN_UNITS, scriptK1);
    ASSERT_TRUE(SignTxInput(*pwallet, wtxA, wtxB, 0));
    {
        LOCK(ChainState().cs_main);
        ASSERT_TRUE(pwallet->AddToWallet(wtxB));
    }

    // Signed anew with other amounts until C sorts first, so that its record comes up before its
    // parents' in the walk over the wallet.
    CWalletTx wtxC;
    for (int64_t nValue = 12 * COIN_UNITS;; nValue--) {
        wtxC = Spending({{hashA, OutputOf(wtxA, scriptK2)}, {wtxB.GetHash(), 0}});
        wtxC.vout[0] = CTxOut(nValue, scriptK1);
        ASSERT_TRUE(SignTxInput(*pwallet, wtxA, wtxC, 0));
        ASSERT_TRUE(SignTxInput(*pwallet, wtxB, wtxC, 1));
        if (wtxC.GetHash() < hashA && wtxC.GetHash() < wtxB.GetHash()) break;
    }
    {
        LOCK(ChainState().cs_main);
        CTxDB txdb("r");
        wtxC.AddSupportingTransactions(txdb);
        ASSERT_TRUE(pwallet->AddToWallet(wtxC));
    }
    std::vector<uint256> vCarried;
    for (const CMerkleBranchTx& tx : wtxC.vtxSupporting)
        vCarried.push_back(tx.GetHash());
    const auto itA = std::find(vCarried.begin(), vCarried.end(), hashA);
    const auto itB = std::find(vCarried.begin(), vCarried.end(), wtxB.GetHash());
    ASSERT_TRUE(itA != vCarried.end() && itB != vCarried.end());
    EXPECT_LT(itB, itA) << "C carries its parents in their order: the case shows nothing";
    const int64_t nBalance = Balance();

    for (int nRestart = 1; nRestart <= 2; nRestart++) {
        CloseWallet();
        ASSERT_TRUE(RestartNode());
        OpenWallet();
        RegisterWallet(pwallet.get());
        {
            LOCK(ChainState().cs_main);
            pwallet->ReacceptWalletTransactions();
        }
        for (const uint256& hash : {hashA, wtxB.GetHash(), wtxC.GetHash()})
            EXPECT_TRUE(InPool(hash)) << "restart " << nRestart << ": " << hash.ToHex() << " is not in the pool";
        EXPECT_EQ(Balance(), nBalance);
    }

    // The change of C can be spent: the pool takes a spend of it.
    CWalletTx wtxD = Spending({{wtxC.GetHash(), 0}});
    wtxD.vout[0] = CTxOut(wtxC.vout[0].nValue, scriptK2);
    ASSERT_TRUE(SignTxInput(*pwallet, wtxC, wtxD, 0));
    {
        LOCK(ChainState().cs_main);
        CTxDB txdb("r");
        EXPECT_TRUE(SubmitToMemPool(wtxD, txdb, true));
    }
}
