// Coin selection and the wallet's fee rule on a made-up chain with an unfiled wallet.

#include "wallet/walletchain.h"

#include "chain/chainstate.h"
#include "wallet/coinselection.h"
#include "wallet/walletfee.h"
#include "wallet/walletsettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace wallettest;

namespace {
// Also sits at two limits tested below: an output of CENT is listed while one of CENT - 1 is not,
// and a subset leaving CENT / 2 of change is passed over for a larger coin.
constexpr int64_t CENT = 1000000;
} // namespace

class CoinSelectionTest : public WalletChainTest
{
protected:
    CDestination destMine;
    // Goes into each built transaction and is then increased, so that two coins of equal value do
    // not become the same transaction.
    int64_t nNonce = 1;

    void SetUp() override
    {
        WalletChainTest::SetUp();
        destMine = NewWalletKey();
    }

    // A coin from someone else at the depth (the list entry says so; only the last record put at a
    // depth is linked to that block for real).
    CWalletOutput TheirCoin(int64_t nValue, int nDepth)
    {
        CWalletTx& wtx = AddToWallet(MakeForeignFunded({{PayTo(destMine), nValue}}, nNonce++), nDepth);
        // The output points at the wallet's own entry, so it must not be used after mapWallet is
        // cleared.
        return CWalletOutput(&wtx, 0, nDepth);
    }

    // A coin of the wallet's own transaction (it spends a wallet output) at the depth.
    CWalletOutput OwnCoin(int64_t nValue, int nDepth)
    {
        // The funding output holds CENT more than the coin, and the spending transaction leaves
        // that difference as its fee. Spending an output paid to destMine is what makes the second
        // transaction the wallet's own.
        CWalletTx& wtxFund = AddToWallet(MakeForeignFunded({{PayTo(destMine), nValue + CENT}}, nNonce++), 20);
        CWalletTx& wtx = AddToWallet(MakeTx({{wtxFund.GetHash(), 0}}, {{PayTo(destMine), nValue}}, nNonce++), nDepth);
        return CWalletOutput(&wtx, 0, nDepth);
    }

