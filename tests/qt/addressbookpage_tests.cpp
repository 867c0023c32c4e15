// The address book page over a real wallet's address table: each tab's rows and buttons as the
// selection changes, the new row selected, deleting, copying, the picker's result, the QR code
// dialogs it opens, and the CSV export of one tab.
#include "guitestenv.h"
#include "guiwallettest.h"
#include "modaldialogdriver.h"
#include "savefilename.h"

#include "qt/addressbookpage.h"
#include "qt/addresstablemodel.h"
#include "qt/optionsmodel.h"
#include "qt/qrcodedialog.h"
#include "qt/walletmodel.h"

#include "rpc/rpccalls.h"
#include "script/base58.h"
#include "wallet/mainwallet.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using guitest::DrainEvents;

namespace {

// Gives the tests a wallet with one address of its own and two foreign ones, so the receiving tab
// starts with one row and the sending tab with two. Pages in a test share one table model, and
// each view filters and sorts it for its tab.
class AddressBookPageTest : public guitest::GuiWalletModelTest
{
protected:
    AddressTableModel* table = nullptr;
    QString mine, shop, bare;

    void SetUp() override
    {
        // The models are left out at this point and made by MakeModels below, once the wallet
        // holds its entries, so the table starts out with all three.
        GuiWalletTest::SetUp();
        ASSERT_TRUE(StartNode());
        mine = QString::fromStdString(AddressOf(vKeys[K1]));
        shop = QString::fromStdString(ForeignAddress(0x4242));
        bare = QString::fromStdString(ForeignAddress(0x4343));
        SetEntry(mine, "mine");
        // The label begins like a spreadsheet formula and contains a quote, which the export test
        // relies on.
        SetEntry(shop, "=cmd|' /C calc'!A0");
        // An empty label is shown as "(no label)" but stays empty in the raw data.
        SetEntry(bare, "");
        MakeModels();
        table = walletModel->getAddressTableModel();
    }

    // Writes to the wallet's address book directly, under the wallet lock, without going through a
    // page or the table model.
    void SetEntry(const QString& address, const std::string& label)
    {
        LOCK(pwallet->cs_wallet);
        pwallet->SetAddressBookEntry(CBase58Address(address.toStdString()).GetDestination(), label);
    }

    static QTableView* View(AddressBookPage& p) { return p.findChild<QTableView*>("tableView"); }
    static QPushButton* Button(AddressBookPage& p, const char* name) { return p.findChild<QPushButton*>(name); }

    // Reads the model of the view, not the shared table, so the list holds just this tab's rows in
    // the order shown.
    static QStringList Addresses(AddressBookPage& p)
    {
        QStringList list;
        QAbstractItemModel* m = View(p)->model();
        for (int row = 0; row < m->rowCount(); row++)
            list << m->index(row, AddressTableModel::Address).data(Qt::EditRole).toString();
        return list;
    }

    // Empty when nothing is selected; with several rows selected, the first one counts.
    static QString SelectedAddress(AddressBookPage& p)
    {
        const QModelIndexList rows = View(p)->selectionModel()->selectedRows(AddressTableModel::Address);
        return rows.isEmpty() ? QString() : rows[0].data().toString();
    }

