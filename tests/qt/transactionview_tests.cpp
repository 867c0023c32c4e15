// The transaction history page over a real wallet: its filter widgets narrow the table (type,
// period and custom range, address or label text, least amount), its context menu copies, edits
// labels and shows details, and the export writes exactly the rows shown.
#include "guiwallettest.h"

#include "qt/addresstablemodel.h"
#include "qt/talvernunits.h"
#include "qt/transactionfilterproxy.h"
#include "qt/transactiontablemodel.h"
#include "qt/transactionview.h"
#include "qt/walletmodel.h"

#include "guitestenv.h"
#include "modaldialogdriver.h"
#include "savefilename.h"

#include "script/standard.h"
#include "util/time.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTextEdit>
#include <QTest>
#include <QTimer>

#include "qtprinters.h"

#include <gtest/gtest.h>

#include <map>

using guitest::ProcessEventsUntil;

namespace {

// The tests work a TransactionView through its combo boxes, line edits, actions and mouse events,
// and read the result from the model behind its table, which holds the rows left by the filters in
// the order shown. Both fixtures store their records under a forged clock and only then make the
// models, so each filter has a known answer. Dialogs are modal, so the object that answers one is
// set up before the action that opens it. The calendar fixture also fixes the view's idea of
// today, which has to be undone after each test.
constexpr int64_t COIN = 100000000;
constexpr int64_t DAY = 24 * 60 * 60;

class TransactionViewTest : public guitest::GuiWalletModelTest
{
protected:
    // Leaves the coinbases of heights 6 and 11 with 85 and 80 confirmations, enough for both to
    // count as confirmed in the export.
    static constexpr int HEIGHT = 90;
    const CKeyID idForeign{uint160(0x4242)};
    // Read once in SetUp(); the stored times and the dates expected in the export both derive from
    // it, so they agree to the second.
    int64_t nNow = 0;
    // Four records: two mature coinbases of K1, received 400 and 40 days ago; a payment of 2
    // coins to K1 ("@home" in the address book) received 3 days ago; and a payment of 3 coins to
    // a foreign address, out of the older coinbase, received now. The two payments are
    // unconfirmed.
    uint256 hashOld, hashMonth, hashReceive, hashSend;
    int64_t nOld = 0, nMonth = 0;

    void SetUp() override
    {
        GuiWalletTest::SetUp();
        StartWithMainTo(HEIGHT);
        nNow = GetUnixTime();
        {
            LOCK(pwallet->cs_wallet);
            // The export test needs a label that begins with "@", which a spreadsheet could take
            // for a formula. The search, dialog and clipboard tests rely on the same label.
            pwallet->SetAddressBookEntry(GetKeyID(vKeys[K1].GetPubKey()), "@home");
        }
        CWalletTx wtxOld = CoinbaseRecord(6), wtxMonth = CoinbaseRecord(11);
        hashOld = wtxOld.GetHash();
        hashMonth = wtxMonth.GetHash();
        nOld = wtxOld.vout[0].nValue;
        nMonth = wtxMonth.vout[0].nValue;
        StoreAt(wtxOld, nNow - 400 * DAY);
        StoreAt(wtxMonth, nNow - 40 * DAY);

        CTransaction txReceive;
        txReceive.vin.resize(1);
        // No transaction in the wallet created this coin, so the record is a pure receive.
        txReceive.vin[0].prevout = COutPoint(uint256(7), 0);
        txReceive.vout.push_back(CTxOut(2 * COIN, ScriptTo(GetKeyID(vKeys[K1].GetPubKey()))));
        CWalletTx wtxReceive(pwallet.get(), txReceive);
        hashReceive = wtxReceive.GetHash();
        StoreAt(wtxReceive, nNow - 3 * DAY);

        CTransaction txSend;
        txSend.vin.resize(1);
        // Spends the older coinbase whole, without change. The wallet loses all of nOld, 3 coins
        // to the payee and the rest as fee, and the export therefore expects -nOld.
        txSend.vin[0].prevout = COutPoint(hashOld, 0);
        txSend.vout.push_back(CTxOut(3 * COIN, ScriptTo(idForeign)));
        CWalletTx wtxSend(pwallet.get(), txSend);
        wtxSend.fFromThisWallet = 1;
        hashSend = wtxSend.GetHash();
        // Stored under the override although the time is the present, because the clock may have
        // moved on since nNow was read and the export expects exactly nNow.
        StoreAt(wtxSend, nNow);

        MakeModels();
        // The older coinbase has to cover the payment of 3 coins, and both have to stay above the
        // least amounts of just over 2 coins used below. A fatal failure in SetUp() keeps the test
        // body from running.
        ASSERT_GT(nOld, 3 * COIN);
        ASSERT_GT(nMonth, 3 * COIN);
    }

