// Sending through the wallet model on a real wallet over the fixture chain: the checks before the
// build, in their order, and what each returns.
#include "guiwallettest.h"
#include "common/walletreads.h"

#include "qt/optionsmodel.h"
#include "qt/walletmodel.h"
#include "wallet/walletsettings.h"

#include "chain/chainstate.h"
#include "chain/mempool.h"
#include "util/uisignals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class WalletModelSendTest : public guitest::GuiWalletModelTest
{
protected:
    static constexpr int HEIGHT = 60;
    int64_t nBalance = 0;
    // The fee question's answer and what it was asked.
    bool fApproveFee = true;
    std::vector<std::pair<int64_t, std::string>> vFeeQuestions;
    boost::signals2::scoped_connection feeHandler;

    void SetUp() override
    {
        GuiWalletTest::SetUp();
        StartWithMainTo(HEIGHT);
        feeHandler =
            coreUISignals.AskFeeApproval.connect([this](int64_t nFee, const std::string& strCaption) {
                vFeeQuestions.emplace_back(nFee, strCaption);
                return fApproveFee;
            });
        // Two mature coinbases of K1.
        StoreAndReport(CoinbaseRecord(6));
        StoreAndReport(CoinbaseRecord(11));
        MakeModels();
        nBalance = walletModel->getBalance();
        ASSERT_GT(nBalance, 0);
    }

    void TearDown() override
    {
        feeHandler.disconnect();
        nTransactionFee = 0;
        GuiWalletModelTest::TearDown();
    }

    static SendCoinsRecipient To(const std::string& strAddress, qint64 nAmount,
                                 const QString& label = QString())
    {
        SendCoinsRecipient rcp;
        rcp.address = QString::fromStdString(strAddress);
        rcp.label = label;
        rcp.amount = nAmount;
        return rcp;
    }
};

TEST_F(WalletModelSendTest, ChecksBeforeTheBuildInTheirOrder)
{
    const std::string a = ForeignAddress(1), b = ForeignAddress(2);
    const std::string bad = "not an address";
    const int64_t nFee = 1000000;

    struct Case
    {
        const char* pszName;
        QList<SendCoinsRecipient> recipients;
        int64_t nFeeSetting;
        WalletModel::StatusCode status;
        qint64 nFeeReturned;
    } cases[] = {
        {"empty list", {}, 0, WalletModel::OK, 0},
        {"invalid address first", {To(bad, 1), To(a, 0)}, 0, WalletModel::InvalidAddress, 0},
        {"zero amount first", {To(a, 0), To(bad, 1)}, 0, WalletModel::InvalidAmount, 0},
        {"invalid address with zero amount", {To(bad, 0)}, 0, WalletModel::InvalidAddress, 0},
        {"negative amount", {To(a, -5)}, 0, WalletModel::InvalidAmount, 0},
        {"same address twice", {To(a, 1, "x"), To(b, 1), To(a, 2, "y")}, 0, WalletModel::DuplicateAddress, 0},
        {"more than the balance", {To(a, nBalance), To(b, 1)}, 0, WalletModel::AmountExceedsBalance, 0},
        {"the balance exactly, with a fee",
         {To(a, nBalance)},
         nFee,
         WalletModel::AmountWithFeeExceedsBalance,
         nFee},
    };
    for (const Case& c : cases) {
        nTransactionFee = c.nFeeSetting;
        const WalletModel::SendCoinsReturn ret = walletModel->sendCoins(c.recipients);
        EXPECT_EQ(ret.status, c.status) << c.pszName;
        EXPECT_EQ(ret.fee, c.nFeeReturned) << c.pszName;
        EXPECT_TRUE(ret.hex.isEmpty()) << c.pszName;
    }
    // None of them touched the wallet.
    LOCK(pwallet->cs_wallet);
    EXPECT_EQ(pwallet->mapWallet.size(), 2u);
    EXPECT_TRUE(pwallet->mapAddressBook.empty());
}

TEST_F(WalletModelSendTest, ASendIsBuiltCommittedAndLabelled)
{
    const std::string a = ForeignAddress(1), b = ForeignAddress(2);
    {
        LOCK(pwallet->cs_wallet);
        pwallet->SetAddressBookEntry(CBase58Address(b).GetDestination(), "old label");
    }
    const WalletModel::SendCoinsReturn ret =
        walletModel->sendCoins({To(a, 150000000, "alice"), To(b, 250000000, "")});
    ASSERT_EQ(ret.status, WalletModel::OK);
    EXPECT_EQ(ret.fee, 0);
    ASSERT_EQ(ret.hex.size(), 64);

    uint256 hash;
    hash.SetFromHex(ret.hex.toStdString());
    CWalletTx wtx;
    ASSERT_TRUE(pwallet->LookupTransaction(hash, wtx));
    {
        LOCK(ChainState().mempool.cs);
        EXPECT_TRUE(ChainState().mempool.HasTx(hash));
    }
    // Both recipients are paid as the list says.
    int64_t nToA = 0, nToB = 0;
    for (const CTxOut& txout : wtx.vout) {
        CDestination dest;
        if (!GetScriptDestination(txout.scriptPubKey, dest)) continue;
        if (dest == CBase58Address(a).GetDestination()) nToA += txout.nValue;
        if (dest == CBase58Address(b).GetDestination()) nToB += txout.nValue;
    }
    EXPECT_EQ(nToA, 150000000);
    EXPECT_EQ(nToB, 250000000);
    // The question was asked once, with the caption.
    ASSERT_EQ(vFeeQuestions.size(), 1u);
    EXPECT_EQ(vFeeQuestions[0].second, "Sending...");

    // Labels: a new entry, and an existing label replaced by the empty one.
    LOCK(pwallet->cs_wallet);
    EXPECT_EQ(pwallet->mapAddressBook[CBase58Address(a).GetDestination()], "alice");
    EXPECT_EQ(pwallet->mapAddressBook[CBase58Address(b).GetDestination()], "");
}

