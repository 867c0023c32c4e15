// Wallet records that the winning branch contradicts: on the fixture chain, whose side branch
// spends the coinbase of height 21 to K3 where the main branch pays it to K2.

#include "common/chainread.h"
#include "wallet/walletnodetest.h"

#include "chain/chainstate.h"
#include "chain/txdb.h"
#include "script/sign.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace wallettest;

namespace {

class WalletConflictTest : public WalletNodeTest
{
protected:
    // The branch the node ends on: main up to the fork, then the side branch.
    std::vector<CBlock> SideChain() const
    {
        std::vector<CBlock> v = Blocks(vMain, 0, 87);
        for (const CFixtureBlock& b : vSide)
            v.push_back(b.block);
        return v;
    }

    // The spendable balance that the blocks give the wallet's keys: every output to them that no
    // later block and no pool transaction spends; a coinbase from 50 confirmations on.
    int64_t ReckonSpendable(const std::vector<CBlock>& vChain) const
    {
        std::set<COutPoint> setPoolSpends;
        {
            LOCK(ChainState().mempool.cs);
            for (const auto& item : ChainState().mempool.mapNextSpender)
                setPoolSpends.insert(item.first);
        }
        std::map<COutPoint, std::pair<int64_t, int>> mapUnspent; // value, height of a coinbase (else -1)
        for (size_t h = 0; h < vChain.size(); h++) {
            for (const CTransaction& tx : vChain[h].vtx) {
                for (const CTxIn& txin : tx.vin)
                    mapUnspent.erase(txin.prevout);
                for (uint32_t n = 0; n < tx.vout.size(); n++) {
                    if (IsMine(keysMine, tx.vout[n].scriptPubKey))
                        mapUnspent[COutPoint(tx.GetHash(), n)] = {tx.vout[n].nValue,
                                                                  tx.IsCoinbase() ? (int)h : -1};
                }
            }
        }
        int64_t nTotal = 0;
        for (const auto& item : mapUnspent) {
            const int nHeight = item.second.second;
            if (setPoolSpends.count(item.first)) continue;
            if (nHeight < 0 || (int)vChain.size() - nHeight >= 50) nTotal += item.second.first;
        }
        return nTotal;
    }

    // A transaction of K1's coinbases (by height) paying each script its amount, signed by the
    // wallet.
    CTransaction SpendCoinbases(const std::vector<int>& vHeights,
                                const std::vector<std::pair<CScript, int64_t>>& vOut)
    {
        CTransaction tx;
        for (int h : vHeights)
            tx.vin.push_back(CTxIn(vMain[h].block.vtx[0].GetHash(), 0));
        for (const auto& out : vOut)
            tx.vout.push_back(CTxOut(out.second, out.first));
        for (size_t i = 0; i < vHeights.size(); i++)
            EXPECT_TRUE(SignTxInput(*pwallet, vMain[vHeights[i]].block.vtx[0], tx, (unsigned int)i));
        return tx;
    }

    static int64_t CoinbaseValue(const CFixtureBlock& b) { return b.block.vtx[0].vout[0].nValue; }

    bool Spent(const uint256& hash, unsigned int n) const
    {
        LOCK(pwallet->cs_wallet);
        return pwallet->mapWallet.at(hash).IsSpent(n);
    }

    // The outpoints the wallet offers, confirmed or not.
    std::set<COutPoint> OfferedCoins() const
    {
        LOCK(ChainState().cs_main);
        std::vector<CWalletOutput> vCoins;
        pwallet->CollectAvailableCoins(vCoins, false);
        std::set<COutPoint> set;
        for (const CWalletOutput& coin : vCoins)
            set.insert(COutPoint(coin.pwtx->GetHash(), coin.nIndex));
        return set;
    }

    int64_t Unconfirmed() const
    {
        LOCK(ChainState().cs_main);
        return pwallet->GetUnconfirmedBalance();
    }

    void Restart()
    {
        CloseWallet();
        ASSERT_TRUE(RestartNode());
        OpenWallet();
        RegisterWallet(pwallet.get());
        LOCK(ChainState().cs_main);
        pwallet->ReacceptWalletTransactions();
    }
};

// The wallet spent coins that the winning branch spends otherwise, in a block of the losing branch
// or still in the pool. Its transaction is conflicted: out of the pool, in no balance, no coin; a
// coin it spent that the winning branch leaves unspent is the wallet's again; the coin both spend
// stays spent. So it stays after a restart.
TEST_F(WalletConflictTest, ASpendTheWinningBranchContradictsCountsNowhereAndFreesTheCoinsItAloneSpent)
{
    CScript scriptK2, scriptForeign;
    PayToDestination(scriptK2, GetKeyID(vKeys[2].GetPubKey()));
    PayToDestination(scriptForeign, ForeignKeyID());
    const uint256 hashCoinbase21 = vMain[21].block.vtx[0].GetHash();
    const uint256 hashCoinbase16 = vMain[16].block.vtx[0].GetHash();

    struct Case
    {
        const char* pszCase;
        int nHeightBefore;
        // The wallet's transaction that the side branch contradicts, and the coin it alone spent.
        std::function<CTransaction()> makeSpend;
        bool fInPool;
        COutPoint coinFreed;
    };
    const Case cases[] = {
        {"main 89 pays K1's coinbase 21 to K2 in a block of the losing branch", 90,
         [&] { return vMain[89].block.vtx[1]; }, false, COutPoint()},
        {"the wallet spends coinbases 21 and 16 to a stranger and to K2, in the pool", 88,
         [&] {
             return SpendCoinbases(
                 {21, 16}, {{scriptForeign, CoinbaseValue(vMain[21])}, {scriptK2, CoinbaseValue(vMain[16])}});
         },
         true, COutPoint(hashCoinbase16, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszCase);
        CloseWallet();
        StartFreshChainState();
        ResetEnvironment();
        dbtest::EmptyDirectory(pathData, true);
        ASSERT_TRUE(StartNode());
        OpenWallet();
        for (int i : {1, 2})
            ASSERT_TRUE(pwallet->AddKey(vKeys[i]));
        RegisterWallet(pwallet.get());
        ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, c.nHeightBefore + 1)));