    void TearDown() override
    {
        // Clears the override whatever state the test ended in, before the base class takes its
        // own part down.
        SetTimeOverride(0);
        GuiWalletModelTest::TearDown();
    }

    // A record takes its receive time from the clock when it is stored, so the clock is set for
    // just that moment; 0 returns to the real time.
    void StoreAt(const CWalletTx& wtx, int64_t nTime)
    {
        SetTimeOverride(nTime);
        StoreAndReport(wtx);
        SetTimeOverride(0);
    }

    static CScript ScriptTo(const CKeyID& id)
    {
        CScript script;
        PayToDestination(script, id);
        return script;
    }

    static QTableView* Table(TransactionView& view) { return view.findChild<QTableView*>(); }
    // The combo boxes are told apart only by their place among the view's children, dates first
    // and types second. A box created ahead of them would shift both lookups.
    static QComboBox* DateCombo(TransactionView& view) { return view.findChildren<QComboBox*>().at(0); }
    static QComboBox* TypeCombo(TransactionView& view) { return view.findChildren<QComboBox*>().at(1); }
    // Finds the field by its exact placeholder text and gives nullptr if none has it, so a
    // reworded placeholder has to be changed here too.
    static QLineEdit* Edit(TransactionView& view, const QString& placeholder)
    {
        for (QLineEdit* edit : view.findChildren<QLineEdit*>())
            if (edit->placeholderText() == placeholder) return edit;
        return nullptr;
    }
    static QLineEdit* Search(TransactionView& view) { return Edit(view, "Enter address or label to search"); }
    static QLineEdit* MinAmount(TransactionView& view) { return Edit(view, "Min amount"); }
    // As with the combo boxes, order decides: the start of the range is the first date field, its
    // end the second.
    static QDateTimeEdit* RangeFrom(TransactionView& view) { return view.findChildren<QDateTimeEdit*>().at(0); }
    static QDateTimeEdit* RangeTo(TransactionView& view) { return view.findChildren<QDateTimeEdit*>().at(1); }
    // Looks the action up by its exact text, so that tests can trigger it without opening the
    // menu; nullptr if there is none.
    static QAction* Action(TransactionView& view, const QString& text)
    {
        for (QAction* action : view.findChildren<QAction*>())
            if (action->text() == text) return action;
        return nullptr;
    }

    // Picks a combo box item as the user does: the current item changes and the box reports it.
    static void Pick(QComboBox* combo, const QString& text)
    {
        const int idx = combo->findText(text);
        // findText() gives -1 for an unknown text. A fatal failure here leaves only Pick(); the
        // calling test goes on.
        ASSERT_GE(idx, 0) << text.toStdString();
        combo->setCurrentIndex(idx);
        // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the
        // user, so it is sent by hand.
        emit combo->activated(idx);
    }

    // The hashes of the rows the table shows, top to bottom.
    static std::vector<uint256> Shown(TransactionView& view)
    {
        return ShownTransactions(Table(view)->model());
    }

    // Each record has exactly one row here, so the position of its hash among those shown is the
    // row to select. The record must not be filtered out at the time.
    void SelectRowOf(TransactionView& view, const uint256& hash)
    {
        const std::vector<uint256> v = Shown(view);
        const auto it = std::find(v.begin(), v.end(), hash);
        ASSERT_NE(it, v.end());
        Table(view)->selectRow(static_cast<int>(it - v.begin()));
    }