TEST_F(WalletModelSendTest, AFeeTheBuildNeedsCanStillExceedTheBalance)
{
    // The balance minus the configured fee passes the estimate; the output below one coin costs
    // the wallet's fee rule a coin more, which the balance cannot pay.
    nTransactionFee = 1;
    const qint64 nSmall = 1000;
    const WalletModel::SendCoinsReturn ret =
        walletModel->sendCoins({To(ForeignAddress(1), nBalance - 1 - nSmall), To(ForeignAddress(2), nSmall)});
    EXPECT_EQ(ret.status, WalletModel::AmountWithFeeExceedsBalance);
    EXPECT_GE(ret.fee, 100000000);
    EXPECT_TRUE(vFeeQuestions.empty());
    LOCK(pwallet->cs_wallet);
    EXPECT_EQ(pwallet->mapWallet.size(), 2u);
}

TEST_F(WalletModelSendTest, ADeclinedFeeCommitsNothingAndGivesTheChangeKeyBack)
{
    fApproveFee = false;
    size_t nPool;
    {
        LOCK(pwallet->cs_wallet);
        ASSERT_TRUE(pwallet->TopUpKeyPool());
        nPool = wallettest::WalletPoolSize(*pwallet);
    }
    const WalletModel::SendCoinsReturn ret = walletModel->sendCoins({To(ForeignAddress(1), 100000000, "x")});
    EXPECT_EQ(ret.status, WalletModel::Aborted);
    EXPECT_TRUE(ret.hex.isEmpty());
    LOCK(pwallet->cs_wallet);
    EXPECT_EQ(pwallet->mapWallet.size(), 2u);
    EXPECT_EQ(wallettest::WalletPoolSize(*pwallet), nPool);
    EXPECT_TRUE(pwallet->mapAddressBook.empty());
}

TEST_F(WalletModelSendTest, AWalletThatCannotSignFailsTheCreation)
{
    // Locked: the inputs cannot be signed, and the fee is not what stopped the build.
    ASSERT_TRUE(pwallet->EncryptWithPassphrase(LockedString("pass")));
    const WalletModel::SendCoinsReturn ret = walletModel->sendCoins({To(ForeignAddress(1), 100000000)});
    EXPECT_EQ(ret.status, WalletModel::TransactionCreationFailed);
    EXPECT_EQ(ret.fee, 0);
    EXPECT_TRUE(vFeeQuestions.empty());
}

// Outputs enough to pass the size limit whatever coins pay them: the send says the transaction
// is too large rather than that its creation failed, and nothing is recorded.
TEST_F(WalletModelSendTest, ASendTooLargeForAnyChoiceOfCoinsSaysSo)
{
    QList<SendCoinsRecipient> recipients;
    for (int i = 1; i <= 3100; i++)
        recipients.append(To(ForeignAddress(i), 100000000));
    const WalletModel::SendCoinsReturn ret = walletModel->sendCoins(recipients);
    EXPECT_EQ(ret.status, WalletModel::TransactionTooLarge);
    EXPECT_TRUE(ret.hex.isEmpty());
    LOCK(pwallet->cs_wallet);
    EXPECT_EQ(pwallet->mapWallet.size(), 2u);
}

TEST_F(WalletModelSendTest, ACoinSpentInTheChainFailsTheCommit)
{
    // The coinbase of height 1 was spent by block 31, which this wallet never saw: the build
    // takes it, the memory pool refuses the spend.
    walletModel.reset();
    {
        LOCK2(ChainState().cs_main, pwallet->cs_wallet);
        pwallet->mapWallet.clear();
    }
    StoreAndReport(CoinbaseRecord(1));
    MakeModels();
    const WalletModel::SendCoinsReturn ret = walletModel->sendCoins({To(ForeignAddress(1), 100000000)});
    EXPECT_EQ(ret.status, WalletModel::TransactionCommitFailed);
    LOCK(pwallet->cs_wallet);
    EXPECT_EQ(pwallet->mapWallet.size(), 1u);
}

} // namespace
