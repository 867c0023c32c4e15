// Storing, merging and spending records, with the notifications they fire, on an unfiled wallet.

#include "wallet/walletchain.h"

#include "wallet/walletsettings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace wallettest;

// Each test feeds transactions to the wallet through AddTransactionIfMine or AddToWallet and then
// looks at two results: the wallet's own maps, read under cs_wallet, and vNotified, which the
// fixture fills from the wallet's change signal in the order it fires. The first two tests compare
// that list as a whole, so a missing, extra or misplaced notification fails them. The last two
// leave it aside and check mapTimesRequested, which holds a count per tracked hash, and the number
// GetPeerRequestCount derives from it.
class WalletTrackingTest : public WalletChainTest
{
protected:
    std::vector<std::pair<uint256, ChangeType>> vNotified;
    // Declared after vNotified and so destroyed before it: the handler is disconnected while the
    // list it writes to still exists.
    boost::signals2::scoped_connection conn;
    CDestination destMine;

    void SetUp() override
    {
        WalletChainTest::SetUp();
        destMine = NewWalletKey();
        // Connecting comes last, so nothing signalled while the chain and the key are set up gets
        // into the list.
        conn = wallet.NotifyTransactionChanged.connect(
            [this](CWallet*, const uint256& hash, ChangeType ct) { vNotified.emplace_back(hash, ct); });
    }
};

TEST_F(WalletTrackingTest, AKnownRecordTakesNewerKnowledgeButKeepsWhatItHad)
{
    const CTransaction tx = MakeForeignFunded({{PayTo(destMine), 5 * COIN_UNITS}}, 1);
    const uint256 hash = tx.GetHash();
    // The two override times differ so that the check after the merge can tell a kept receive time
    // from a newly taken one.
    SetTimeOverride(1500000000);
    ASSERT_TRUE(wallet.AddTransactionIfMine(tx, nullptr, true, false));
    {
        LOCK(wallet.cs_wallet);
        EXPECT_EQ(wallet.mapWallet[hash].nReceivedTime, 1500000000u);
    }

    // The same transaction with its block: hash, branch and index are merged.
    CWalletTx wtxBlock(&wallet, tx);
    wtxBlock.hashBlock = uint256(77);
    wtxBlock.vMerkleBranch = {uint256(1), uint256(2)};
    wtxBlock.nPosInBlock = 3;
    wtxBlock.fFromThisWallet = 1;
    SetTimeOverride(1600000000);
    ASSERT_TRUE(wallet.AddToWallet(wtxBlock));
    // The spelled-out return type makes this a reference to the wallet's own entry. Without it the
    // lambda would return a copy, and the checks after the next merge would look at old data.
    const CWalletTx& stored = [&]() -> const CWalletTx& {
        LOCK(wallet.cs_wallet);
        return wallet.mapWallet[hash];
    }();
    EXPECT_EQ(stored.hashBlock, uint256(77));
    EXPECT_EQ(stored.nPosInBlock, 3);
    EXPECT_EQ(stored.vMerkleBranch.size(), 2u);
    EXPECT_EQ(stored.nReceivedTime, 1500000000u);

    // A copy that knows less changes nothing: a clear flag, no block index.
    CWalletTx wtxLess(&wallet, tx);
    ASSERT_TRUE(wallet.AddToWallet(wtxLess));
    EXPECT_EQ(stored.fFromThisWallet, 1);
    EXPECT_EQ(stored.nPosInBlock, 3);
    EXPECT_EQ(stored.hashBlock, uint256(77));

    // Known with update off: refused.
    EXPECT_FALSE(wallet.AddTransactionIfMine(tx, nullptr, false, false));
    // The first store gives CT_NEW and both AddToWallet calls give CT_UPDATED, even the one that
    // brought nothing new. The refused call adds no entry.
    EXPECT_EQ(vNotified, (std::vector<std::pair<uint256, ChangeType>>{
                             {hash, CT_NEW}, {hash, CT_UPDATED}, {hash, CT_UPDATED}}));
}