    std::string AddressK1() const { return AddressOf(vKeys[K1]); }
    std::string AddressForeign() const { return CBase58Address(idForeign).ToString(); }
    // Local time to the second without a zone, the form in which the export is expected to write
    // dates.
    static QString Iso(int64_t nTime) { return QDateTime::fromSecsSinceEpoch(nTime).toString(Qt::ISODate); }
};

TEST_F(TransactionViewTest, NewestFirstAndTheTypeAndTextFiltersNarrowTheTable)
{
    TransactionView view;
    // Without a model every filter is ignored.
    view.chooseDate(TransactionView::Today);
    view.chooseType(2);
    view.changedPrefix("x");
    view.changedAmount("1");

    // The calls above must leave no trace: a remembered "x" or type would hide rows from the full
    // list expected next.
    view.setModel(walletModel.get());
    const std::vector<uint256> all{hashSend, hashReceive, hashMonth, hashOld};
    EXPECT_EQ(Shown(view), all);

    struct Case
    {
        const char* type;
        std::vector<uint256> shown;
    };
    // The cases run on one view, each choice replacing the one before. "All" stands last so that
    // the text filters below start from the whole table.
    const Case cases[] = {
        {"Received with", {hashReceive}}, {"Sent to", {hashSend}}, {"To yourself", {}},
        {"Mined", {hashMonth, hashOld}},   {"Other", {}},          {"All", all},
    };
    for (const Case& c : cases) {
        Pick(TypeCombo(view), c.type);
        EXPECT_EQ(Shown(view), c.shown) << c.type;
    }

    // Address or label, anywhere, in any case; the filters add up.
    Search(view)->setText("HoM");
    // Only the receive matches, through its label "@home". The mined coins paid the same key, but
    // their rows carry neither label nor address.
    EXPECT_EQ(Shown(view), std::vector<uint256>{hashReceive});
    // Eight characters from inside the foreign address, in lower case, so the match can depend
    // neither on the beginning nor on the case.
    Search(view)->setText(QString::fromStdString(AddressForeign()).mid(5, 8).toLower());
    EXPECT_EQ(Shown(view), std::vector<uint256>{hashSend});
    Pick(TypeCombo(view), "Mined");
    // The address text is still in the search field, and no mined row has an address, so the two
    // filters together leave nothing.
    EXPECT_EQ(Shown(view), std::vector<uint256>{});
    Pick(TypeCombo(view), "All");
    Search(view)->clear();
    EXPECT_EQ(Shown(view), all);
}

TEST_F(TransactionViewTest, TheLeastAmountCountsAbsoluteValuesInTheDisplayUnit)
{
    TransactionView view;
    view.setModel(walletModel.get());
    const std::vector<uint256> all{hashSend, hashReceive, hashMonth, hashOld};

    struct Case
    {
        const char* text;
        std::vector<uint256> shown;
    };
    // The limit is inclusive: "2" keeps the receive of exactly 200000000 units, and one unit more
    // drops it. The send stays although its amount is negative, since its size is what counts.
    const Case cases[] = {
        {"2", all},
        {"2.00000001", {hashSend, hashMonth, hashOld}},
        {"", all},
        {"1.2.3", all}, // not an amount: no minimum
    };
    for (const Case& c : cases) {
        // Setting the text is enough to filter; no Enter or focus change is needed.
        MinAmount(view)->setText(c.text);
        EXPECT_EQ(Shown(view), c.shown) << c.text;
    }

    // In mKOLT the same text means a thousandth as much.
    ASSERT_TRUE(optionsModel->setData(optionsModel->index(OptionsModel::DisplayUnit), TalvernUnits::mKOLT));
    // One mKOLT is 100000 units, so this is 200000001 units, one more than the receive and the
    // same limit as 2.00000001 coins above.
    MinAmount(view)->setText("2000.00001");
    EXPECT_EQ(Shown(view), (std::vector<uint256>{hashSend, hashMonth, hashOld}));
}

TEST_F(TransactionViewTest, PeriodsAndTheCustomRangeFilterByLocalDays)
{
    TransactionView view;
    view.setModel(walletModel.get());
    QDateTimeEdit* from = RangeFrom(view);
    QDateTimeEdit* to = RangeTo(view);
    // The parent of the date fields is the row that is shown or hidden as a whole. The view itself
    // is never shown in this test, so isVisible() would be false throughout; isHidden() still
    // tells whether the row was hidden on purpose.
    QWidget* rangeRow = from->parentWidget();
    EXPECT_TRUE(rangeRow->isHidden());
    const QDate today = QDate::currentDate();
    EXPECT_EQ(from->date(), today.addDays(-7));
    EXPECT_EQ(to->date(), today);

    // The periods, told in days back from today: the records are 0, 3, 40 and 400 days old.
    const QDate lastMonth = today.addMonths(-1);
    const QDate fortyDaysAgo = today.addDays(-40);
    // Depends on the day the test runs. In a common year, 40 days before March 20 is February 8,
    // in the last month, but 40 days before March 5 is January 24, which is not.
    const bool fFortyInLastMonth =
        fortyDaysAgo.year() == lastMonth.year() && fortyDaysAgo.month() == lastMonth.month();
    struct Period
    {
        const char* name;
        bool fSend, fReceive, fMonth, fOld;
    };
    // Each condition asks whether going back that many days stays inside the period. On a
    // Thursday, day 4 of the week, three days back is Monday, still this week; on the 3rd of a
    // month it is the last day of the month before. Day 41 of a year minus 40 is January 1, while
    // day 40 falls into the old year. The record of 400 days ago is outside every period but
    // "All", as no year has more than 366 days.
    const Period periods[] = {
        {"Today", true, false, false, false},
        {"This week", true, today.dayOfWeek() >= 4, false, false}, // weeks start on Monday
        {"This month", true, today.day() >= 4, false, false},
        {"Last month", false, today.day() <= 3, fFortyInLastMonth, false},
        {"This year", true, today.dayOfYear() > 3, today.dayOfYear() > 40, false},
        {"All", true, true, true, true},
    };
    for (const Period& p : periods) {
        // Filled in the order of the table, newest first, because the comparison covers order as
        // well as content.
        std::vector<uint256> expected;
        if (p.fSend) expected.push_back(hashSend);
        if (p.fReceive) expected.push_back(hashReceive);
        if (p.fMonth) expected.push_back(hashMonth);
        if (p.fOld) expected.push_back(hashOld);
        Pick(DateCombo(view), p.name);
        EXPECT_EQ(Shown(view), expected) << p.name;
        EXPECT_TRUE(rangeRow->isHidden()) << p.name;
    }

    // From seven days ago to today, both whole.
    Pick(DateCombo(view), "Range...");
    EXPECT_FALSE(rangeRow->isHidden());
    // The range still has its first dates, seven days ago to today, so the record of 3 days ago is
    // in and that of 40 days ago is out.
    EXPECT_EQ(Shown(view), (std::vector<uint256>{hashSend, hashReceive}));
    // Each date re-filters at once; the last day counts until its end.
    const QDate received = QDateTime::fromSecsSinceEpoch(nNow - 3 * DAY).date();
    // The send of today drops out. The receive stays whatever its hour, as the end date covers its
    // whole day.
    to->setDate(received);
    EXPECT_EQ(Shown(view), std::vector<uint256>{hashReceive});
    // A range whose two dates are the same still holds that one day.
    from->setDate(received);
    EXPECT_EQ(Shown(view), std::vector<uint256>{hashReceive});
    // The start is now a day after the end; such a range is empty and the dates are not swapped.
    from->setDate(received.addDays(1));
    EXPECT_EQ(Shown(view), std::vector<uint256>{});
    from->setDate(today.addDays(-50));
    to->setDate(today);
    EXPECT_EQ(Shown(view), (std::vector<uint256>{hashSend, hashReceive, hashMonth}));

    // Another period hides the row; its dates stay for the next time.
    Pick(DateCombo(view), "All");
    EXPECT_TRUE(rangeRow->isHidden());
    EXPECT_EQ(Shown(view).size(), 4u);
    Pick(DateCombo(view), "Range...");
    EXPECT_EQ(from->date(), today.addDays(-50));
    EXPECT_EQ(Shown(view), (std::vector<uint256>{hashSend, hashReceive, hashMonth}));
}

TEST_F(TransactionViewTest, TheExportWritesTheRowsShownInTheirOrder)
{
    TransactionView view;
    view.setModel(walletModel.get());
    const QString path = GuiTestDirectory() + "/history.csv";
    const QString header = "\"Confirmed\",\"Date\",\"Type\",\"Label\",\"Address\",\"Amount\",\"ID\"\n";
    // Builds one line of the file as expected: every cell in quotes, commas between them and a
    // newline at the end. Quotes inside a cell are not handled, so cells must have none.
    auto Line = [](const QStringList& cells) {
        QString line;
        for (int i = 0; i < cells.size(); i++)
            line += (i ? ",\"" : "\"") + cells[i] + "\"";
        return line + "\n";
    };
    // Each transaction here has a single record, and "-000" is the suffix of the first.
    auto Id = [](const uint256& hash) { return QString::fromStdString(hash.ToHex()) + "-000"; };
    // Gives a marker text when the file cannot be opened, so that a missing file is not taken for
    // an empty one.
    auto Read = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString("<unreadable>");
    };

