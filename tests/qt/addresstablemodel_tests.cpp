// The address table over a real wallet's address book: the sorted cache, its rows and roles, the
// changes that come back from the wallet's notifications (also from other threads), and the
// edits' outcomes.
#include "guiwallettest.h"

#include "qt/addresstablemodel.h"
#include "qt/guiutil.h"
#include "qt/optionsmodel.h"
#include "qt/walletmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using guitest::DrainEvents;
using guitest::OnWorkerThread;
using guitest::ProcessEventsUntil;

namespace {

// Writes entries into the wallet's address book, directly or through the table's own edit calls,
// and checks what the table then holds. Entries set before MakeModel are loaded when the models
// are built, while later ones come in as notifications that need the event loop. So the tests wait
// with ProcessEventsUntil for a change they expect, and call DrainEvents before checking that
// nothing changed. Rows are looked up by address just before use, because an insertion or removal
// can shift them.
class AddressTableModelTest : public guitest::GuiWalletModelTest
{
protected:
    // Taken from walletModel and not deleted here. It is null until MakeModel runs, so Addresses()
    // must not be called earlier.
    AddressTableModel* table = nullptr;

    // Starts the node but builds no models, so that a test can first fill the address book or
    // encrypt the wallet. A failed assertion here skips the test body.
    void SetUp() override
    {
        GuiWalletTest::SetUp();
        ASSERT_TRUE(StartNode());
    }

    void MakeModel()
    {
        MakeModels();
        table = walletModel->getAddressTableModel();
    }

    // Takes cs_wallet itself, so a test can call it from its own thread or from a worker. The
    // parsed address is not checked, so pass a well-formed one.
    void SetEntry(const std::string& strAddress, const std::string& strLabel)
    {
        LOCK(pwallet->cs_wallet);
        pwallet->SetAddressBookEntry(CBase58Address(strAddress).GetDestination(), strLabel);
    }

    void DeleteEntry(const std::string& strAddress)
    {
        LOCK(pwallet->cs_wallet);
        pwallet->DeleteAddressBookEntry(CBase58Address(strAddress).GetDestination());
    }

    // The address column, top to bottom.
    std::vector<std::string> Addresses() const
    {
        // Reads through index() and data() as a view would, so the checks cover the model's public
        // face. EditRole gives the stored text instead of the displayed one.
        std::vector<std::string> v;
        for (int row = 0; row < table->rowCount(); row++)
            v.push_back(table->data(table->index(row, AddressTableModel::Address), Qt::EditRole)
                            .toString()
                            .toStdString());
        return v;
    }