    static void SelectAddress(AddressBookPage& p, const QString& address)
    {
        // Addresses lists the rows in view order, so a position in this list is also the row
        // number that selectRow needs. A failed assertion here leaves this helper but not the
        // calling test.
        const QStringList list = Addresses(p);
        ASSERT_TRUE(list.contains(address));
        View(p)->selectRow(list.indexOf(address));
    }
};

TEST_F(AddressBookPageTest, EachTabShowsItsRowsAndTheButtonsThatFitTheSelection)
{
    AddressBookPage sending(AddressBookPage::ForEditing, AddressBookPage::SendingTab);
    sending.setModel(table);
    // A child widget counts as visible only while its window is shown, so the visibility checks
    // below need this call.
    sending.show();
    // Sorted by label, "(no label)" among them.
    EXPECT_EQ(Addresses(sending), QStringList({bare, shop}));
    EXPECT_FALSE(sending.findChild<QWidget*>("labelExplanation")->isVisible());
    EXPECT_FALSE(sending.findChild<QWidget*>("buttonBox")->isVisible());
    // Nothing is selected yet, so the buttons that act on a row must be disabled.
    EXPECT_FALSE(Button(sending, "deleteButton")->isEnabled());
    EXPECT_FALSE(Button(sending, "copyToClipboard")->isEnabled());
    SelectAddress(sending, shop);
    for (const char* name : {"deleteButton", "verifyMessage", "copyToClipboard", "showQRCode"}) {
        EXPECT_TRUE(Button(sending, name)->isEnabled()) << name;
        EXPECT_TRUE(Button(sending, name)->isVisible()) << name;
    }
    // Signing needs the private key, which the wallet lacks for an address on this tab.
    EXPECT_FALSE(Button(sending, "signMessage")->isVisible());

    AddressBookPage receiving(AddressBookPage::ForEditing, AddressBookPage::ReceivingTab);
    receiving.setModel(table);
    receiving.show();
    EXPECT_EQ(Addresses(receiving), QStringList({mine}));
    EXPECT_TRUE(receiving.findChild<QWidget*>("labelExplanation")->isVisible());
    // Verify shows until the first selection, then hides; clearing the selection only disables.
    EXPECT_TRUE(Button(receiving, "verifyMessage")->isVisible());
    SelectAddress(receiving, mine);
    EXPECT_FALSE(Button(receiving, "verifyMessage")->isVisible());
    EXPECT_FALSE(Button(receiving, "deleteButton")->isVisible());
    EXPECT_TRUE(Button(receiving, "signMessage")->isEnabled());
    View(receiving)->clearSelection();
    EXPECT_FALSE(Button(receiving, "signMessage")->isEnabled());
    EXPECT_TRUE(Button(receiving, "signMessage")->isVisible());
    EXPECT_FALSE(Button(receiving, "verifyMessage")->isVisible());

    // Escape does not close a page of the main window.
    QTest::keyClick(&receiving, Qt::Key_Escape);
    EXPECT_TRUE(receiving.isVisible());
}

TEST_F(AddressBookPageTest, ANewAddressIsSelectedOnItsOwnTabOnly)
{
    AddressBookPage sending(AddressBookPage::ForEditing, AddressBookPage::SendingTab);
    AddressBookPage receiving(AddressBookPage::ForEditing, AddressBookPage::ReceivingTab);
    sending.setModel(table);
    receiving.setModel(table);
    sending.show();
    receiving.show();

    ModalDialogDriver driver;
    QString created;
    // The click below opens a modal dialog and does not return until it closes, so the answer is
    // prepared first.
    driver.expectDialog("New receiving address", [&](QDialog* d) {
        d->findChild<QLineEdit*>("labelEdit")->setText("till");
        d->accept();
    });
    Button(receiving, "newAddressButton")->click();
    // Zero pending means that the expected dialog did appear and was answered.
    ASSERT_EQ(driver.pending(), 0u);
    // The new row may arrive through the event loop, so the test waits until there are two: the
    // original address and the new one.
    ASSERT_TRUE(guitest::ProcessEventsUntil([&] { return Addresses(receiving).size() == 2; }));
    created = SelectedAddress(receiving);
    EXPECT_FALSE(created.isEmpty());
    EXPECT_NE(created, mine);
    EXPECT_EQ(table->labelForAddress(created), "till");
    // Both pages watch the same table, so the sending page hears of the new row as well and must
    // ignore it.
    EXPECT_TRUE(SelectedAddress(sending).isEmpty());
}

TEST_F(AddressBookPageTest, DeleteRemovesASendingRowAndCopyTakesTheRawCells)
{
    AddressBookPage sending(AddressBookPage::ForEditing, AddressBookPage::SendingTab);
    sending.setModel(table);
    SelectAddress(sending, bare);
    // Copying comes before deleting because both act on the selected row. The clipboard must hold
    // the bare address, without the label.
    Button(sending, "copyToClipboard")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), bare);
    Button(sending, "deleteButton")->click();
    // Lets queued wallet notifications reach the table before the rows are read.
    DrainEvents();
    EXPECT_EQ(Addresses(sending), QStringList({shop}));
    // Asks the shared table too, since a row missing from the view could merely be filtered out.
    EXPECT_EQ(table->lookupAddress(bare), -1);
}