    {
        // Answers the save dialog while in scope. The name has no extension, yet Read() opens
        // history.csv, so the export has to add ".csv" itself.
        ScopedSaveFileName answer(GuiTestDirectory() + "/history");
        view.exportClicked();
        EXPECT_EQ(answer.calls(), 1);
        EXPECT_EQ(answer.lastCaption(), "Export Transaction Data");
        EXPECT_EQ(answer.lastFilter(), "Comma separated file (*.csv)");
    }
    // A label that a spreadsheet would take for a formula is written as text; amounts stay.
    EXPECT_EQ(Read(), header +
                          Line({"false", Iso(nNow), "Sent to", "", QString::fromStdString(AddressForeign()),
                                TalvernUnits::format(TalvernUnits::KOLT, -nOld), Id(hashSend)}) +
                          Line({"false", Iso(nNow - 3 * DAY), "Received with", "'@home",
                                QString::fromStdString(AddressK1()), "2.00", Id(hashReceive)}) +
                          Line({"true", Iso(nNow - 40 * DAY), "Mined", "", "",
                                TalvernUnits::format(TalvernUnits::KOLT, nMonth), Id(hashMonth)}) +
                          Line({"true", Iso(nNow - 400 * DAY), "Mined", "", "",
                                TalvernUnits::format(TalvernUnits::KOLT, nOld), Id(hashOld)}));

