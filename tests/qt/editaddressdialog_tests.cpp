// The edit-address dialog over a real wallet's address table: each mode's title and address field,
// the rows it adds and changes, and the messages it turns the model's edit status into.
#include "guiwallettest.h"
#include "modaldialogdriver.h"

#include "qt/addresstablemodel.h"
#include "qt/editaddressdialog.h"
#include "qt/optionsmodel.h"
#include "qt/walletmodel.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using guitest::DrainEvents;

namespace {

// Gives each test a running node, a wallet model and its address table. Changes reach the table
// through queued wallet notifications, so the tests drain events before they look at rows.
class EditAddressDialogTest : public guitest::GuiWalletModelTest
{
protected:
    // Borrowed from walletModel; the fixture never deletes it.
    AddressTableModel* table = nullptr;

    void SetUp() override
    {
        GuiWalletTest::SetUp();
        // A fatal failure here makes gtest skip the test body, so no test runs with a null table.
        ASSERT_TRUE(StartNode());
        MakeModels();
        table = walletModel->getAddressTableModel();
    }

    // The fields are found by object name; renaming one in the dialog would make this return null
    // and the tests dereference it.
    static QLineEdit* LabelEdit(QDialog& d) { return d.findChild<QLineEdit*>("labelEdit"); }
    static QLineEdit* AddressEdit(QDialog& d) { return d.findChild<QLineEdit*>("addressEdit"); }

    // Looks the row up by address on each call, so it does not depend on where the row sits after
    // a change. An unknown address gives a null string instead of a read at row -1.
    QString Cell(const QString& address, int column) const
    {
        const int row = table->lookupAddress(address);
        return row < 0 ? QString() : table->data(table->index(row, column), Qt::EditRole).toString();
    }

    // A row of the table, there once the wallet's notification has arrived.
    int AddSendingRow(const QString& label, const QString& address)
    {
        EXPECT_EQ(table->addRow(AddressTableModel::Send, label, address), address);
        DrainEvents();
        return table->lookupAddress(address);
    }
};

TEST_F(EditAddressDialogTest, EachModeHasItsTitleAndOnlySendingAddressesCanBeTyped)
{
    struct Case
    {
        EditAddressDialog::Mode mode;
        QString title;
        bool fAddressEnabled;
    };
    const Case cases[] = {
        {EditAddressDialog::NewReceivingAddress, "New receiving address", false},
        {EditAddressDialog::NewSendingAddress, "New sending address", true},
        {EditAddressDialog::EditReceivingAddress, "Edit receiving address", false},
        {EditAddressDialog::EditSendingAddress, "Edit sending address", true},
    };
    for (const Case& c : cases) {
        EditAddressDialog dialog(c.mode);
        EXPECT_EQ(dialog.windowTitle(), c.title);
        EXPECT_EQ(dialog.size(), QSize(457, 126));
        EXPECT_EQ(AddressEdit(dialog)->isEnabled(), c.fAddressEnabled) << c.title.toStdString();
        // QLineEdit cuts longer text to this length, so a foreign address used below has to fit in
        // it to be compared whole.
        EXPECT_EQ(AddressEdit(dialog)->maxLength(), 35);
    }
}

TEST_F(EditAddressDialogTest, NewSendingAddressIsAddedOrRefusedWithTheFieldsText)
{
    const QString foreign = QString::fromStdString(ForeignAddress());
    // Seeds the duplicate that the third refused case runs into.
    AddSendingRow("known", foreign);

    struct Case
    {
        QString address, title, text;
    };
    const Case refused[] = {
        {"", "New sending address", "The entered address \"\" is not a valid Solvenar address."},
        {"1nvalid", "New sending address", "The entered address \"1nvalid\" is not a valid Solvenar address."},
        {foreign, "New sending address", "The entered address \"" + foreign + "\" is already in the address book."},
    };
    EditAddressDialog dialog(EditAddressDialog::NewSendingAddress);
    dialog.setModel(table);
    // open() shows the dialog without blocking. Visibility then tells the outcome: a refused
    // accept() leaves it on screen, while a successful one would hide it.
    dialog.open();
    ModalDialogDriver driver;
    // Counted after the seeded row, so any row added by a refused attempt would change the figure.
    const int nRows = table->rowCount();
    for (const Case& c : refused) {
        LabelEdit(dialog)->setText("shop");
        AddressEdit(dialog)->setText(c.address);
        // Has to be announced before accept(), because the message box is raised and answered
        // inside that call.
        driver.expectMessageBox(c.title, c.text);
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible()) << c.text.toStdString();
        EXPECT_EQ(driver.seen().back().icon, QMessageBox::Warning);
        // The label survives the refusal, so the user can correct the address and try again.
        EXPECT_EQ(LabelEdit(dialog)->text(), "shop");
    }
    // Cancel after the failures leaves the table as it was.
    dialog.reject();
    // A row added by mistake would only appear once its notification ran, so events are drained
    // before counting.
    DrainEvents();
    EXPECT_EQ(table->rowCount(), nRows);

