// The send page and its recipient rows on a real wallet over the fixture chain: payment URIs into
// the rows, the checks that stop a send before any question, the confirmation and the unlock, a
// send of two recipients that the wallet commits, and the page cleared afterwards.
#include "guiwallettest.h"
#include "modaldialogdriver.h"

#include "qt/askpassphrasedialog.h"
#include "qt/optionsmodel.h"
#include "qt/qvalidatedlineedit.h"
#include "qt/sendcoinsdialog.h"
#include "qt/sendcoinsentry.h"
#include "qt/talvernamountfield.h"
#include "qt/talvernunits.h"
#include "qt/walletmodel.h"
#include "script/transaction.h"
#include "util/network.h"
#include "util/uisignals.h"
#include "wallet/walletsettings.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>

using guitest::DrainEvents;

namespace {

const char* PASS = "pass phrase";

class SendCoinsDialogTest : public guitest::GuiWalletModelTest
{
protected:
    static constexpr int HEIGHT = 60;
    boost::signals2::scoped_connection feeHandler;

    size_t TransactionCount() const
    {
        LOCK(pwallet->cs_wallet);
        return pwallet->mapWallet.size();
    }

    void SetUp() override
    {
        GuiWalletTest::SetUp();
        StartWithMainTo(HEIGHT);
        feeHandler = coreUISignals.AskFeeApproval.connect([](int64_t, const std::string&) { return true; });
        StoreAndReport(CoinbaseRecord(6));
        StoreAndReport(CoinbaseRecord(11));
        MakeModels();
        ASSERT_GT(walletModel->getBalance(), 0);
    }

    void TearDown() override
    {
        feeHandler.disconnect();
        nTransactionFee = 0;
        GuiWalletModelTest::TearDown();
    }

    static std::vector<SendCoinsEntry*> Rows(SendCoinsDialog& page)
    {
        std::vector<SendCoinsEntry*> rows;
        for (SendCoinsEntry* e : page.findChildren<SendCoinsEntry*>())
            if (e->isVisible() || !page.isVisible()) rows.push_back(e);
        return rows;
    }
    static QValidatedLineEdit* PayTo(SendCoinsEntry* e) { return e->findChild<QValidatedLineEdit*>("payTo"); }
    static QValidatedLineEdit* Label(SendCoinsEntry* e) { return e->findChild<QValidatedLineEdit*>("addAsLabel"); }
    static TalvernAmountField* Amount(SendCoinsEntry* e) { return e->findChild<TalvernAmountField*>("payAmount"); }
    static bool AmountInvalid(SendCoinsEntry* e) { return !Amount(e)->findChild<QDoubleSpinBox*>()->styleSheet().isEmpty(); }
    static bool AddressInvalid(SendCoinsEntry* e) { return !PayTo(e)->styleSheet().isEmpty(); }