    // Filtered and sorted otherwise: only the rows shown, in the order shown.
    Pick(TypeCombo(view), "Mined");
    // Turns the order round, oldest first, so the lines expected below are those of the first
    // export in reverse.
    Table(view)->sortByColumn(TransactionTableModel::Date, Qt::AscendingOrder);
    {
        // This name already ends in ".csv" and must be used as it stands. The file exists from the
        // first export and has to be replaced, not appended to.
        ScopedSaveFileName answer(path);
        view.exportClicked();
    }
    EXPECT_EQ(Read(), header +
                          Line({"true", Iso(nNow - 400 * DAY), "Mined", "", "",
                                TalvernUnits::format(TalvernUnits::KOLT, nOld), Id(hashOld)}) +
                          Line({"true", Iso(nNow - 40 * DAY), "Mined", "", "",
                                TalvernUnits::format(TalvernUnits::KOLT, nMonth), Id(hashMonth)}));

    // A cancelled dialog writes nothing; an unwritable place is reported.
    {
        ScopedSaveFileName answer("");
        // The last export left this file behind; it is removed so that its absence afterwards
        // shows that nothing was written.
        QFile::remove(path);
        view.exportClicked();
        EXPECT_FALSE(QFile::exists(path));
    }
    {
        // The directory "missing" does not exist, and opening a file for writing does not create
        // directories, so the write has to fail.
        ScopedSaveFileName answer(GuiTestDirectory() + "/missing/history.csv");
        ModalDialogDriver driver;
        // Set before the export, because the message box blocks exportClicked() until it is
        // answered. The check of pending() afterwards shows that the box did appear.
        driver.expectMessageBox("Error exporting",
                                "Could not write to file " + GuiTestDirectory() + "/missing/history.csv.",
                                QMessageBox::Abort);
        view.exportClicked();
        EXPECT_EQ(driver.pending(), 0u);
    }
}

