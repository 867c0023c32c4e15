// What of a transaction is the wallet's, the cached per-record amounts, the confirmation test, the
// three balances, the split of a record into amounts and the share of one account.
// The confirmation test and the balances read the chain: a test takes cs_main for them, as the
// wallet's callers do.

#include "wallet/walletchain.h"

#include "common/logcapture.h"
#include "util/time.h"
#include "wallet/wallet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <utility>
#include <vector>

using namespace wallettest;

namespace {

using WalletBalanceTest = WalletChainTest;

// List equality compares element by element, so the expectations below fix the order of the
// entries as well as their contents.
typedef std::list<std::pair<CDestination, int64_t>> AmountList;

// Coinbases at depths 1, 2, 49 and 50, an unconfirmed payment from someone else, and an
// unconfirmed payment of this wallet whose input comes from a confirmed transaction it carries.
TEST_F(WalletBalanceTest, ThreeBalances)
{
    LOCK(ChainState().cs_main);
    for (bool fCarryAncestor : {true, false}) {
        SCOPED_TRACE(fCarryAncestor ? "ancestor carried" : "ancestor missing");
        {
            LOCK(wallet.cs_wallet);
            wallet.mapWallet.clear();
        }
        const CScript scriptMine = PayTo(NewWalletKey());
        // Each depth may serve only one transaction in a round: PlaceAtDepth overwrites the
        // entry's merkle root with the new hash, so a second record at that depth would take the
        // entry away from the first. That is why the depths 1, 2, 49, 50 and 10 are all different.
        AddToWallet(MakeCoinbase(scriptMine, 1 * COIN_UNITS, 1), 1);
        AddToWallet(MakeCoinbase(scriptMine, 2 * COIN_UNITS, 2), 2);
        AddToWallet(MakeCoinbase(scriptMine, 4 * COIN_UNITS, 3), 49);
        AddToWallet(MakeCoinbase(scriptMine, 8 * COIN_UNITS, 4), 50);
        AddToWallet(MakeForeignFunded({{scriptMine, 16 * COIN_UNITS}}, 5));

        // 100 received at depth 10, then spent: 30 to someone else, 64 back as change, fee 6.
        CWalletTx& wtxFund = AddToWallet(MakeForeignFunded({{scriptMine, 100 * COIN_UNITS}}, 6), 10);
        // The copy is taken after AddToWallet has placed the record, so it keeps the block hash
        // that ties it to depth 10. Carried later by the spend, it can prove its own confirmation.
        const CMerkleBranchTx txFund = wtxFund;
        // AddToWallet only stores records and does not mark the outputs they spend, so the test
        // marks this one by hand. Otherwise the 100 would still count as spendable beside the 64
        // of change.
        wtxFund.MarkSpent(0);
        CWalletTx& wtxSpend =
            AddToWallet(MakeTx({{txFund.GetHash(), 0}}, {{PayTo(ForeignDestination()), 30 * COIN_UNITS},
                                                         {PayTo(NewWalletKey()), 64 * COIN_UNITS}}));
        // The funding record is in the wallet in both rounds. Only this copy differs, and it alone
        // decides whether the change counts as confirmed.
        if (fCarryAncestor) wtxSpend.vtxSupporting.push_back(txFund);

        EXPECT_EQ(wtxSpend.GetDebit(), 100 * COIN_UNITS);
        EXPECT_EQ(wtxSpend.IsConfirmed(), fCarryAncestor);
        if (fCarryAncestor) {
            // 8 from the coinbase at depth 50 plus 64 of change make 72. The foreign 16 stays
            // unconfirmed, because a payment from someone else cannot borrow confirmation from its
            // ancestors.
            EXPECT_EQ(wallet.GetBalance(), 72 * COIN_UNITS);
            EXPECT_EQ(wallet.GetUnconfirmedBalance(), 16 * COIN_UNITS);
        } else {
            // Without the ancestor the 64 of change moves over whole: the balance drops from 72 to
            // 8 and the unconfirmed balance rises from 16 to 80.
            EXPECT_EQ(wallet.GetBalance(), 8 * COIN_UNITS);
            EXPECT_EQ(wallet.GetUnconfirmedBalance(), 80 * COIN_UNITS);
        }
        // These are the coinbases at depths 2 and 49, 2 + 4. The 1 at depth 1 shows up in none of
        // the three balances, and the 8 at depth 50 is already spendable.
        EXPECT_EQ(wallet.GetImmatureBalance(), 6 * COIN_UNITS);
    }
}

// Finality decides between the spendable and the unconfirmed balance, even at depth.
TEST_F(WalletBalanceTest, LockTimes)
{
    LOCK(ChainState().cs_main);
    struct Case
    {
        const char* name;
        uint32_t nLockTime;
        uint32_t nSequence;
        bool fFinal;
    };
    // The best height is 59. A lock time of 58 is past and 59 is not, unless the input's sequence
    // number is the maximum, which switches the lock off. Values below 500000000 are heights and
    // values from there on are times, so the two middle rows sit on either side of that border.
    const std::vector<Case> cases = {
        {"height below the best", TIP_HEIGHT - 1, 0, true},
        {"height equal to the best", TIP_HEIGHT, 0, false},
        {"height equal, inputs final", TIP_HEIGHT, 0xFFFFFFFF, true},
        {"largest height", 499999999, 0, false},
        {"smallest time, long past", 500000000, 0, true},
        {"time ahead of the clock", 0xFFFFFFF0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            LOCK(wallet.cs_wallet);
            wallet.mapWallet.clear();
        }
        CTransaction tx = MakeForeignFunded({{PayTo(NewWalletKey()), 5}}, 1);
        // The lock time and sequence number are part of the hash, so they must be set before
        // AddToWallet uses that hash as the map key and writes it into the index entry.
        tx.nLockTime = c.nLockTime;
        tx.vin[0].nSequence = c.nSequence;
        // Depth 3 would be enough for a final transaction, so only the lock time can keep the 5
        // out of the spendable balance.
        AddToWallet(tx, 3);
        EXPECT_EQ(wallet.GetBalance(), c.fFinal ? 5 : 0);
        EXPECT_EQ(wallet.GetUnconfirmedBalance(), c.fFinal ? 0 : 5);
    }
}

// Ancestors are looked for among the carried transactions only, level after level.
TEST_F(WalletBalanceTest, ConfirmationWalksTheCarriedAncestors)
{
    LOCK(ChainState().cs_main);
    const CScript scriptMine = PayTo(NewWalletKey());
    CWalletTx& wtxRoot = AddToWallet(MakeForeignFunded({{scriptMine, 50}}, 1), 4);
    const CMerkleBranchTx txRoot = wtxRoot;
    // Neither the middle transaction nor the leaf is given a depth. Both can only be confirmed
    // through the root, at depth 4.
    const CMerkleBranchTx txMiddle = AddToWallet(MakeTx({{txRoot.GetHash(), 0}}, {{scriptMine, 40}}));
    CWalletTx& wtxLeaf = AddToWallet(MakeTx({{txMiddle.GetHash(), 0}}, {{scriptMine, 30}}));

    wtxLeaf.vtxSupporting = {txMiddle, txRoot};
    EXPECT_TRUE(wtxLeaf.IsConfirmed());
    // The root is still in the wallet's own map at depth 4, but the walk does not look there, so
    // the chain breaks at the middle transaction.
    wtxLeaf.vtxSupporting = {txMiddle}; // the middle one's input cannot be followed
    EXPECT_FALSE(wtxLeaf.IsConfirmed());
    wtxLeaf.vtxSupporting = {};
    EXPECT_FALSE(wtxLeaf.IsConfirmed());

    // Someone else's unconfirmed payment is never confirmed.
    CWalletTx& wtxForeign = AddToWallet(MakeForeignFunded({{scriptMine, 9}}, 2));
    EXPECT_FALSE(wtxForeign.IsFromMe());
    EXPECT_FALSE(wtxForeign.IsConfirmed());
}

// A stack of diamonds: on each level two payments spend the two outputs of the join below, and
// the level's join spends both of them. An old ancestor is reached along a number of paths that
// doubles with every level, so each must be checked once; the answer is still that of the weakest
// ancestor, however deep it lies.
TEST_F(WalletBalanceTest, ConfirmationChecksEveryAncestorOfADiamondStackOnce)
{
    LOCK(ChainState().cs_main);
    // With 40 levels, two ways down from each join give 2^40 paths to the root, about 10^12. A
    // walk that followed every path would not finish in practice, so a missing check for repeats
    // shows up as a hang and not as a failed expectation.
    constexpr int LEVELS = 40;
    enum class Flaw { None, Foreign, NotCarried, NotFinal };
    struct Case
    {
        const char* name;
        Flaw flaw;
        // Not read for Flaw::None, so the 0 in that row is only a filler.
        int nLevel; // where the flawed payment is, 1 the lowest
        bool fConfirmed;
    };
    const std::vector<Case> cases = {
        {"every ancestor from this wallet and carried", Flaw::None, 0, true},
        {"the lowest left payment spends someone else's coin", Flaw::Foreign, 1, false},
        {"the lowest left payment is not carried", Flaw::NotCarried, 1, false},
        {"the lowest left payment is not final", Flaw::NotFinal, 1, false},
        {"a middle left payment spends someone else's coin", Flaw::Foreign, LEVELS / 2, false},
        {"the top left payment is not carried", Flaw::NotCarried, LEVELS, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            LOCK(wallet.cs_wallet);
            wallet.mapWallet.clear();
        }
        const CScript scriptMine = PayTo(NewWalletKey());
        const CMerkleBranchTx txRoot = AddToWallet(MakeForeignFunded({{scriptMine, 90}, {scriptMine, 80}}, 1), 4);
        // Collects what the top join will carry: the root, 40 left payments, 40 right ones and the
        // 39 joins below the top, 120 in all, or 119 when one left payment is held back.
        std::vector<CMerkleBranchTx> vCarried = {txRoot};
        uint256 hashBelow = txRoot.GetHash();
        CWalletTx* pwtxTop = nullptr;
        for (int nLevel = 1; nLevel <= LEVELS; nLevel++) {
            const bool fFlawed = c.flaw != Flaw::None && nLevel == c.nLevel;
            // The left payment spends output 0 of the join below and the right one output 1, so
            // the two never compete for a coin. At level 1 the root's two outputs play that part.
            CTransaction txLeft = MakeTx({{hashBelow, 0}}, {{scriptMine, 70}}, nLevel);
            // Replaces the spend of the join below with an input the wallet has no record of, so
            // this payment is not from the wallet and cannot be confirmed through ancestors. The
            // nonce, 120 for level 20, keeps it apart from the root, which uses 1.
            if (fFlawed && c.flaw == Flaw::Foreign) txLeft = MakeForeignFunded({{scriptMine, 70}}, 100 + nLevel);
            if (fFlawed && c.flaw == Flaw::NotFinal) {
                // Height 69 lies ahead of the tip at 59. The sequence number must be lowered too,
                // since a maximum one would make the input final whatever the lock time.
                txLeft.nLockTime = TIP_HEIGHT + 10;
                txLeft.vin[0].nSequence = 0;
            }
            const CMerkleBranchTx txRight = AddToWallet(MakeTx({{hashBelow, 1}}, {{scriptMine, 60}}, nLevel));
            // Stored only after the flaw has been applied, because the join below refers to this
            // transaction by its hash.
            const CMerkleBranchTx txLeftStored = AddToWallet(txLeft);
            CWalletTx& wtxJoin = AddToWallet(
                MakeTx({{txLeftStored.GetHash(), 0}, {txRight.GetHash(), 0}}, {{scriptMine, 50}, {scriptMine, 40}}, nLevel));
            // The payment held back is still stored in the wallet, so this row shows that only
            // carried copies count.
            if (!(fFlawed && c.flaw == Flaw::NotCarried)) vCarried.push_back(txLeftStored);
            vCarried.push_back(txRight);
            // The top join is the transaction under test, so it is left out of its own ancestors.
            if (nLevel < LEVELS) vCarried.push_back(wtxJoin);
            hashBelow = wtxJoin.GetHash();
            pwtxTop = &wtxJoin;
        }
        // The lower joins carry nothing themselves. The whole walk has to be answered from this
        // one list.
        pwtxTop->vtxSupporting = vCarried;
        EXPECT_EQ(pwtxTop->IsConfirmed(), c.fConfirmed);
        // The answer does not depend on the order the ancestors are carried in.
        std::reverse(pwtxTop->vtxSupporting.begin(), pwtxTop->vtxSupporting.end());
        EXPECT_EQ(pwtxTop->IsConfirmed(), c.fConfirmed);
    }
}

TEST_F(WalletBalanceTest, DebitAndOwnershipOfInputs)
{
    const CScript scriptMine = PayTo(NewWalletKey());
    const CTransaction txPrev =
        AddToWallet(MakeForeignFunded({{scriptMine, 7}, {PayTo(ForeignDestination()), 3}}, 1));
    struct Case
    {
        uint32_t n;
        int64_t nDebit;
    };
    // The previous transaction has two outputs: index 0 is the wallet's and worth 7, index 1 is
    // someone else's, and index 2 is just past the end and must give 0 instead of reading beyond
    // the outputs.
    for (const Case& c : std::vector<Case>{{0, 7}, {1, 0}, {2, 0}}) {
        CTxIn txin;
        txin.prevout.hash = txPrev.GetHash();
        txin.prevout.n = c.n;
        EXPECT_EQ(wallet.GetDebit(txin), c.nDebit) << c.n;
        EXPECT_EQ(wallet.IsMineInput(txin), c.nDebit > 0) << c.n;
        // Through the chain's interface too.
        const CWalletInterface& iface = wallet;
        EXPECT_EQ(iface.GetDebit(txin), c.nDebit) << c.n;
    }
    CTxIn txinUnknown;
    // No record in the wallet has this hash, so nothing is known about the coin and the debit is
    // 0.
    txinUnknown.prevout.hash = uint256(12345);
    EXPECT_EQ(wallet.GetDebit(txinUnknown), 0);
}

// The cached amounts are reused until invalidated: a key added later changes nothing until the
// caches are cleared.
TEST_F(WalletBalanceTest, CachesAndTheirInvalidation)
{
    LOCK(ChainState().cs_main);
    // The key is made outside the wallet, so at first the output of 11 that pays it counts as
    // someone else's.
    CKey keyLater;
    keyLater.MakeNewKey(true);
    CWalletTx& wtx = AddToWallet(
        MakeForeignFunded({{PayTo(GetKeyID(keyLater.GetPubKey())), 11}, {PayTo(NewWalletKey()), 5}}, 1), 3);
    // These calls fill the caches while only the output of 5 is known to be the wallet's. That
    // output also counts as change, since its address has no label.
    EXPECT_EQ(wtx.GetCredit(), 5);
    EXPECT_EQ(wtx.GetAvailableCredit(), 5);
    EXPECT_EQ(wtx.GetChange(), 5);
    ASSERT_TRUE(wallet.AddKey(keyLater));
    EXPECT_EQ(wtx.GetCredit(), 5);
    EXPECT_EQ(wallet.GetBalance(), 5);
    // After this the amounts are worked out afresh with both keys known: 11 + 5 = 16.
    wallet.ClearBalanceCaches();
    EXPECT_EQ(wtx.GetCredit(), 16);
    EXPECT_EQ(wallet.GetBalance(), 16);

    // A spent flag invalidates the available credit alone.
    wtx.MarkSpent(1);
    EXPECT_TRUE(wtx.fCreditValid);
    EXPECT_EQ(wtx.GetAvailableCredit(), 11);
    EXPECT_EQ(wtx.GetCredit(), 16);
}

TEST_F(WalletBalanceTest, ValuesOutOfRangeThrow)
{
    LOCK(ChainState().cs_main);
    const CScript scriptMine = PayTo(NewWalletKey());
    for (int64_t nValue : {(int64_t)-1, (int64_t)1000000000000000001LL}) {
        SCOPED_TRACE(nValue);
        CWalletTx& wtx = AddToWallet(MakeForeignFunded({{scriptMine, nValue}}, nValue), 2);
        for (int i = 0; i < 2; i++) {
            try {
                // Both getters fail with the same message here, since a single bad output is
                // caught in the per-output check and not in the sum.
                i == 0 ? wtx.GetCredit() : wtx.GetAvailableCredit();
                ADD_FAILURE() << "no exception";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "CWallet::GetCredit() : value out of range");
            }
        }
        // A failed calculation must leave the caches marked invalid. Otherwise the next call would
        // return a partial amount instead of throwing again.
        EXPECT_FALSE(wtx.fCreditValid);
        EXPECT_FALSE(wtx.fAvailableCreditValid);
        EXPECT_THROW(wallet.GetBalance(), std::runtime_error);
    }
    // Sums are checked too: two outputs of 6 * 10^17 each.
    CWalletTx& wtxSum = AddToWallet(
        MakeForeignFunded({{scriptMine, 600000000000000000LL}, {scriptMine, 600000000000000000LL}}, 9));
    try {
        wallet.GetCredit(wtxSum);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CWallet::GetCredit() : value out of range");
    }
    try {
        wtxSum.GetAvailableCredit();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CWalletTx::GetAvailableCredit() : value out of range");
    }
}

