// Sending through the wallet model on a real wallet over the fixture chain: the checks before the
// build, in their order, and what each returns.
#include "guiwallettest.h"

#include "qt/optionsmodel.h"
#include "qt/transactionfee.h"
#include "qt/walletmodel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class WalletModelSendTest : public guitest::GuiWalletTest
{
protected:
    static constexpr int HEIGHT = 60;
    std::unique_ptr<OptionsModel> optionsModel;
    std::unique_ptr<WalletModel> model;
    int64_t nBalance = 0;

    void SetUp() override
    {
        GuiWalletTest::SetUp();
        StartWithMainTo(HEIGHT);
        optionsModel = std::make_unique<OptionsModel>();
        // Two mature coinbases of K1.
        StoreAndReport(CoinbaseRecord(6));
        StoreAndReport(CoinbaseRecord(11));
        model = std::make_unique<WalletModel>(pwallet.get(), optionsModel.get());
        nBalance = model->getBalance();
        ASSERT_GT(nBalance, 0);
    }

    void TearDown() override
    {
        model.reset();
        optionsModel.reset();
        nTransactionFee = 0;
        GuiWalletTest::TearDown();
    }

    static SendCoinsRecipient To(const std::string& strAddress, qint64 nAmount, const QString& label = QString())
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
        {"the balance exactly, with a fee", {To(a, nBalance)}, nFee, WalletModel::AmountWithFeeExceedsBalance,
         nFee},
    };
    for (const Case& c : cases) {
        nTransactionFee = c.nFeeSetting;
        const WalletModel::SendCoinsReturn ret = model->sendCoins(c.recipients);
        EXPECT_EQ(ret.status, c.status) << c.pszName;
        EXPECT_EQ(ret.fee, c.nFeeReturned) << c.pszName;
        EXPECT_TRUE(ret.hex.isEmpty()) << c.pszName;
    }
    // None of them touched the wallet.
    LOCK(pwallet->cs_wallet);
    EXPECT_EQ(pwallet->mapWallet.size(), 2u);
    EXPECT_TRUE(pwallet->mapAddressBook.empty());
}

} // namespace