TEST_F(TransactionViewTest, EditLabelOpensTheDialogThatFitsTheAddress)
{
    TransactionView view;
    view.setModel(walletModel.get());
    AddressTableModel* book = walletModel->getAddressTableModel();
    QAction* edit = Action(view, "Edit label");
    ASSERT_NE(edit, nullptr);

    // Nothing selected, or a mined record (no address): no dialog.
    edit->trigger();
    // No driver is waiting at this point, so a dialog opened by either trigger would have nothing
    // to close it.
    SelectRowOf(view, hashMonth);
    edit->trigger();

    // The wallet's own address in the book: its receiving row, label and all.
    {
        ModalDialogDriver driver;
        QString label;
        // The callback runs while the dialog is open, inside trigger(), so the label is filled in
        // by the time trigger() returns. It is copied out here and not read from the dialog later;
        // reject() leaves the entry as it was.
        driver.expectDialog("Edit receiving address", [&](QDialog* d) {
            label = d->findChild<QLineEdit*>("labelEdit")->text();
            d->reject();
        });
        SelectRowOf(view, hashReceive);
        edit->trigger();
        EXPECT_EQ(driver.pending(), 0u);
        EXPECT_EQ(label, "@home");
    }

    // A foreign address not in the book: a new sending row with the address filled in.
    {
        ModalDialogDriver driver;
        QString address;
        // Accepting the dialog adds the address with the label "Shop", on which the rest of the
        // test depends.
        driver.expectDialog("New sending address", [&](QDialog* d) {
            address = d->findChild<QLineEdit*>("addressEdit")->text();
            d->findChild<QLineEdit*>("labelEdit")->setText("Shop");
            d->accept();
        });
        SelectRowOf(view, hashSend);
        edit->trigger();
        EXPECT_EQ(driver.pending(), 0u);
        EXPECT_EQ(address.toStdString(), AddressForeign());
    }
    // The new entry may reach the address table only once events are processed, so the test waits
    // for its row; lookupAddress() is negative until then.
    ASSERT_TRUE(ProcessEventsUntil([&] { return book->lookupAddress(QString::fromStdString(AddressForeign())) >= 0; }));
    EXPECT_EQ(book->labelForAddress(QString::fromStdString(AddressForeign())), "Shop");

    // Now in the book as a sending address.
    {
        ModalDialogDriver driver;
        // The same record as before, but its address is now in the book, so the dialog edits the
        // entry instead of creating one.
        driver.expectDialog("Edit sending address", [&](QDialog* d) {
            EXPECT_EQ(d->findChild<QLineEdit*>("labelEdit")->text(), "Shop");
            d->reject();
        });
        SelectRowOf(view, hashSend);
        edit->trigger();
        EXPECT_EQ(driver.pending(), 0u);
    }
}