        const CTransaction txSpend = c.makeSpend();
        const uint256 hashSpend = txSpend.GetHash();
        if (c.fInPool) {
            LOCK(ChainState().cs_main);
            CTxDB txdb("r");
            ASSERT_TRUE(SubmitToMemPool(txSpend, txdb, true));
            // As the node does with what enters its pool.
            pwallet->AddTransactionIfMine(txSpend, nullptr, true, false);
        }
        {
            LOCK(pwallet->cs_wallet);
            ASSERT_TRUE(pwallet->mapWallet.count(hashSpend));
        }
        ASSERT_TRUE(Spent(hashCoinbase21, 0));
        if (!c.coinFreed.IsNull()) {
            ASSERT_TRUE(Spent(c.coinFreed.hash, c.coinFreed.n));
        }

        ASSERT_TRUE(ImportBlocks(Blocks(vSide, 0, 5), "side.dat"));
        ASSERT_EQ(UNDER_CS_MAIN(ChainState().hashBestChain), vSide[4].block.GetHash());
        for (int nRestart = 0; nRestart < 2; nRestart++) {
            SCOPED_TRACE(nRestart ? "after a restart" : "after the reorganisation");
            if (nRestart) {
                ASSERT_NO_FATAL_FAILURE(Restart());
            }
            EXPECT_FALSE(InPool(hashSpend));
            EXPECT_EQ(Balance(), ReckonSpendable(SideChain()));
            EXPECT_EQ(Unconfirmed(), 0);
            const std::set<COutPoint> setOffered = OfferedCoins();
            for (uint32_t n = 0; n < txSpend.vout.size(); n++)
                EXPECT_FALSE(setOffered.count(COutPoint(hashSpend, n))) << "output " << n;
            // Side 89 spends coinbase 21.
            EXPECT_TRUE(Spent(hashCoinbase21, 0));
            if (!c.coinFreed.IsNull()) {
                EXPECT_FALSE(Spent(c.coinFreed.hash, c.coinFreed.n));
                EXPECT_TRUE(setOffered.count(c.coinFreed));
            }
        }
    }
}

// Start-up with -rescan sets every spent mark from the chain and the pool: a coin marked spent that
// nothing spends is the wallet's again, and one that a wallet transaction back in the pool spends is
// marked.
TEST_F(WalletConflictTest, ARescanSetsEverySpentMarkFromTheChainAndThePool)
{
    RegisterWallet(pwallet.get());
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 91)));
    CScript scriptForeign;
    PayToDestination(scriptForeign, ForeignKeyID());
    const uint256 hashCoinbase11 = vMain[11].block.vtx[0].GetHash();
    const uint256 hashCoinbase16 = vMain[16].block.vtx[0].GetHash();
    const CTransaction txSpend = SpendCoinbases({11}, {{scriptForeign, CoinbaseValue(vMain[11])}});
    {
        LOCK(ChainState().cs_main);
        CTxDB txdb("r");
        ASSERT_TRUE(SubmitToMemPool(txSpend, txdb, true));
        pwallet->AddTransactionIfMine(txSpend, nullptr, true, false);
    }
    const int64_t nBalance = Balance();
    // The file as a fault could have left it: coinbase 16 marked though nothing spends it, coinbase
    // 11 unmarked though the wallet's own transaction spends it.
    {
        LOCK(pwallet->cs_wallet);
        CWalletTx& wtx16 = pwallet->mapWallet.at(hashCoinbase16);
        ASSERT_FALSE(wtx16.IsSpent(0));
        wtx16.MarkSpent(0);
        ASSERT_TRUE(wtx16.WriteToWalletFile());
        CWalletTx& wtx11 = pwallet->mapWallet.at(hashCoinbase11);
        ASSERT_TRUE(wtx11.IsSpent(0));
        wtx11.vfOutputSpent.assign(1, 0);
        ASSERT_TRUE(wtx11.WriteToWalletFile());
    }

    for (bool fRescan : {false, true}) {
        SCOPED_TRACE(fRescan ? "-rescan" : "a plain start");
        CloseWallet();
        ASSERT_TRUE(RestartNode());
        OpenWallet();
        RegisterWallet(pwallet.get());
        {
            LOCK(ChainState().cs_main);
            pwallet->ReacceptWalletTransactions(fRescan);
        }
        EXPECT_TRUE(InPool(txSpend.GetHash()));
        if (!fRescan) {
            // The damage is what the file holds: the case shows something.
            ASSERT_TRUE(Spent(hashCoinbase16, 0));
            ASSERT_FALSE(Spent(hashCoinbase11, 0));
            continue;
        }
        EXPECT_FALSE(Spent(hashCoinbase16, 0));
        EXPECT_TRUE(Spent(hashCoinbase11, 0));
    }
    EXPECT_EQ(Balance(), nBalance);
    CloseWallet();
    OpenWallet();
    EXPECT_FALSE(Spent(hashCoinbase16, 0));
    EXPECT_TRUE(Spent(hashCoinbase11, 0));
}

} // namespace