    // Plain std::string order, which puts upper-case letters before lower-case ones. Equal
    // neighbours and an empty list pass too, so the row counts have to be checked separately.
    static bool IsSorted(const std::vector<std::string>& v) { return std::is_sorted(v.begin(), v.end()); }
};

TEST_F(AddressTableModelTest, RowsAreTheAddressBookInAddressOrderWithTheirRoles)
{
    const std::string strMine = AddressOf(vKeys[K1]);
    // Addresses that are not from the wallet's keys get the type "S", the one from vKeys gets "R".
    // This one has an empty label to bring out the "(no label)" text.
    const std::string strOther = ForeignAddress(5);
    SetEntry(strOther, "");
    SetEntry(strMine, "mine");
    SetEntry(ForeignAddress(6), "six");
    MakeModel();
    // In Warning mode the tester only logs broken model rules, whereas the Fatal mode used in
    // other tests aborts the run.
    QAbstractItemModelTester tester(table, QAbstractItemModelTester::FailureReportingMode::Warning);

    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->columnCount(), 2);
    EXPECT_TRUE(IsSorted(Addresses()));
    EXPECT_EQ(table->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Label");
    EXPECT_EQ(table->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Address");

    const int rowMine = table->lookupAddress(QString::fromStdString(strMine));
    const int rowOther = table->lookupAddress(QString::fromStdString(strOther));
    // Asserted, because -1 would give invalid indexes and make the role checks below meaningless.
    ASSERT_GE(rowMine, 0);
    ASSERT_GE(rowOther, 0);
    EXPECT_EQ(table->lookupAddress("nowhere"), -1);

    const QModelIndex mineLabel = table->index(rowMine, AddressTableModel::Label);
    const QModelIndex otherLabel = table->index(rowOther, AddressTableModel::Label);
    const QModelIndex otherAddress = table->index(rowOther, AddressTableModel::Address);
    const QModelIndex mineAddress = table->index(rowMine, AddressTableModel::Address);
    EXPECT_EQ(table->data(mineLabel, AddressTableModel::TypeRole).toString(), "R");
    EXPECT_EQ(table->data(otherLabel, AddressTableModel::TypeRole).toString(), "S");
    // An empty label reads "(no label)" only where it is shown.
    EXPECT_EQ(table->data(otherLabel, Qt::DisplayRole).toString(), "(no label)");
    EXPECT_EQ(table->data(otherLabel, Qt::EditRole).toString(), "");
    EXPECT_EQ(table->data(otherAddress, Qt::FontRole).value<QFont>(), GUIUtil::addressFont());
    // An invalid variant also converts to a default QFont, so this holds whether the model returns
    // nothing or a plain font for labels.
    EXPECT_EQ(table->data(otherLabel, Qt::FontRole).value<QFont>(), QFont());
    EXPECT_FALSE(table->data(otherLabel, Qt::ToolTipRole).isValid());

    // A receiving address is editable only in its label.
    EXPECT_TRUE(table->flags(otherAddress) & Qt::ItemIsEditable);
    EXPECT_TRUE(table->flags(mineLabel) & Qt::ItemIsEditable);
    EXPECT_FALSE(table->flags(mineAddress) & Qt::ItemIsEditable);
    EXPECT_EQ(table->flags(QModelIndex()), Qt::NoItemFlags);
    // Three rows are numbered 0 to 2, so row 3 is the first one past the end.
    EXPECT_FALSE(table->index(3, 0).isValid());

    EXPECT_EQ(table->labelForAddress(QString::fromStdString(strMine)), "mine");
    // An unknown address and unparsable text both give an empty string, the same as an entry whose
    // label is empty. The result alone cannot tell these apart.
    EXPECT_EQ(table->labelForAddress(QString::fromStdString(ForeignAddress(99))), "");
    EXPECT_EQ(table->labelForAddress("not an address"), "");
}

TEST_F(AddressTableModelTest, FollowsChangesMadeOnAnotherThread)
{
    MakeModel();
    QAbstractItemModelTester tester(table, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resetSpy(table, &QAbstractItemModel::modelReset);
    QSignalSpy insertSpy(table, &QAbstractItemModel::rowsInserted);
    QSignalSpy removeSpy(table, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changeSpy(table, &QAbstractItemModel::dataChanged);

    std::vector<std::string> vAddresses;
    // The numbers are out of order on purpose of the check below: rows must be placed by address
    // text, not appended as they arrive.
    for (uint64_t n : {70, 10, 50, 30, 90, 20})
        vAddresses.push_back(ForeignAddress(n));
    OnWorkerThread([&] {
        for (size_t i = 0; i < vAddresses.size(); i++)
            SetEntry(vAddresses[i], "label " + std::to_string(i));
    });
    // Nothing reaches the table on the worker thread.
    EXPECT_EQ(table->rowCount(), 0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return table->rowCount() == 6; }));
    // One rowsInserted signal for each of the six entries, so the rows come singly and not as one
    // batch.
    EXPECT_EQ(insertSpy.count(), 6);
    EXPECT_TRUE(IsSorted(Addresses()));

    // A label change updates its row in place.
    OnWorkerThread([&] { SetEntry(vAddresses[2], "renamed"); });
    // Waits on the signal, since a rename leaves the row count at 6 and gives nothing else to wait
    // for.
    ASSERT_TRUE(ProcessEventsUntil([&] { return changeSpy.count() == 1; }));
    const int row = table->lookupAddress(QString::fromStdString(vAddresses[2]));
    EXPECT_EQ(table->data(table->index(row, AddressTableModel::Label), Qt::EditRole).toString(), "renamed");
    // The first signal argument is the top left index of the changed area. The row found by lookup
    // is the same one, as a new label does not move an entry sorted by address.
    EXPECT_EQ(changeSpy[0][0].value<QModelIndex>().row(), row);

    OnWorkerThread([&] {
        DeleteEntry(vAddresses[0]);
        DeleteEntry(vAddresses[4]);
    });
    ASSERT_TRUE(ProcessEventsUntil([&] { return table->rowCount() == 4; }));
    EXPECT_EQ(removeSpy.count(), 2);
    EXPECT_EQ(table->lookupAddress(QString::fromStdString(vAddresses[0])), -1);
    EXPECT_TRUE(IsSorted(Addresses()));
    // Every change above came as an insert, update or remove. A reset would make attached views
    // drop their selection and current row.
    EXPECT_EQ(resetSpy.count(), 0);
}

TEST_F(AddressTableModelTest, NotificationsThatDoNotFitAreLoggedAndIgnored)
{
    const std::string strCached = ForeignAddress(1);
    SetEntry(strCached, "one");
    MakeModel();
    const QString cached = QString::fromStdString(strCached);
    const QString absent = QString::fromStdString(ForeignAddress(2));

    // Called directly on this thread, so no events need to run. Status 0 for a cached address, and
    // 1 and 2 for an absent one, should each bring one of the warnings below. For 7 the test only
    // expects the table to stay as it was.
    table->updateEntry(cached, "again", false, 0);
    table->updateEntry(absent, "x", false, 1);
    table->updateEntry(absent, "x", false, 2);
    table->updateEntry(absent, "x", false, 7);
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->data(table->index(0, 0), Qt::EditRole).toString(), "one");
    const std::string strLog = LogSinceStart();
    // The texts are searched for literally, with their newline, so a rewording in the model has to
    // be repeated here.
    for (const char* pszWarning :
         {"Warning: AddressTablePriv::updateEntry: Got CT_NOW, but entry is already in model\n",
          "Warning: AddressTablePriv::updateEntry: Got CT_UPDATED, but entry is not in model\n",
          "Warning: AddressTablePriv::updateEntry: Got CT_DELETED, but entry is not in model\n"})
        EXPECT_NE(strLog.find(pszWarning), std::string::npos) << pszWarning;
}

TEST_F(AddressTableModelTest, AddRowOutcomes)
{
    const std::string strExisting = ForeignAddress(3);
    SetEntry(strExisting, "here");
    MakeModel();

    // On success addRow returns the address of the new entry. On failure it returns an empty
    // string, and getEditStatus() may hold the reason.
    const QString added =
        table->addRow(AddressTableModel::Send, "new", QString::fromStdString(ForeignAddress(4)));
    EXPECT_EQ(added.toStdString(), ForeignAddress(4));
    EXPECT_EQ(table->getEditStatus(), AddressTableModel::OK);
    // The row arrives with the wallet's notification.
    ASSERT_TRUE(ProcessEventsUntil([&] { return table->rowCount() == 2; }));

    // The unknown type "X" fails with an empty string but status OK. The case before it ends with
    // DuplicateAddress, so this also shows that the status starts afresh with the call. A caller
    // must therefore look at the returned string to learn whether a row was added.
    struct Case
    {
        QString type;
        std::string strAddress;
        AddressTableModel::EditStatus status;
    } cases[] = {
        {AddressTableModel::Send, "not an address", AddressTableModel::InvalidAddress},
        {AddressTableModel::Send, strExisting, AddressTableModel::DuplicateAddress},
        {"X", ForeignAddress(8), AddressTableModel::OK},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(table->addRow(c.type, "label", QString::fromStdString(c.strAddress)).isEmpty())
            << c.strAddress;
        EXPECT_EQ(table->getEditStatus(), c.status) << c.strAddress;
    }
    // Lets a notification that should not exist arrive before the row count is checked. The label
    // check then shows that the refused duplicate did not overwrite "here" with "label".
    DrainEvents();
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->labelForAddress(QString::fromStdString(strExisting)), "here");