    static void Fill(SendCoinsEntry* e, const std::string& address, const QString& label, const QString& amount)
    {
        PayTo(e)->setText(QString::fromStdString(address));
        Label(e)->setText(label);
        Amount(e)->setText(amount);
    }
};

TEST_F(SendCoinsDialogTest, PaymentUrisFillTheOnlyEmptyRowOrAddOne)
{
    SendCoinsDialog page;
    page.setModel(walletModel.get());
    const QString a = QString::fromStdString(ForeignAddress(1));
    ASSERT_EQ(Rows(page).size(), 1u);
    EXPECT_FALSE(page.handleURI("notsolvenar:" + a));
    EXPECT_TRUE(PayTo(Rows(page)[0])->text().isEmpty());

    ASSERT_TRUE(page.handleURI("solvenar:" + a + "?amount=1.5&label=Shop"));
    ASSERT_EQ(Rows(page).size(), 1u);
    EXPECT_EQ(Rows(page)[0]->recipient().address, a);
    EXPECT_EQ(Rows(page)[0]->recipient().label, "Shop");
    EXPECT_EQ(Rows(page)[0]->recipient().amount, 150000000);
    EXPECT_FALSE(Rows(page)[0]->findChild<QToolButton*>("deleteButton")->isEnabled());

    ASSERT_TRUE(page.handleURI("solvenar:" + a));
    ASSERT_EQ(Rows(page).size(), 2u);
    EXPECT_TRUE(Rows(page)[0]->findChild<QToolButton*>("deleteButton")->isEnabled());

    // A row with only a label and an amount counts as empty.
    page.clear();
    Label(Rows(page)[0])->setText("x");
    ASSERT_TRUE(page.handleURI("solvenar:" + a));
    EXPECT_EQ(Rows(page).size(), 1u);
}

TEST_F(SendCoinsDialogTest, BadFieldsAreAllShownInvalidAndNothingIsAskedOrSent)
{
    SendCoinsDialog page;
    page.setModel(walletModel.get());
    page.addEntry();
    auto rows = Rows(page);
    ASSERT_EQ(rows.size(), 2u);
    // A text the validator passes that is no address of the network, and a zero amount.
    Fill(rows[0], "1111111111111111111111111111111111", "", "1");
    Fill(rows[1], ForeignAddress(2), "", "0");
    const size_t nTx = TransactionCount();
    page.findChild<QPushButton*>("sendButton")->click();
    EXPECT_TRUE(AddressInvalid(rows[0]));
    EXPECT_FALSE(AmountInvalid(rows[0]));
    EXPECT_FALSE(AddressInvalid(rows[1]));
    EXPECT_TRUE(AmountInvalid(rows[1]));

    // An amount beyond the money range, as a URI could bring, never leaves the row as such; an
    // empty address fails.
    Fill(rows[0], "", "", "");
    rows[0]->setRecipient(SendCoinsRecipient{QString(), QString(), qint64(22000000) * 100000000});
    EXPECT_FALSE(rows[0]->checkFields());
    EXPECT_TRUE(AddressInvalid(rows[0]));
    EXPECT_TRUE(AmountInvalid(rows[0]) || MoneyRange(rows[0]->recipient().amount));
    EXPECT_EQ(TransactionCount(), nTx);
}

TEST_F(SendCoinsDialogTest, TwoRecipientsAreConfirmedUnlockedSentAndThePageCleared)
{
    ASSERT_TRUE(pwallet->EncryptWithPassphrase(LockedString(PASS)));
    // The window's unlock slot: the passphrase dialog, answered by the driver below.
    QObject::connect(walletModel.get(), &WalletModel::requireUnlock, walletModel.get(), [&] {
        AskPassphraseDialog dlg(AskPassphraseDialog::Unlock);
        dlg.setModel(walletModel.get());
        dlg.exec();
    });
    ASSERT_TRUE(optionsModel->setData(optionsModel->index(OptionsModel::DisplayUnit), TalvernUnits::mKOLT));
    SendCoinsDialog page;
    page.setModel(walletModel.get());
    page.show();
    page.addEntry();
    auto rows = Rows(page);
    ASSERT_EQ(rows.size(), 2u);
    const std::string a = ForeignAddress(1), b = ForeignAddress(2);
    Fill(rows[0], a, "<Shop>", "1000");
    Fill(rows[1], b, "", "2500");

    ModalDialogDriver driver;
    // Cancel first: the rows stay.
    driver.expectMessageBoxContaining("Confirm send coins", "Are you sure", QMessageBox::Cancel);
    page.findChild<QPushButton*>("sendButton")->click();
    EXPECT_EQ(Rows(page).size(), 2u);
    EXPECT_EQ(rows[0]->recipient().address.toStdString(), a);

    const size_t nTx = TransactionCount();
    driver.expectMessageBox("Confirm send coins",
                            QString("Are you sure you want to send <b>1.00 KOLT</b> to &lt;Shop&gt; (%1) and "
                                    "<b>2.50 KOLT</b> to  (%2)?")
                                .arg(QString::fromStdString(a), QString::fromStdString(b)),
                            QMessageBox::Yes);
    driver.expectDialog("Unlock wallet", [](QDialog* d) {
        d->findChild<QLineEdit*>("passEdit1")->setText(PASS);
        d->accept();
    });
    page.findChild<QPushButton*>("sendButton")->click();
    EXPECT_EQ(driver.pending(), 0u);
    ASSERT_EQ(TransactionCount(), nTx + 1);
    // Locked again once the send is over.
    EXPECT_EQ(walletModel->getEncryptionStatus(), WalletModel::Locked);
    DrainEvents();
    rows = Rows(page);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0]->isEmpty());
    EXPECT_FALSE(rows[0]->findChild<QToolButton*>("deleteButton")->isEnabled());
}

TEST_F(SendCoinsDialogTest, ARefusedUnlockSendsNothingAndKeepsTheRows)
{
    ASSERT_TRUE(pwallet->EncryptWithPassphrase(LockedString(PASS)));
    SendCoinsDialog page;
    page.setModel(walletModel.get());
    Fill(Rows(page)[0], ForeignAddress(1), "", "1");
    const size_t nTx = TransactionCount();
    ModalDialogDriver driver;
    driver.expectMessageBoxContaining("Confirm send coins", "Are you sure", QMessageBox::Yes);
    page.findChild<QPushButton*>("sendButton")->click();
    EXPECT_EQ(TransactionCount(), nTx);
    EXPECT_FALSE(Rows(page)[0]->isEmpty());
}

TEST_F(SendCoinsDialogTest, RefusalsOfTheWalletAreReported)
{
    SendCoinsDialog page;
    page.setModel(walletModel.get());
    Fill(Rows(page)[0], ForeignAddress(1), "", "100000000");
    ModalDialogDriver driver;
    driver.expectMessageBoxContaining("Confirm send coins", "Are you sure", QMessageBox::Yes);
    driver.expectMessageBox("Send Coins", "The amount exceeds your balance.");
    page.findChild<QPushButton*>("sendButton")->click();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_FALSE(Rows(page)[0]->isEmpty());
}