// 10 coins of the wallet spent: 5 to someone else, 3 back to an unlabelled wallet address, fee 2.
TEST_F(WalletBalanceTest, AmountsOfAPayment)
{
    LOCK2(ChainState().cs_main, wallet.cs_wallet);
    const CScript scriptMine = PayTo(NewWalletKey());
    const CTransaction txFund = AddToWallet(MakeForeignFunded({{scriptMine, 10 * COIN_UNITS}}, 1), 5);
    const CDestination foreign = ForeignDestination();
    const CDestination change = NewWalletKey();
    const CDestination labelled = NewWalletKey();
    wallet.SetAddressBookEntry(labelled, "savings");

    CWalletTx& wtx = AddToWallet(
        MakeTx({{txFund.GetHash(), 0}}, {{PayTo(foreign), 5 * COIN_UNITS}, {PayTo(change), 3 * COIN_UNITS}}));
    wtx.strSendingAccount = "bills";
    int64_t nImmature, nMature, nFee;
    AmountList listReceived, listSent;
    std::string strAccount;
    // The results come back through the arguments, and the same variables are reused for every
    // call in this test. The exact comparisons after the later calls also show that earlier
    // entries do not linger.
    wtx.GetAmounts(nImmature, nMature, listReceived, listSent, nFee, strAccount);
    EXPECT_EQ(wtx.GetDebit(), 10 * COIN_UNITS);
    // 10 spent less the 5 + 3 paid out. The 3 of change appears in neither list, because it went
    // to a wallet address without a label.
    EXPECT_EQ(nFee, 2 * COIN_UNITS);
    EXPECT_EQ(listSent, AmountList({{foreign, 5 * COIN_UNITS}}));
    EXPECT_TRUE(listReceived.empty());
    EXPECT_EQ(strAccount, "bills");
    EXPECT_EQ(nImmature + nMature, 0);

    // A payment to one of the wallet's labelled addresses is sent and received; a script without
    // a single destination is listed with none, and logged.
    CScript scriptOdd;
    scriptOdd << OP_1;
    // Spends the same output as the payment above. AddToWallet does not check for conflicts, so
    // both records can stand side by side, and the nonce keeps their hashes apart.
    CWalletTx& wtxSelf =
        AddToWallet(MakeTx({{txFund.GetHash(), 0}}, {{PayTo(labelled), 4}, {scriptOdd, 1}}, 2));
    const std::string strLog = CaptureDebugLog(
        [&] { wtxSelf.GetAmounts(nImmature, nMature, listReceived, listSent, nFee, strAccount); });
    EXPECT_EQ(listSent, AmountList({{labelled, 4}, {CNoDestination(), 1}}));
    EXPECT_EQ(listReceived, AmountList({{labelled, 4}}));
    EXPECT_NE(strLog.find("CWalletTx::GetAmounts: Unknown transaction type found, txid " +
                          wtxSelf.GetHash().ToHex()),
              std::string::npos);

    // Mined coins: immature at 49 blocks, mature from 50.
    CWalletTx& wtxYoung = AddToWallet(MakeCoinbase(scriptMine, 7, 3), 49);
    wtxYoung.GetAmounts(nImmature, nMature, listReceived, listSent, nFee, strAccount);
    EXPECT_EQ(nImmature, 7);
    EXPECT_EQ(nMature, 0);
    CWalletTx& wtxOld = AddToWallet(MakeCoinbase(scriptMine, 9, 4), 50);
    wtxOld.GetAmounts(nImmature, nMature, listReceived, listSent, nFee, strAccount);
    EXPECT_EQ(nImmature, 0);
    EXPECT_EQ(nMature, 9);
}