    // A receiving row takes a pool key; the address argument is ignored.
    const QString receiving = table->addRow(AddressTableModel::Receive, "pay me", "ignored");
    ASSERT_FALSE(receiving.isEmpty());
    ASSERT_TRUE(ProcessEventsUntil([&] { return table->rowCount() == 3; }));
    const int row = table->lookupAddress(receiving);
    ASSERT_GE(row, 0);
    EXPECT_EQ(table->data(table->index(row, 0), AddressTableModel::TypeRole).toString(), "R");
}

TEST_F(AddressTableModelTest, ReceivingRowNeedsTheUnlock)
{
    // Encryption leaves the wallet locked, so taking a key for a receiving row has to ask for the
    // unlock.
    ASSERT_TRUE(pwallet->EncryptWithPassphrase(LockedString("pass")));
    MakeModel();
    bool fUnlock = false;
    // Stands in for the user's answer to the passphrase prompt. The direct connection runs the
    // handler inside the emit, so the wallet is already unlocked when addRow goes on; a queued one
    // would answer too late. The lambda refers to the local fUnlock, so the signal must not fire
    // after the test body ends.
    QObject::connect(
        walletModel.get(), &WalletModel::requireUnlock, walletModel.get(),
        [&] {
            if (fUnlock) walletModel->setWalletLocked(false, LockedString("pass"));
        },
        Qt::DirectConnection);

    EXPECT_TRUE(table->addRow(AddressTableModel::Receive, "x", "").isEmpty());
    EXPECT_EQ(table->getEditStatus(), AddressTableModel::WalletUnlockFailure);

    fUnlock = true;
    EXPECT_FALSE(table->addRow(AddressTableModel::Receive, "x", "").isEmpty());
    EXPECT_EQ(table->getEditStatus(), AddressTableModel::OK);
    // The context relocked the wallet when the row was added.
    EXPECT_TRUE(pwallet->IsLocked());
}