TEST_F(SendCoinsDialogTest, TheBalanceFollowsTheDisplayUnitAndEscapeClearsThePage)
{
    SendCoinsDialog page;
    page.setModel(walletModel.get());
    auto* label = page.findChild<QLabel*>("labelBalance");
    EXPECT_EQ(label->text(), TalvernUnits::formatWithUnit(TalvernUnits::KOLT, walletModel->getBalance()));
    ASSERT_TRUE(optionsModel->setData(optionsModel->index(OptionsModel::DisplayUnit), TalvernUnits::mKOLT));
    DrainEvents();
    EXPECT_EQ(label->text(), TalvernUnits::formatWithUnit(TalvernUnits::mKOLT, walletModel->getBalance()));

    page.show();
    page.addEntry();
    Fill(Rows(page)[0], ForeignAddress(1), "", "1");
    page.reject();
    DrainEvents();
    ASSERT_EQ(Rows(page).size(), 1u);
    EXPECT_TRUE(Rows(page)[0]->isEmpty());
    EXPECT_TRUE(page.isVisible());
}

TEST_F(SendCoinsDialogTest, AKnownAddressFillsTheLabelAndAnUnknownOneKeepsIt)
{
    const std::string known = ForeignAddress(7);
    {
        LOCK(pwallet->cs_wallet);
        pwallet->SetAddressBookEntry(CBase58Address(known).GetDestination(), "friend");
    }
    DrainEvents();
    SendCoinsEntry entry;
    entry.setModel(walletModel.get());
    Label(&entry)->setText("typed");
    PayTo(&entry)->setText(QString::fromStdString(ForeignAddress(8)));
    EXPECT_EQ(Label(&entry)->text(), "typed");
    PayTo(&entry)->setText(QString::fromStdString(known));
    EXPECT_EQ(Label(&entry)->text(), "friend");
    // A recipient's own empty label is what remains.
    entry.setRecipient(SendCoinsRecipient{QString::fromStdString(known), QString(), 5});
    EXPECT_TRUE(Label(&entry)->text().isEmpty());
}

// The paste button takes an address from the clipboard; a text far longer than an address is
// refused whole, before anything looks at its characters.
TEST_F(SendCoinsDialogTest, ThePasteButtonRefusesATextLongerThanAnAddress)
{
    SendCoinsEntry entry;
    entry.setModel(walletModel.get());
    QToolButton* paste = entry.findChild<QToolButton*>(QStringLiteral("pasteButton"));
    ASSERT_NE(paste, nullptr);
    const QString address = QString::fromStdString(ForeignAddress(8));
    QApplication::clipboard()->setText(" " + address + "\n");
    paste->click();
    EXPECT_EQ(PayTo(&entry)->text(), address);
    QApplication::clipboard()->setText(address + QString(100000, QLatin1Char('z')));
    paste->click();
    EXPECT_EQ(PayTo(&entry)->text(), QString());
    EXPECT_TRUE(AddressInvalid(&entry));
}

TEST_F(SendCoinsDialogTest, RemovingARowAndCancellingThePickerKeepTheRestAsItWas)
{
    SendCoinsDialog page;
    page.setModel(walletModel.get());
    page.show();
    page.addEntry();
    auto rows = Rows(page);
    ASSERT_EQ(rows.size(), 2u);
    Fill(rows[0], ForeignAddress(1), "kept", "1");
    rows[1]->findChild<QToolButton*>("deleteButton")->click();
    DrainEvents();
    rows = Rows(page);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0]->findChild<QToolButton*>("deleteButton")->isEnabled());

    ModalDialogDriver driver;
    driver.expectDialog("Address Book", [](QDialog* d) { d->reject(); });
    rows[0]->findChild<QToolButton*>("addressBookButton")->click();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(rows[0]->recipient().address.toStdString(), ForeignAddress(1));
    EXPECT_EQ(rows[0]->recipient().label, "kept");
}

} // namespace

namespace {

TEST_F(SendCoinsDialogTest, TheAddressPlaceholderFollowsTheNetworkChosenAfterThePageWasBuilt)
{
    // The window builds the page and its first row before start-up reads -testnet.
    const bool fNetwork = fTestNetwork;
    for (const bool fTest : {false, true}) {
        SCOPED_TRACE(fTest);
        fTestNetwork = !fTest;
        SendCoinsDialog page;
        fTestNetwork = fTest;
        page.setModel(walletModel.get());
        ASSERT_FALSE(Rows(page).empty());
        const QString placeholder = PayTo(Rows(page)[0])->placeholderText();
        EXPECT_EQ(placeholder, fTest ? "Enter a Solvenar address (starts with n)" : "Enter a Solvenar address (starts with D)");
    }
    fTestNetwork = fNetwork;
}

} // namespace
