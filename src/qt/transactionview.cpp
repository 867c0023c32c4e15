/*
 * Builds the controls of the history page and turns each change in them into a call on the filter
 * proxy that stands between the wallet's transaction table and the view. The constructor creates
 * and connects the widgets with no data behind them; setModel then creates the proxy, and until it
 * has run the filter slots return at once. The period, type, text and amount filters each set
 * their own criterion on that one shared proxy. The context menu actions and the export read
 * record values through model roles, so they see the rows as filtered and sorted.
 */
#include "qt/transactionview.h"

#include "qt/addresstablemodel.h"
#include "qt/csvmodelwriter.h"
#include "qt/editaddressdialog.h"
#include "qt/guiutil.h"
#include "qt/optionsmodel.h"
#include "qt/savefiledialog.h"
#include "qt/talvernunits.h"
#include "qt/transactiondescdialog.h"
#include "qt/transactionfilterproxy.h"
#include "qt/transactionrecord.h"
#include "qt/transactiontablemodel.h"
#include "qt/walletmodel.h"

#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QDateTimeEdit>
#include <QDoubleValidator>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Default-constructed and so invalid, which is the state that makes today() read the clock. It is
// shared by all pages in the process.
QDate fixedToday;

} // namespace

// Stores the date only. A period already chosen keeps the range computed earlier until chooseDate
// runs again.
void TransactionView::setToday(const QDate& date)
{
    fixedToday = date;
}

QDate TransactionView::today()
{
    return fixedToday.isValid() ? fixedToday : QDate::currentDate();
}

TransactionView::TransactionView(QWidget* parent) : QWidget(parent)
{
    setContentsMargins(0, 0, 0, 0);

    QHBoxLayout* hlayout = new QHBoxLayout();
    hlayout->setContentsMargins(0, 0, 0, 0);
    hlayout->setSpacing(0);
    // As wide as the status column, so that each filter stands above its own column.
    hlayout->addSpacing(23);

    dateCombo = new QComboBox(this);
    dateCombo->setFixedWidth(120);
    // chooseDate switches on the item data, not on the row or the text, so entries can be
    // reordered or translated freely.
    dateCombo->addItem(tr("All"), AllDates);
    dateCombo->addItem(tr("Today"), Today);
    dateCombo->addItem(tr("This week"), ThisWeek);
    dateCombo->addItem(tr("This month"), ThisMonth);
    dateCombo->addItem(tr("Last month"), LastMonth);
    dateCombo->addItem(tr("This year"), ThisYear);
    dateCombo->addItem(tr("Range..."), CustomRange);
    hlayout->addWidget(dateCombo);

    typeCombo = new QComboBox(this);
    typeCombo->setFixedWidth(120);
    // The item data is a mask of record types, and an entry that covers two types joins their
    // masks with OR. chooseType passes the value on unchanged.
    typeCombo->addItem(tr("All"), quint32(TransactionFilterProxy::ALL_TYPES));
    typeCombo->addItem(tr("Received with"), TransactionFilterProxy::TYPE(TransactionRecord::ReceivedWithAddress) |
                                                TransactionFilterProxy::TYPE(TransactionRecord::ReceivedFromOther));
    typeCombo->addItem(tr("Sent to"), TransactionFilterProxy::TYPE(TransactionRecord::SentToAddress) |
                                          TransactionFilterProxy::TYPE(TransactionRecord::SentToOther));
    typeCombo->addItem(tr("To yourself"), TransactionFilterProxy::TYPE(TransactionRecord::PaymentToSelf));
    typeCombo->addItem(tr("Mined"), TransactionFilterProxy::TYPE(TransactionRecord::Mined));
    typeCombo->addItem(tr("Other"), TransactionFilterProxy::TYPE(TransactionRecord::Other));
    hlayout->addWidget(typeCombo);

    searchEdit = new QLineEdit(this);
    searchEdit->setPlaceholderText(tr("Enter address or label to search"));
    hlayout->addWidget(searchEdit);

    minAmountEdit = new QLineEdit(this);
    minAmountEdit->setPlaceholderText(tr("Min amount"));
    // The validator limits typing to eight decimals, but unfinished input such as an empty field
    // still emits textChanged, so changedAmount has to cope with text that does not parse.
    minAmountEdit->setValidator(new QDoubleValidator(0, 1e20, 8, this));
    minAmountEdit->setFixedWidth(100);
    hlayout->addWidget(minAmountEdit);

    QVBoxLayout* vlayout = new QVBoxLayout(this);
    vlayout->setContentsMargins(0, 0, 0, 0);
    vlayout->setSpacing(0);

    QTableView* view = new QTableView(this);
    // hlayout was created without a parent; adding it here hands it to the page's layout, which
    // then owns it.
    vlayout->addLayout(hlayout);
    vlayout->addWidget(createDateRangeWidget());
    vlayout->addWidget(view);
    vlayout->setSpacing(0);
    // Room for the table's scroll bar, so that the filters line up with the columns.
    hlayout->addSpacing(view->verticalScrollBar()->sizeHint().width());

    // Always shown, even when all rows fit, because the spacing added to the filter row above
    // counts on the bar's width being taken.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setTabKeyNavigation(false);
    // With this policy the view emits customContextMenuRequested, which the connection to
    // contextualMenu below depends on.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    tableView = view;

    QAction* copyAddressAction = new QAction(tr("Copy address"), this);
    QAction* copyLabelAction = new QAction(tr("Copy label"), this);
    QAction* copyAmountAction = new QAction(tr("Copy amount"), this);
    QAction* editLabelAction = new QAction(tr("Edit label"), this);
    QAction* showDetailsAction = new QAction(tr("Show transaction details"), this);

    contextMenu = new QMenu(this);
    contextMenu->addAction(copyAddressAction);
    contextMenu->addAction(copyLabelAction);
    contextMenu->addAction(copyAmountAction);
    contextMenu->addAction(editLabelAction);
    contextMenu->addAction(showDetailsAction);

    // activated fires when the user picks an entry, even the current one, so picking "Today" again
    // after midnight computes the range anew. Setting the index from code does not trigger it.
    connect(dateCombo, &QComboBox::activated, this, &TransactionView::chooseDate);
    connect(typeCombo, &QComboBox::activated, this, &TransactionView::chooseType);
    connect(searchEdit, &QLineEdit::textChanged, this, &TransactionView::changedPrefix);
    connect(minAmountEdit, &QLineEdit::textChanged, this, &TransactionView::changedAmount);
    // Signal to signal: the page emits its own doubleClicked with the view's index.
    connect(view, &QTableView::doubleClicked, this, &TransactionView::doubleClicked);
    connect(view, &QWidget::customContextMenuRequested, this, &TransactionView::contextualMenu);

    connect(copyAddressAction, &QAction::triggered, this, &TransactionView::copyAddress);
    connect(copyLabelAction, &QAction::triggered, this, &TransactionView::copyLabel);
    connect(copyAmountAction, &QAction::triggered, this, &TransactionView::copyAmount);
    connect(editLabelAction, &QAction::triggered, this, &TransactionView::editLabel);
    connect(showDetailsAction, &QAction::triggered, this, &TransactionView::showDetails);
}