TEST_F(AddressTableModelTest, EditsAndRemovals)
{
    const std::string strMine = AddressOf(vKeys[K1]);
    const std::string strOther = ForeignAddress(5);
    SetEntry(strMine, "mine");
    SetEntry(strOther, "other");
    MakeModel();
    QAbstractItemModelTester tester(table, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QString mine = QString::fromStdString(strMine);
    const QString other = QString::fromStdString(strOther);

    // A label edit is written to the wallet and shown at once.
    ASSERT_TRUE(table->setData(table->index(table->lookupAddress(other), 0), "edited", Qt::EditRole));
    EXPECT_EQ(table->data(table->index(table->lookupAddress(other), 0), Qt::EditRole).toString(), "edited");
    EXPECT_EQ(table->labelForAddress(other), "edited");
    // Only EditRole writes. Another role or an invalid index is refused.
    EXPECT_FALSE(table->setData(table->index(0, 0), "x", Qt::DisplayRole));
    EXPECT_FALSE(table->setData(QModelIndex(), "x", Qt::EditRole));

    // An invalid new address.
    EXPECT_FALSE(table->setData(table->index(table->lookupAddress(other), 1), "bad", Qt::EditRole));
    EXPECT_EQ(table->getEditStatus(), AddressTableModel::InvalidAddress);
    // A receiving row's address never changes, though the edit reports success.
    EXPECT_TRUE(table->setData(table->index(table->lookupAddress(mine), 1),
                               QString::fromStdString(ForeignAddress(6)), Qt::EditRole));
    // Had the address been replaced, the wallet's notifications would show it only after the
    // events have run.
    DrainEvents();
    EXPECT_GE(table->lookupAddress(mine), 0);
    EXPECT_EQ(table->rowCount(), 2);

    // A sending row's new address replaces the old entry, label kept; the rows follow.
    const QString moved = QString::fromStdString(ForeignAddress(7));
    EXPECT_TRUE(table->setData(table->index(table->lookupAddress(other), 1), moved, Qt::EditRole));
    // The old entry's removal and the new entry's arrival are waited for separately, so their
    // order does not matter here.
    ASSERT_TRUE(ProcessEventsUntil([&] { return table->lookupAddress(other) == -1; }));
    ASSERT_TRUE(ProcessEventsUntil([&] { return table->lookupAddress(moved) >= 0; }));
    EXPECT_EQ(table->labelForAddress(moved), "edited");

    // Removal: one sending row at a time.
    EXPECT_FALSE(table->removeRows(table->lookupAddress(mine), 1));
    // Two rows at once are refused whatever their type, and row 5 below lies beyond the two that
    // exist.
    EXPECT_FALSE(table->removeRows(0, 2));
    EXPECT_FALSE(table->removeRows(5, 1));
    DrainEvents();
    EXPECT_EQ(table->rowCount(), 2);
    // The call deletes the wallet's entry and returns true; the row itself goes when the
    // notification is handled.
    EXPECT_TRUE(table->removeRows(table->lookupAddress(moved), 1));
    ASSERT_TRUE(ProcessEventsUntil([&] { return table->rowCount() == 1; }));
    EXPECT_EQ(table->labelForAddress(moved), "");
}

} // namespace