TEST_F(AddressBookPageTest, ThePickerReturnsTheSelectedAddressOrIsRejected)
{
    {
        AddressBookPage picker(AddressBookPage::ForSending, AddressBookPage::SendingTab);
        picker.setModel(table);
        // Unlike exec(), open() returns at once, so the test can press buttons itself.
        picker.open();
        // OK without a selection has no address to return, so it must count as a rejection.
        picker.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(picker.result(), QDialog::Rejected);
        EXPECT_TRUE(picker.getReturnValue().isEmpty());
    }
    AddressBookPage picker(AddressBookPage::ForSending, AddressBookPage::SendingTab);
    picker.setModel(table);
    picker.open();
    SelectAddress(picker, shop);
    picker.accept();
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.getReturnValue(), shop);
    // A picker is for choosing, so its cells must not open for editing.
    EXPECT_EQ(View(picker)->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(AddressBookPageTest, SignAndVerifyEmitTheSelectedAddress)
{
    AddressBookPage receiving(AddressBookPage::ForEditing, AddressBookPage::ReceivingTab);
    receiving.setModel(table);
    QSignalSpy signSpy(&receiving, &AddressBookPage::signMessage);
    // Without a selection the button is disabled and a click would do nothing. Enabling it by hand
    // shows that the signal then carries an empty address; the second click, with a row selected,
    // carries that address.
    Button(receiving, "signMessage")->setEnabled(true);
    Button(receiving, "signMessage")->click();
    SelectAddress(receiving, mine);
    Button(receiving, "signMessage")->click();
    ASSERT_EQ(signSpy.count(), 2);
    EXPECT_EQ(signSpy[0][0].toString(), "");
    EXPECT_EQ(signSpy[1][0].toString(), mine);
}

TEST_F(AddressBookPageTest, QrCodeDialogsGetThePaymentRequestOnlyOnTheReceivingTab)
{
    for (auto tab : {AddressBookPage::SendingTab, AddressBookPage::ReceivingTab}) {
        AddressBookPage page(AddressBookPage::ForEditing, tab);
        page.setModel(table);
        // The options model is handed over before a QR code dialog is opened.
        page.setOptionsModel(optionsModel.get());
        page.show();
        SelectAddress(page, tab == AddressBookPage::SendingTab ? shop : mine);
        Button(page, "showQRCode")->click();
        // The dialog is found as a child of the page. A new page is made for each tab, so exactly
        // one is expected.
        const auto dialogs = page.findChildren<QRCodeDialog*>();
        ASSERT_EQ(dialogs.size(), 1);
        EXPECT_EQ(dialogs[0]->findChild<QCheckBox*>("chkReqPayment")->isVisible(),
                  tab == AddressBookPage::ReceivingTab);
        // The title is the address itself, although shop has a label.
        EXPECT_EQ(dialogs[0]->windowTitle(), tab == AddressBookPage::SendingTab ? shop : mine);
        // The dialog must free itself when closed, or closed ones would pile up on the page until
        // it is destroyed.
        EXPECT_TRUE(dialogs[0]->testAttribute(Qt::WA_DeleteOnClose));
    }
}

TEST_F(AddressBookPageTest, ExportWritesTheTabsRowsWithRawLabels)
{
    AddressBookPage sending(AddressBookPage::ForEditing, AddressBookPage::SendingTab);
    sending.setModel(table);
    {
        // Stands in for the file name dialog within this block. The name is given without a
        // suffix, and the file read below is book.csv, so the export has to append it.
        ScopedSaveFileName answer(GuiTestDirectory() + "/book");
        sending.exportClicked();
        EXPECT_EQ(answer.lastCaption(), "Export Address Book Data");
        EXPECT_EQ(answer.lastFilter(), "Comma separated file (*.csv)");
    }
    QFile file(GuiTestDirectory() + "/book.csv");
    // The blank label is exported as an empty field, not as the "(no label)" of the view, and the
    // formula label gains a leading apostrophe: =cmd becomes '=cmd.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A label that a spreadsheet would run as a formula is written as text.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), "\"Label\",\"Address\"\n"
                                                 "\"\",\"" + bare + "\"\n"
                                                 "\"'=cmd|' /C calc'!A0\",\"" + shop + "\"\n");

    // The directory "missing" is not created here, so the file cannot be opened and the export
    // must report the full path.
    ScopedSaveFileName answer(GuiTestDirectory() + "/missing/book.csv");
    ModalDialogDriver driver;
    driver.expectMessageBox("Error exporting", "Could not write to file " + GuiTestDirectory() + "/missing/book.csv.",
                            QMessageBox::Abort);
    sending.exportClicked();
    EXPECT_EQ(driver.pending(), 0u);
}

} // namespace

namespace {

TEST_F(AddressBookPageTest, AKeyImportedThroughTheCommandShowsUnderYourAddressesAtOnce)
{
    AddressBookPage sending(AddressBookPage::ForEditing, AddressBookPage::SendingTab);
    AddressBookPage receiving(AddressBookPage::ForEditing, AddressBookPage::ReceivingTab);
    sending.setModel(table);
    receiving.setModel(table);

    // The label is written before the key is added, so its first announcement is of someone
    // else's address; the row must follow the key.
    const CKey& key = vKeys[2];
    // The key must be new to the wallet, or its address could already be listed as one of its own.
    ASSERT_FALSE(pwallet->HasKey(GetKeyID(key.GetPubKey())));
    bool fCompressed = false;
    // GetSecret also sets fCompressed. The flag goes into the encoded secret, so that the import
    // arrives at the same public key and thus the same address.
    const CKeySecret vchSecret = key.GetSecret(fCompressed);
    const QString address = QString::fromStdString(AddressOf(key));
    // The command works on the global wallet pointer, so that is lent the fixture's wallet for the
    // call. Ownership stays with the fixture, and the pointer is cleared before the wallet goes
    // away.
    pwalletMain = pwallet.get();
    rpctest::Call("importprivkey", {CJsonValue(CBase58Secret(vchSecret, fCompressed).ToString()), CJsonValue("till")});
    pwalletMain = nullptr;
    // Waits for the row to appear on the receiving tab; the checks after it depend on the change
    // having arrived.
    ASSERT_TRUE(guitest::ProcessEventsUntil([&] { return Addresses(receiving).contains(address); }));
    EXPECT_FALSE(Addresses(sending).contains(address));
    // lookupAddress returns a row of the shared table, which can differ from the row in a sorted
    // view, so the index is made on the table.
    const QModelIndex row = table->index(table->lookupAddress(address), AddressTableModel::Label);
    EXPECT_EQ(row.data().toString(), "till");
    // The type stored in the row must have changed along with the tab that shows it.
    EXPECT_EQ(row.data(AddressTableModel::TypeRole).toString(), AddressTableModel::Receive);
}

} // namespace