TEST_F(WalletTrackingTest, WhatConcernsTheWalletIsStoredAndItsSpendsMarkedFirst)
{
    const CScript scriptMine = PayTo(destMine);
    const CScript scriptForeign = PayTo(ForeignDestination());

    // Below the minimum, and spending nothing of the wallet's: not stored.
    const CTransaction txDust = MakeForeignFunded({{scriptMine, nMinimumInput - 1}}, 1);
    EXPECT_FALSE(wallet.AddTransactionIfMine(txDust, nullptr, true, false));
    {
        LOCK(wallet.cs_wallet);
        EXPECT_FALSE(wallet.mapWallet.count(txDust.GetHash()));
    }

    const CTransaction txFund = MakeForeignFunded({{scriptMine, 5 * COIN_UNITS}}, 2);
    ASSERT_TRUE(wallet.AddTransactionIfMine(txFund, nullptr, true, false));
    // Drops the funding record's CT_NEW, so the final comparison covers the spend alone.
    vNotified.clear();

    // Paying only others, it spends a wallet coin: stored, and the coin marked before it shows.
    const CTransaction txSpend = MakeTx({{txFund.GetHash(), 0}}, {{scriptForeign, 4 * COIN_UNITS}}, 3);
    ASSERT_TRUE(wallet.AddTransactionIfMine(txSpend, nullptr, true, false));
    {
        LOCK(wallet.cs_wallet);
        EXPECT_TRUE(wallet.mapWallet[txFund.GetHash()].IsSpent(0));
    }
    EXPECT_EQ(vNotified, (std::vector<std::pair<uint256, ChangeType>>{{txFund.GetHash(), CT_UPDATED},
                                                                      {txSpend.GetHash(), CT_NEW}}));
}

TEST_F(WalletTrackingTest, TheRequestCountFollowsTheTrackedHashes)
{
    CWalletTx& wtx = AddToWallet(MakeForeignFunded({{PayTo(destMine), COIN_UNITS}}, 1));
    CWalletTx& wtxCoinbase = AddToWallet(MakeCoinbase(PayTo(destMine), COIN_UNITS, 2));
    const uint256 hashBlock(99);
    struct Case
    {
        const char* pszName;
        bool fTracked;
        int nCount;
        bool fInBlock;
        bool fBlockTracked;
        // Used only when fBlockTracked is set; otherwise the block's hash gets no entry at all.
        int nBlockCount;
        int nExpected;
    };
    // An untracked transaction gives -1 even if its block has a count. A count of its own above 0
    // wins, so 2 beats the block's 4. At 0 the block decides: its count if tracked, 1 if not, and
    // 0 without a block.
    const std::vector<Case> vCases = {
        {"untracked, in a block", false, 0, true, true, 4, -1},
        {"tracked, asked for twice", true, 2, true, true, 4, 2},
        {"tracked, never asked, no block", true, 0, false, false, 0, 0},
        {"tracked, never asked, in a block this wallet did not mine", true, 0, true, false, 0, 1},
        {"tracked, never asked, in a block this wallet mined", true, 0, true, true, 4, 4},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pszName);
        {
            LOCK(wallet.cs_wallet);
            wallet.mapTimesRequested.clear();
            if (c.fTracked) wallet.mapTimesRequested[wtx.GetHash()] = c.nCount;
            if (c.fBlockTracked) wallet.mapTimesRequested[hashBlock] = c.nBlockCount;
        }
        wtx.hashBlock = c.fInBlock ? hashBlock : uint256();
        EXPECT_EQ(wtx.GetPeerRequestCount(), c.nExpected);
    }

    // A mined coinbase counts its block's requests.
    {
        LOCK(wallet.cs_wallet);
        wallet.mapTimesRequested.clear();
    }
    EXPECT_EQ(wtxCoinbase.GetPeerRequestCount(), -1);
    wtxCoinbase.hashBlock = hashBlock;
    // An untracked block still gives -1 for a coinbase, where the ordinary transaction above,
    // tracked with a count of 0, gives 1.
    EXPECT_EQ(wtxCoinbase.GetPeerRequestCount(), -1);
    {
        LOCK(wallet.cs_wallet);
        wallet.mapTimesRequested[hashBlock] = 3;
    }
    EXPECT_EQ(wtxCoinbase.GetPeerRequestCount(), 3);
    CountRequestInWallets(hashBlock); // no wallet registered: nothing counted
    EXPECT_EQ(wtxCoinbase.GetPeerRequestCount(), 3);
}

// Only a tracked hash counts requests, and tracking it again (a block mined anew, a send made
// again) starts its count from 0.
TEST_F(WalletTrackingTest, TrackingAHashStartsItsCountAtZero)
{
    const uint256 hashTracked(7);
    const uint256 hashOther(8);
    // Returns a copy of the map made under the lock, so the comparisons can run after the lock is
    // released.
    const auto Counts = [this] {
        LOCK(wallet.cs_wallet);
        return wallet.mapTimesRequested;
    };
    wallet.CountRequest(hashTracked);
    EXPECT_TRUE(Counts().empty());

    wallet.TrackRequests(hashTracked);
    wallet.CountRequest(hashTracked);
    wallet.CountRequest(hashTracked);
    wallet.CountRequest(hashOther);
    // Comparing the whole map also shows that counting hashOther created no entry for it.
    EXPECT_EQ(Counts(), (std::map<uint256, int>{{hashTracked, 2}}));

    wallet.TrackRequests(hashTracked);
    EXPECT_EQ(Counts(), (std::map<uint256, int>{{hashTracked, 0}}));
}