TEST_F(WalletBalanceTest, AccountTotals)
{
    LOCK2(ChainState().cs_main, wallet.cs_wallet);
    const CScript scriptMine = PayTo(NewWalletKey());
    const CDestination unlabelled = NewWalletKey();
    const CDestination food = NewWalletKey();
    wallet.SetAddressBookEntry(food, "food");

    const CTransaction txFund =
        AddToWallet(MakeForeignFunded({{PayTo(unlabelled), 20}, {PayTo(food), 30}}, 1), 5);
    // Spends the 30 held by "food" and pays out 25, which leaves a fee of 5. The account charged
    // is the one named in strSendingAccount, not the one whose label is on the spent coin.
    CWalletTx& wtxSent = AddToWallet(MakeTx({{txFund.GetHash(), 1}}, {{PayTo(ForeignDestination()), 25}}, 2));
    wtxSent.strSendingAccount = "food";
    CWalletTx& wtxMined = AddToWallet(MakeCoinbase(scriptMine, 40, 3), 50);
    CWalletTx& wtxYoung = AddToWallet(MakeCoinbase(scriptMine, 60, 4), 10);

    struct Case
    {
        const CWalletTx* pwtx;
        std::string strAccount;
        int64_t nGenerated, nReceived, nSent, nFee;
    };
    // Money received on an unlabelled address goes to the account with the empty name, as do mined
    // coins. The young coinbase of 60 at depth 10 adds nothing yet, while the 40 at depth 50
    // counts as generated and not as received.
    const std::vector<Case> cases = {
        {&wallet.mapWallet[txFund.GetHash()], "", 0, 20, 0, 0},
        {&wallet.mapWallet[txFund.GetHash()], "food", 0, 30, 0, 0},
        {&wallet.mapWallet[txFund.GetHash()], "other", 0, 0, 0, 0},
        {&wtxSent, "food", 0, 0, 25, 5},
        {&wtxSent, "", 0, 0, 0, 0},
        {&wtxMined, "", 40, 0, 0, 0},
        {&wtxMined, "food", 0, 0, 0, 0},
        {&wtxYoung, "", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.pwtx == &wtxSent    ? "sent"
                                            : c.pwtx == &wtxMined ? "mined"
                                            : c.pwtx == &wtxYoung ? "young"
                                                                  : "fund")
                                        << " / '" << c.strAccount << "'");
        // Starting from -1 shows that the call sets all four results, even for an account with no
        // part in the transaction, where each must be 0.
        int64_t nGenerated = -1, nReceived = -1, nSent = -1, nFee = -1;
        c.pwtx->GetAccountTotals(c.strAccount, nGenerated, nReceived, nSent, nFee);
        EXPECT_EQ(nGenerated, c.nGenerated);
        EXPECT_EQ(nReceived, c.nReceived);
        EXPECT_EQ(nSent, c.nSent);
        EXPECT_EQ(nFee, c.nFee);
    }
}