    const QString other = QString::fromStdString(ForeignAddress(0x4343));
    EditAddressDialog ok(EditAddressDialog::NewSendingAddress);
    ok.setModel(table);
    LabelEdit(ok)->setText("shop");
    AddressEdit(ok)->setText(other);
    // This dialog was never shown, so its result is checked rather than its visibility.
    ok.accept();
    EXPECT_EQ(ok.result(), QDialog::Accepted);
    EXPECT_EQ(ok.getAddress(), other);
    DrainEvents();
    EXPECT_EQ(Cell(other, AddressTableModel::Label), "shop");
}

TEST_F(EditAddressDialogTest, NewReceivingAddressComesFromTheWalletAndNeedsItUnlocked)
{
    EditAddressDialog dialog(EditAddressDialog::NewReceivingAddress);
    dialog.setModel(table);
    LabelEdit(dialog)->setText("mine");
    // The wallet is not encrypted yet, so a new address can be had without an unlock request.
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const QString address = dialog.getAddress();
    EXPECT_TRUE(walletModel->validateAddress(address));
    // The new address is handed out by getAddress() alone; the disabled field stays empty.
    EXPECT_TRUE(AddressEdit(dialog)->text().isEmpty());
    DrainEvents();
    const int row = table->lookupAddress(address);
    ASSERT_GE(row, 0);
    EXPECT_EQ(table->data(table->index(row, 0), AddressTableModel::TypeRole).toString(), AddressTableModel::Receive);

    // Locked, and nobody answers the unlock request.
    ASSERT_TRUE(pwallet->EncryptWithPassphrase(LockedString("pass")));
    EditAddressDialog locked(EditAddressDialog::NewReceivingAddress);
    locked.setModel(table);
    locked.open();
    ModalDialogDriver driver;
    driver.expectMessageBox("New receiving address", "Could not unlock wallet.");
    locked.accept();
    EXPECT_TRUE(locked.isVisible());
    // A wallet that stays locked is reported as critical, whereas a refused address gets only a
    // warning.
    EXPECT_EQ(driver.seen().back().icon, QMessageBox::Critical);
}

TEST_F(EditAddressDialogTest, EditingASendingRowStoresTheLabelEvenWhenTheAddressIsRefused)
{
    const QString foreign = QString::fromStdString(ForeignAddress());
    const int row = AddSendingRow("old", foreign);
    ASSERT_GE(row, 0);

    EditAddressDialog dialog(EditAddressDialog::EditSendingAddress);
    dialog.setModel(table);
    dialog.loadRow(row);
    EXPECT_EQ(LabelEdit(dialog)->text(), "old");
    EXPECT_EQ(AddressEdit(dialog)->text(), foreign);
    LabelEdit(dialog)->setText("new");
    // Text that is not a valid address: the dialog still closes as accepted, the new label is
    // stored and the row keeps its old address. No message box is expected, so no driver is set
    // up.
    AddressEdit(dialog)->setText("1nvalid");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    DrainEvents();
    EXPECT_EQ(Cell(foreign, AddressTableModel::Label), "new");
    EXPECT_EQ(table->lookupAddress("1nvalid"), -1);

    // An emptied address field: the warning with empty quotes, and the label is already stored.
    EditAddressDialog emptied(EditAddressDialog::EditSendingAddress);
    emptied.setModel(table);
    // The row number is looked up again, since the label change may have moved the row.
    emptied.loadRow(table->lookupAddress(foreign));
    emptied.open();
    LabelEdit(emptied)->setText("newer");
    // An empty address is treated differently from the invalid text above: it raises a warning and
    // keeps the dialog open, though the label has been saved by then.
    AddressEdit(emptied)->clear();
    ModalDialogDriver driver;
    driver.expectMessageBox("Edit sending address", "The entered address \"\" is not a valid Solvenar address.");
    emptied.accept();
    EXPECT_TRUE(emptied.isVisible());
    DrainEvents();
    EXPECT_EQ(Cell(foreign, AddressTableModel::Label), "newer");
}

TEST_F(EditAddressDialogTest, EditingAReceivingRowChangesOnlyItsLabel)
{
    const QString address = QString::fromStdString(AddressOf(vKeys[K1]));
    {
        // The lock covers only the write to the address book and is released before the events are
        // drained.
        LOCK(pwallet->cs_wallet);
        // Labels one of the wallet's own addresses directly, without the dialog or the table, so
        // the row to edit exists only after the notification has been handled.
        pwallet->SetAddressBookEntry(CBase58Address(address.toStdString()).GetDestination(), "mine");
    }
    DrainEvents();
    const int row = table->lookupAddress(address);
    ASSERT_GE(row, 0);
    EditAddressDialog dialog(EditAddressDialog::EditReceivingAddress);
    dialog.setModel(table);
    dialog.loadRow(row);
    EXPECT_FALSE(AddressEdit(dialog)->isEnabled());
    LabelEdit(dialog)->setText("renamed");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // With the address field disabled, getAddress() still gives the address of the loaded row.
    EXPECT_EQ(dialog.getAddress(), address);
    DrainEvents();
    EXPECT_EQ(Cell(address, AddressTableModel::Label), "renamed");
}

} // namespace