TEST_F(TransactionViewTest, ContextMenuCopiesAndShowsDetails)
{
    TransactionView view;
    view.setModel(walletModel.get());
    // Tall enough to leave free space below the four rows, which the click beside them needs.
    view.resize(800, 400);
    view.show();
    // The positions of the clicks come from the table's layout, so the window must be on screen
    // before they are computed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTableView* table = Table(view);

    // A right click on a row opens the menu with its five actions; below the last row, none.
    // The menu runs its own event loop: the look comes from inside it, or, with no menu, once the
    // event has been handled.
    auto RightClick = [&](const QPoint& point) {
        QStringList shown;
        bool fLooked = false;
        // A single shot of 0 ms fires on the next turn of whichever event loop runs: the menu's
        // own if one opened, otherwise that of the wait below.
        QTimer look;
        look.setSingleShot(true);
        QObject::connect(&look, &QTimer::timeout, [&] {
            // Without an open menu the active popup is null, the cast gives null and the list
            // stays empty.
            if (QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions())
                    shown << action->text();
                // Ends the menu's event loop; until then sendEvent() does not return.
                menu->close();
            }
            fLooked = true;
        });
        look.start(0);
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, table->viewport()->mapToGlobal(point));
        QApplication::sendEvent(table->viewport(), &event);
        // Returns at once if the menu's loop has already run the look. Otherwise it lets the timer
        // fire before the local variables it refers to go out of scope.
        EXPECT_TRUE(QTest::qWaitFor([&] { return fLooked; }, 60000));
        return shown;
    };
    const QRect first = table->visualRect(table->model()->index(0, TransactionTableModel::ToAddress));
    EXPECT_EQ(RightClick(first.center()), (QStringList{"Copy address", "Copy label", "Copy amount", "Edit label",
                                                        "Show transaction details"}));
    const QRect last = table->visualRect(table->model()->index(3, TransactionTableModel::ToAddress));
    // The click lands 10 pixels below the last row, so there must be room for it inside the
    // viewport; outside it the test would prove nothing.
    ASSERT_LT(last.bottom() + 20, table->viewport()->height());
    EXPECT_EQ(RightClick(QPoint(last.center().x(), last.bottom() + 10)), QStringList{});

    SelectRowOf(view, hashReceive);
    // The copy actions work on the selected row, so they can be triggered without the menu.
    Action(view, "Copy address")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), AddressK1());
    Action(view, "Copy label")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "@home");
    Action(view, "Copy amount")->trigger();
    // The copied amount is the bare number, without the brackets that the table puts round an
    // unconfirmed one.
    EXPECT_EQ(QApplication::clipboard()->text(), "2.00");

    ModalDialogDriver driver;
    QString details;
    // Takes the text while the dialog is open, for the check after it has closed.
    driver.expectDialog("Transaction details", [&](QDialog* d) {
        details = d->findChild<QTextEdit*>()->toHtml();
        d->reject();
    });
    Action(view, "Show transaction details")->trigger();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_TRUE(details.contains(QString::fromStdString(hashReceive.ToHex()))) << details.toStdString();
}

TEST_F(TransactionViewTest, FocusAndDoubleClickSpeakOfTheRightRows)
{
    TransactionView view;
    view.setModel(walletModel.get());
    view.resize(800, 400);
    view.show();
    // The table can hold the keyboard focus, checked below, only in a window that is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTableView* table = Table(view);
    TransactionTableModel* source = walletModel->getTransactionTableModel();

    // The row of the table model, wherever the proxy shows it.
    int nSourceRow = -1;
    // The table model keeps its rows in hash order, so the row of the oldest record has to be
    // searched for.
    for (int row = 0; row < source->rowCount(); row++)
        if (source->index(row, 0).data(TransactionTableModel::TxIDRole).toString().startsWith(
                QString::fromStdString(hashOld.ToHex())))
            nSourceRow = row;
    ASSERT_GE(nSourceRow, 0);
    view.focusTransaction(source->index(nSourceRow, 0));
    // The argument was a row of the table model. The view has to map it to its own order, where
    // the oldest of four records is row 3.
    EXPECT_EQ(table->currentIndex().row(), 3);
    EXPECT_TRUE(table->hasFocus());

    QSignalSpy doubleClicked(&view, &TransactionView::doubleClicked);
    emit table->doubleClicked(table->model()->index(1, 0));
    ASSERT_EQ(doubleClicked.count(), 1);
    const QModelIndex index = doubleClicked.at(0).at(0).value<QModelIndex>();
    // The view passes on the index of the model it shows, not one of the table model beneath, so a
    // receiver has to map it before using it there.
    EXPECT_EQ(index.model(), table->model());
    EXPECT_EQ(index.row(), 1);
}

// The periods at the turn of a year, with today fixed on Sunday, January 3: seven payments to K1
// received around the edges of the periods (local time is UTC here).
class TransactionViewCalendarTest : public guitest::GuiWalletModelTest
{
protected:
    struct Received
    {
        const char* name;
        int64_t nTime;
    };
    // Most of the times stand in pairs round a midnight: 1796083199 is the last second of November
    // and 1796083200 the first of December, and December 28 is the Monday of the week in question.
    // The record of January 1 lies one second past midnight, not on it.
    static constexpr Received RECEIVED[] = {
        {"Nov30-23:59:59", 1796083199}, {"Dec01-00:00:00", 1796083200}, {"Dec27-23:59:59", 1798415999},
        {"Dec28-00:00:00", 1798416000}, {"Dec31-23:59:59", 1798761599}, {"Jan01-00:00:01", 1798761601},
        {"Jan03-12:00:00", 1798977600},
    };
    // Lets the expected and actual rows be compared, and failures printed, as readable times
    // instead of hashes.
    std::map<uint256, std::string> mapNames;