    // The amounts are sorted because the set's order says nothing about value.
    static std::vector<int64_t> Values(const CoinSet& setCoins)
    {
        std::vector<int64_t> v;
        for (const auto& coin : setCoins)
            v.push_back(coin.first->vout[coin.second].nValue);
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST_F(CoinSelectionTest, TheChoiceFollowsTheExactMatchSubsetAndLargerCoinRules)
{
    struct Case
    {
        const char* pszName;
        std::vector<int64_t> vValues;
        int64_t nTarget;
        bool fOk;
        std::vector<int64_t> vChosen; // sorted
    };
    const int64_t C = COIN_UNITS;
    // A coin equal to the target wins at once. Otherwise the smaller coins are combined, and the
    // smallest larger coin steps in when they fall short, when their change is too small, or when
    // it is no bigger than the best subset. With three coins of 4 and a target of 7 the best
    // subset is 8: a coin of 7.5 is taken instead, a coin of 100 is not.
    const std::vector<Case> vCases = {
        {"a coin equal to the target, though smaller ones sum to it", {1 * C, 2 * C, 3 * C}, 3 * C, true, {3 * C}},
        {"small coins summing exactly, a large one present", {1 * C, 2 * C, 10 * C}, 3 * C, true, {1 * C, 2 * C}},
        {"small coins short, the smallest larger coin", {1 * C, 1 * C, 20 * C, 10 * C}, 5 * C, true, {10 * C}},
        {"small coins short, no larger coin", {1 * C, 1 * C}, 5 * C, false, {}},
        {"a larger coin not above the best subset", {4 * C, 4 * C, 4 * C, 7 * C + C / 2}, 7 * C, true,
         {7 * C + C / 2}},
        {"a subset that leaves change below the margin", {3 * C, 4 * C + CENT / 2, 100 * C}, 7 * C, true, {100 * C}},
        {"the best subset beats a much larger coin", {4 * C, 4 * C, 4 * C, 100 * C}, 7 * C, true, {4 * C, 4 * C}},
        {"no coins and nothing to pay", {}, 0, true, {}},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pszName);
        {
            LOCK(wallet.cs_wallet);
            wallet.mapWallet.clear();
        }
        std::vector<CWalletOutput> vCoins;
        for (int64_t nValue : c.vValues)
            vCoins.push_back(TheirCoin(nValue, 10));
        // The shuffle and the coin flips differ from run to run; the rules do not.
        for (int nRun = 0; nRun < 20; nRun++) {
            CoinSet setCoins;
            // No selection totals -1, so the row with nothing to pay proves that the total is
            // written even when no coin is chosen.
            int64_t nTotal = -1;
            LOCK2(ChainState().cs_main, wallet.cs_wallet);
            // The 1 and the 6 are the least depths for the wallet's own coins and for coins from
            // others. Every coin here has depth 10, so depth never decides a row.
            ASSERT_EQ(wallet.SelectCoins(c.nTarget, 1, 6, vCoins, setCoins, nTotal), c.fOk);
            if (!c.fOk) continue;
            EXPECT_EQ(Values(setCoins), c.vChosen);
            int64_t nSum = 0;
            for (int64_t n : c.vChosen)
                nSum += n;
            EXPECT_EQ(nTotal, nSum);
        }
    }
}

TEST_F(CoinSelectionTest, ARandomChoiceAlwaysCoversTheTargetFromTheListedCoins)
{
    std::vector<CWalletOutput> vCoins;
    // The i * 7919 part keeps every subset sum off whole multiples of CENT, so no target is met
    // exactly. The coins total about 977 CENT, enough for the largest target, and the biggest is
    // about 75 CENT, so 200 and 900 CENT need several coins.
    for (int i = 1; i <= 25; i++)
        vCoins.push_back(TheirCoin(i * 3 * CENT + i * 7919, 10));
    for (int64_t nTarget : {5 * CENT, 37 * CENT, 200 * CENT, 900 * CENT}) {
        SCOPED_TRACE(nTarget);
        LOCK2(ChainState().cs_main, wallet.cs_wallet);
        CoinSet setCoins;
        int64_t nTotal = 0;
        ASSERT_TRUE(wallet.SelectCoins(nTarget, 1, 6, vCoins, setCoins, nTotal));
        int64_t nSum = 0;
        for (const auto& coin : setCoins)
            nSum += coin.first->vout[coin.second].nValue;
        EXPECT_EQ(nTotal, nSum);
        EXPECT_GE(nTotal, nTarget);
    }
}

TEST_F(CoinSelectionTest, TheDepthRequirementsRelaxInTwoSteps)
{
    LOCK2(ChainState().cs_main, wallet.cs_wallet);
    const std::vector<CWalletOutput> vTheirs = {TheirCoin(10 * COIN_UNITS, 5)};
    CoinSet setCoins;
    int64_t nTotal = 0;
    // Depth 5 is short of the 6 asked of coins from others; the next call asks for 1 and succeeds.
    EXPECT_FALSE(wallet.SelectCoins(10 * COIN_UNITS, 1, 6, vTheirs, setCoins, nTotal));
    EXPECT_TRUE(wallet.SelectCoins(10 * COIN_UNITS, 1, 1, vTheirs, setCoins, nTotal));
    // The fallback takes neither a list nor depths: it finds the coin in the wallet itself and
    // settles for the looser depth.
    EXPECT_TRUE(wallet.SelectCoinsWithFallback(10 * COIN_UNITS, setCoins, nTotal));
    EXPECT_EQ(nTotal, 10 * COIN_UNITS);

    // From here on vTheirs points at erased entries and must not be used.
    wallet.mapWallet.clear();
    const std::vector<CWalletOutput> vOwn = {OwnCoin(10 * COIN_UNITS, 0)};
    // The wallet's own unconfirmed coin is held to the first depth, so it is refused at 1 and
    // accepted at 0.
    EXPECT_FALSE(wallet.SelectCoins(10 * COIN_UNITS, 1, 1, vOwn, setCoins, nTotal));
    EXPECT_TRUE(wallet.SelectCoins(10 * COIN_UNITS, 0, 1, vOwn, setCoins, nTotal));
}

TEST_F(CoinSelectionTest, TheListLeavesOutWhatCannotBeSpent)
{
    LOCK2(ChainState().cs_main, wallet.cs_wallet);
    const CScript script = PayTo(destMine);
    AddToWallet(MakeForeignFunded({{script, CENT - 1}, {script, CENT}}, 1), 10); // output 1 only
    CWalletTx& wtxSpent = AddToWallet(MakeForeignFunded({{script, 5 * CENT}, {script, 6 * CENT}}, 2), 11);
    // The reference is to the wallet's live entry, so the mark is seen when the coins are
    // collected below.
    wtxSpent.MarkSpent(0); // output 1 only
    CTransaction txLocked = MakeForeignFunded({{script, 7 * CENT}}, 3);
    txLocked.nLockTime = 1000; // above the height, sequence not final
    // A lock time is ignored when every input has the final sequence number, so the input is
    // lowered to keep the transaction locked.
    txLocked.vin[0].nSequence = 0;
    AddToWallet(txLocked, 12);
    AddToWallet(MakeCoinbase(script, 8 * CENT, 4), 49);                  // immature
    // Depth 50 is the first at which a coinbase is listed; the one above, a block short of it, is
    // in neither list.
    CWalletTx& wtxMature = AddToWallet(MakeCoinbase(script, 9 * CENT, 5), 50);
    CWalletTx& wtxUnconfirmed = AddToWallet(MakeForeignFunded({{script, 11 * CENT}}, 6), 0);

    auto listed = [&](bool fOnlyConfirmed) {
        std::vector<CWalletOutput> vCoins;
        wallet.CollectAvailableCoins(vCoins, fOnlyConfirmed);
        std::vector<int64_t> v;
        for (const CWalletOutput& out : vCoins)
            v.push_back(out.pwtx->vout[out.nIndex].nValue);
        std::sort(v.begin(), v.end());
        return v;
    };
    // Left out are CENT - 1 as too small, 5 CENT as spent, 7 CENT as locked and 8 CENT as
    // immature.
    EXPECT_EQ(listed(true), (std::vector<int64_t>{CENT, 6 * CENT, 9 * CENT}));
    EXPECT_EQ(listed(false), (std::vector<int64_t>{CENT, 6 * CENT, 9 * CENT, 11 * CENT}));
    (void)wtxMature;
    (void)wtxUnconfirmed;
}

TEST(WalletFeeTest, TheMinimumFeeFollowsSizeOutputsAndPriority)
{
    struct Case
    {
        const char* pszName;
        unsigned int nBytes;
        std::vector<int64_t> vOutputs;
        double dPriority;
        int64_t nMinFee;
    };
    const int64_t C = COIN_UNITS;
    // The base fee is one coin for each started thousand, 1 + nBytes / 1000 in whole numbers: 999
    // bytes cost 1, 10000 cost 11. An output below one coin adds another coin. A small transaction
    // whose priority per byte is strictly above 57600000000 has the base waived but not the
    // addition, so the last row still pays one coin.
    const std::vector<Case> vCases = {
        {"999 bytes", 999, {C}, 0, C},
        {"1000 bytes: two started thousands", 1000, {C}, 0, 2 * C},
        {"an output just below a coin costs a coin more", 999, {C - 1}, 0, 2 * C},
        {"a negative output counts as small", 999, {-1, C}, 0, 2 * C},
        {"small and of high priority: free", 500, {C, 2 * C}, 500 * 57600000001.0, 0},
        {"priority per byte exactly at the threshold", 500, {C}, 500 * 57600000000.0, C},
        {"high priority but 10000 bytes", 10000, {C}, 10000 * 1e12, 11 * C},
        {"free but with a small output", 500, {C / 2}, 500 * 1e12, C},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pszName);
        CTransaction tx;
        for (int64_t n : c.vOutputs)
            tx.vout.push_back(CTxOut(n, CScript()));
        EXPECT_EQ(GetWalletMinimumFee(tx, c.nBytes, c.dPriority), c.nMinFee);
    }

    nTransactionFee = CENT;
    // 2500 bytes count as three started thousands at CENT each.
    EXPECT_EQ(GetPayFee(2500), 3 * CENT);
    // The rate is a global, so it is set to zero at the end and does not carry over into later
    // tests.
    nTransactionFee = 0;
    EXPECT_EQ(GetPayFee(2500), 0);
}