// Called from the constructor, before any proxy exists. The default range runs from seven days ago
// through today: on 15 March the fields show 8 and 15 March, which dateRangeChanged turns into the
// start of 8 March up to the start of 16 March, eight whole days.
QWidget* TransactionView::createDateRangeWidget()
{
    rangeFrame = new QFrame(this);
    rangeFrame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    rangeFrame->setContentsMargins(1, 1, 1, 1);
    QHBoxLayout* layout = new QHBoxLayout(rangeFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(23);
    layout->addWidget(new QLabel(tr("Range:"), rangeFrame));

    rangeFromEdit = new QDateTimeEdit(rangeFrame);
    rangeFromEdit->setDisplayFormat(QStringLiteral("dd/MM/yy"));
    rangeFromEdit->setCalendarPopup(true);
    rangeFromEdit->setMinimumWidth(100);
    rangeFromEdit->setDate(today().addDays(-7));
    layout->addWidget(rangeFromEdit);
    layout->addWidget(new QLabel(tr("to"), rangeFrame));

    rangeToEdit = new QDateTimeEdit(rangeFrame);
    rangeToEdit->setDisplayFormat(QStringLiteral("dd/MM/yy"));
    rangeToEdit->setCalendarPopup(true);
    rangeToEdit->setMinimumWidth(100);
    rangeToEdit->setDate(today());
    layout->addWidget(rangeToEdit);
    layout->addStretch();

    // Hidden, the row takes no space in the layout; chooseDate shows it for the custom range only.
    rangeFrame->hide();

    connect(rangeFromEdit, &QDateTimeEdit::dateChanged, this, &TransactionView::dateRangeChanged);
    connect(rangeToEdit, &QDateTimeEdit::dateChanged, this, &TransactionView::dateRangeChanged);
    return rangeFrame;
}

void TransactionView::setModel(WalletModel* model)
{
    walletModel = model;
    if (!model) return;

    filterProxy = new TransactionFilterProxy(this);
    filterProxy->setSourceModel(model->getTransactionTableModel());
    // Rows that arrive or change later are filtered and sorted into place without a new call from
    // here.
    filterProxy->setDynamicSortFilter(true);
    filterProxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    filterProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // The status column's edit role is the record's sort key.
    filterProxy->setSortRole(Qt::EditRole);

    tableView->setModel(filterProxy);
    tableView->setAlternatingRowColors(true);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tableView->setSortingEnabled(true);
    // Comes after setSortingEnabled, which itself sorts at once by whatever column the header
    // currently indicates; this call then sets the wanted order.
    tableView->sortByColumn(TransactionTableModel::Status, Qt::DescendingOrder);
    tableView->verticalHeader()->hide();

    // The header has no sections until the view has a model, so the widths are set after setModel.
    // They repeat those of the filters above: 23 for the leading space, 120 for each combo box,
    // 100 for the amount, while the address column stretches as the search field does.
    tableView->horizontalHeader()->resizeSection(TransactionTableModel::Status, 23);
    tableView->horizontalHeader()->resizeSection(TransactionTableModel::Date, 120);
    tableView->horizontalHeader()->resizeSection(TransactionTableModel::Type, 120);
    tableView->horizontalHeader()->setSectionResizeMode(TransactionTableModel::ToAddress, QHeaderView::Stretch);
    tableView->horizontalHeader()->resizeSection(TransactionTableModel::Amount, 100);
}

// Translates the chosen period into a start and an end for the proxy. Except for last month and
// the custom range, the end stays at MAX_DATE, so transactions that come in later still fall
// inside. An index without an item yields 0 as item data, which is AllDates.
void TransactionView::chooseDate(int idx)
{
    if (!filterProxy) return;
    const QDate current = today();
    rangeFrame->setVisible(false);
    switch (dateCombo->itemData(idx).toInt()) {
    case AllDates:
        filterProxy->setDateRange(TransactionFilterProxy::MIN_DATE, TransactionFilterProxy::MAX_DATE);
        break;
    case Today:
        // startOfDay gives the first valid local moment of the day, which is not 00:00 where a
        // clock change skips midnight.
        filterProxy->setDateRange(current.startOfDay(), TransactionFilterProxy::MAX_DATE);
        break;
    case ThisWeek: {
        // Weeks start on Monday (day 1).
        const QDate startOfWeek = current.addDays(-(current.dayOfWeek() - 1));
        // On a Thursday (day 4) this goes back three days, on a Sunday (day 7) six, and on a
        // Monday none.
        filterProxy->setDateRange(startOfWeek.startOfDay(), TransactionFilterProxy::MAX_DATE);
        break;
    }
    case ThisMonth:
        filterProxy->setDateRange(QDate(current.year(), current.month(), 1).startOfDay(),
                                  TransactionFilterProxy::MAX_DATE);
        break;
    case LastMonth: {
        const QDate firstOfMonth(current.year(), current.month(), 1);
        // addMonths carries over the year: on 15 January 2024 firstOfMonth is 1 January 2024, and
        // the range runs from 1 December 2023 to 1 January 2024.
        filterProxy->setDateRange(firstOfMonth.addMonths(-1).startOfDay(), firstOfMonth.startOfDay());
        break;
    }
    case ThisYear:
        filterProxy->setDateRange(QDate(current.year(), 1, 1).startOfDay(), TransactionFilterProxy::MAX_DATE);
        break;
    case CustomRange:
        rangeFrame->setVisible(true);
        // Called directly, since showing the row changes neither date and so emits no dateChanged.
        dateRangeChanged();
        break;
    default:
        break;
    }
}

// Runs on each edit of either date field and when the custom range is chosen. From 3 May to 5 May
// gives the start of 3 May up to the start of 6 May.
void TransactionView::dateRangeChanged()
{
    if (!filterProxy) return;
    // The last day counts whole: the range ends at the start of the day after it.
    filterProxy->setDateRange(rangeFromEdit->date().startOfDay(), rangeToEdit->date().addDays(1).startOfDay());
}

void TransactionView::chooseType(int idx)
{
    if (!filterProxy) return;
    filterProxy->setTypeFilter(typeCombo->itemData(idx).toUInt());
}

void TransactionView::changedPrefix(const QString& prefix)
{
    if (!filterProxy) return;
    filterProxy->setAddressPrefix(prefix);
}

// Reads the text in the current display unit, or in KOLT when there is no options model. Text that
// does not parse sets the least amount to 0 instead of keeping the previous limit, so a half-typed
// value does not leave an old filter in force.
void TransactionView::changedAmount(const QString& amount)
{
    if (!filterProxy) return;
    qint64 amountParsed = 0;
    const int unit = walletModel->getOptionsModel() ? walletModel->getOptionsModel()->getDisplayUnit()
                                                    : TalvernUnits::KOLT;
    if (TalvernUnits::parse(unit, amount, &amountParsed)) filterProxy->setMinAmount(amountParsed);
    else filterProxy->setMinAmount(0);
}

void TransactionView::exportClicked()
{
    const QString filename = GUIUtil::getSaveFileName(this, tr("Export Transaction Data"), QString(),
                                                      tr("Comma separated file (*.csv)"));
    // An empty name means the dialog was cancelled; nothing is written and no message appears.
    if (filename.isEmpty()) return;

    CSVModelWriter writer(filename);
    // The proxy, so that the filters and the order of the table apply.
    writer.setModel(filterProxy);
    // Values with a role of their own belong to the whole record, so they are read from column 0.
    // The type has to name its column, because what Qt::EditRole returns depends on the column: in
    // the status column it is the sort key.
    writer.addColumn(tr("Confirmed"), 0, TransactionTableModel::ConfirmedRole);
    writer.addColumn(tr("Date"), 0, TransactionTableModel::DateRole);
    writer.addColumn(tr("Type"), TransactionTableModel::Type, Qt::EditRole);
    writer.addColumn(tr("Label"), 0, TransactionTableModel::LabelRole);
    writer.addColumn(tr("Address"), 0, TransactionTableModel::AddressRole);
    writer.addColumn(tr("Amount"), 0, TransactionTableModel::FormattedAmountRole);
    writer.addColumn(tr("ID"), 0, TransactionTableModel::TxIDRole);

    // Only a failure is reported; a successful export ends silently.
    if (!writer.write())
        QMessageBox::critical(this, tr("Error exporting"), tr("Could not write to file %1.").arg(filename),
                              QMessageBox::Abort, QMessageBox::Abort);
}

// A click on the empty area below the rows has no valid index and opens no menu. The point is in
// the view's coordinates while exec needs global ones, hence the cursor position. The index serves
// only as this check: editLabel and showDetails work from the selection.
void TransactionView::contextualMenu(const QPoint& point)
{
    const QModelIndex index = tableView->indexAt(point);
    if (index.isValid()) contextMenu->exec(QCursor::pos());
}

void TransactionView::copyAddress()
{
    GUIUtil::copyEntryData(tableView, 0, TransactionTableModel::AddressRole);
}

void TransactionView::copyLabel()
{
    GUIUtil::copyEntryData(tableView, 0, TransactionTableModel::LabelRole);
}

void TransactionView::copyAmount()
{
    GUIUtil::copyEntryData(tableView, 0, TransactionTableModel::FormattedAmountRole);
}

// Edits the address book entry for the first selected row's address; further selected rows are
// ignored. An address already in the book opens at its own row, and an unknown one starts a new
// sending entry. The selection model is null until the view has been given a model.
void TransactionView::editLabel()
{
    if (!tableView->selectionModel() || !walletModel) return;
    const QModelIndexList selection = tableView->selectionModel()->selectedRows();
    if (selection.isEmpty()) return;
    AddressTableModel* addressBook = walletModel->getAddressTableModel();
    if (!addressBook) return;

    // Mined records, payments to self and mixed transactions have no address to label.
    const QString address = selection.at(0).data(TransactionTableModel::AddressRole).toString();
    if (address.isEmpty()) return;

    const int idx = addressBook->lookupAddress(address);
    // idx is a row of the address book model, unrelated to the row in the transaction table; -1
    // means the address is not in the book.
    if (idx != -1) {
        const QModelIndex modelIdx = addressBook->index(idx, 0, QModelIndex());
        const QString type = modelIdx.data(AddressTableModel::TypeRole).toString();
        // The stored type decides the dialog's mode, and anything other than Receive is edited as
        // a sending address.
        EditAddressDialog dlg(type == AddressTableModel::Receive ? EditAddressDialog::EditReceivingAddress
                                                                 : EditAddressDialog::EditSendingAddress,
                              this);
        dlg.setModel(addressBook);
        dlg.loadRow(idx);
        dlg.exec();
    } else {
        EditAddressDialog dlg(EditAddressDialog::NewSendingAddress, this);
        dlg.setModel(addressBook);
        dlg.setAddress(address);
        dlg.exec();
    }
}

// Shows the first selected row only. The dialog receives a proxy index, and exec keeps this slot
// running until it is closed.
void TransactionView::showDetails()
{
    if (!tableView->selectionModel()) return;
    const QModelIndexList selection = tableView->selectionModel()->selectedRows();
    if (!selection.isEmpty()) {
        TransactionDescDialog dlg(selection.at(0));
        dlg.exec();
    }
}

void TransactionView::focusTransaction(const QModelIndex& idx)
{
    if (!filterProxy) return;
    // A transaction hidden by the current filters maps to an invalid index, so the table does not
    // scroll to it; the filters themselves are left as they are.
    const QModelIndex targetIdx = filterProxy->mapFromSource(idx);
    tableView->scrollTo(targetIdx);
    tableView->setCurrentIndex(targetIdx);
    tableView->setFocus();
}