    void SetUp() override
    {
        GuiWalletTest::SetUp();
        ASSERT_TRUE(StartNode());
        CScript script;
        PayToDestination(script, GetKeyID(vKeys[K1].GetPubKey()));
        // The payments are alike in amount and script. Without a different input for each they
        // would share one hash and be a single wallet entry.
        uint64_t nSalt = 100;
        for (const Received& r : RECEIVED) {
            CTransaction tx;
            tx.vin.resize(1);
            tx.vin[0].prevout = COutPoint(uint256(nSalt++), 0);
            tx.vout.push_back(CTxOut(COIN, script));
            CWalletTx wtx(pwallet.get(), tx);
            mapNames[wtx.GetHash()] = r.name;
            SetTimeOverride(r.nTime);
            StoreAndReport(wtx);
        }
        SetTimeOverride(0);
        MakeModels();
        // Has to come before a view is made, because the view's first range is counted from today:
        // January 3 less seven days is December 27.
        TransactionView::setToday(QDate(2027, 1, 3));
    }

    void TearDown() override
    {
        // The date was set through a static method, not on one view, so it would outlast this test
        // and upset later ones that use the real date.
        TransactionView::setToday(QDate());
        SetTimeOverride(0);
        GuiWalletModelTest::TearDown();
    }

    // The names of the rows shown, top to bottom.
    std::vector<std::string> Shown(TransactionView& view)
    {
        std::vector<std::string> v;
        QAbstractItemModel* model = view.findChild<QTableView*>()->model();
        for (int row = 0; row < model->rowCount(); row++) {
            uint256 hash;
            // The first 64 characters are the hash in hex; the record's suffix after them is cut
            // off.
            hash.SetFromHex(
                model->index(row, 0).data(TransactionTableModel::TxIDRole).toString().left(64).toStdString());
            // A hash that is not in the map gives an empty name, so an unexpected row shows up as
            // a difference in the comparison.
            v.push_back(mapNames[hash]);
        }
        return v;
    }
};

TEST_F(TransactionViewCalendarTest, PeriodsStartOnMondayAndLastMonthIsDecember)
{
    TransactionView view;
    view.setModel(walletModel.get());
    QComboBox* dates = view.findChildren<QComboBox*>().at(0);

    using V = std::vector<std::string>;
    struct Case
    {
        const char* period;
        V shown;
    };
    // Each bound is tested by neighbours one second apart: "This week" takes December 28 at
    // 00:00:00 and leaves December 27 at 23:59:59, and "Last month" leaves out the last second of
    // November. Three days into January, "This year" and "This month" hold the same two rows.
    const Case cases[] = {
        {"All", {"Jan03-12:00:00", "Jan01-00:00:01", "Dec31-23:59:59", "Dec28-00:00:00", "Dec27-23:59:59",
                 "Dec01-00:00:00", "Nov30-23:59:59"}},
        {"Today", {"Jan03-12:00:00"}},
        // A Sunday's week began six days before, on Monday.
        {"This week", {"Jan03-12:00:00", "Jan01-00:00:01", "Dec31-23:59:59", "Dec28-00:00:00"}},
        {"This month", {"Jan03-12:00:00", "Jan01-00:00:01"}},
        // In January the last month is December of the year before.
        {"Last month", {"Dec31-23:59:59", "Dec28-00:00:00", "Dec27-23:59:59", "Dec01-00:00:00"}},
        {"This year", {"Jan03-12:00:00", "Jan01-00:00:01"}},
        // From seven days back, December 27, to the whole of today.
        {"Range...", {"Jan03-12:00:00", "Jan01-00:00:01", "Dec31-23:59:59", "Dec28-00:00:00", "Dec27-23:59:59"}},
    };
    for (const Case& c : cases) {
        const int idx = dates->findText(c.period);
        ASSERT_GE(idx, 0) << c.period;
        dates->setCurrentIndex(idx);
        // Sent by hand, as setCurrentIndex() alone does not report a user's choice.
        emit dates->activated(idx);
        EXPECT_EQ(Shown(view), c.shown) << c.period;
    }
}

} // namespace