TEST_F(WalletBalanceTest, ChainNotifications)
{
    LOCK(ChainState().cs_main);
    const CTransaction tx = AddToWallet(MakeCoinbase(PayTo(NewWalletKey()), 12, 1), 3);
    std::vector<uint256> vUpdated;
    wallet.NotifyTransactionChanged.connect([&](CWallet*, const uint256& hash, ChangeType status) {
        EXPECT_EQ(status, CT_UPDATED);
        vUpdated.push_back(hash);
    });
    // The wallet has no record with this hash, so no notification may be sent. Only the second
    // call leaves an entry in vUpdated.
    wallet.ReportTransactionUpdated(uint256(77));
    wallet.ReportTransactionUpdated(tx.GetHash());
    EXPECT_EQ(vUpdated, std::vector<uint256>({tx.GetHash()}));

    CBlock block;
    block.vtx.push_back(tx);
    // The first two numbers are the depth of 3 and the 47 blocks left until the coinbase matures
    // at 50.
    EXPECT_EQ(CaptureDebugLog([&] { wallet.PrintCoinbaseStatus(block); }), "    mine:  3  47  0\n");
    // This coinbase also pays a wallet key but was never stored in the wallet. Without a record
    // there is no status to print, only the end of the line.
    block.vtx[0] = MakeCoinbase(PayTo(NewWalletKey()), 12, 2);
    EXPECT_EQ(CaptureDebugLog([&] { wallet.PrintCoinbaseStatus(block); }), "\n");

    CWalletTx wtxOut;
    EXPECT_TRUE(wallet.LookupTransaction(tx.GetHash(), wtxOut));
    EXPECT_EQ(wtxOut.GetHash(), tx.GetHash());
    EXPECT_FALSE(wallet.LookupTransaction(uint256(77), wtxOut));
}

} // namespace
