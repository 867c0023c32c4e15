/*
 * Fills the page's form from the wallet model and keeps it current through signals. setModel puts
 * a sorting, limiting proxy between the transaction table and the list, pushes the present figures
 * into the labels and connects the slots for later ones. setBalance remembers the amounts it
 * shows, so that updateDisplayUnit can format them again in another unit. The delegate paints the
 * rows and also measures them with the same text and constants, and updateListWidth turns that
 * measure into the list's minimum width.
 */
#include "qt/overviewpage.h"

#include "ui_overviewpage.h"

#include "qt/guiresources.h"
#include "qt/guiutil.h"
#include "qt/optionsmodel.h"
#include "qt/talvernunits.h"
#include "qt/transactionfilterproxy.h"
#include "qt/transactiontablemodel.h"
#include "qt/walletmodel.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace {

// Row geometry of a recent transaction.
constexpr int DECORATION_SIZE = 64;
// Sets both the proxy's row limit and the list's minimum height, which must agree for the rows to
// fit.
constexpr int NUM_ITEMS = 3;
// Text starts 72 pixels from the row's left edge: 64 for the icon and 8 of space.
constexpr int TEXT_LEFT = DECORATION_SIZE + 8;
// Room kept at the right end (a slanted last glyph reaches past its advance) and between the
// date and the amount.
constexpr int TEXT_RIGHT_PAD = 4;
constexpr int DATE_AMOUNT_GAP = 12;

// Shared by paint and widthNeeded, so the width measured includes the brackets of an unconfirmed
// amount exactly as they are drawn.
QString AmountText(int unit, const QModelIndex& index)
{
    const qint64 amount = index.data(TransactionTableModel::AmountRole).toLongLong();
    QString text = TalvernUnits::formatWithUnit(unit, amount, true);
    if (!index.data(TransactionTableModel::ConfirmedRole).toBool()) text = QStringLiteral("[") + text + QStringLiteral("]");
    return text;
}

} // namespace

void TxViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The view uses one painter for its rows; without the save and restore, this row's pen and
    // font would carry over to the next.
    painter->save();

    const QVariant decoration = index.data(Qt::DecorationRole);
    // A row without an icon gets a null one, which paints nothing.
    const QIcon icon = decoration.canConvert<QIcon>() ? qvariant_cast<QIcon>(decoration) : QIcon();
    const QDateTime date = index.data(TransactionTableModel::DateRole).toDateTime();
    const QString address = index.data(Qt::DisplayRole).toString();
    const qint64 amount = index.data(TransactionTableModel::AmountRole).toLongLong();
    const bool confirmed = index.data(TransactionTableModel::ConfirmedRole).toBool();
    const QVariant value = index.data(Qt::ForegroundRole);

    const QRect mainRect = option.rect;
    const QRect decorationRect(mainRect.topLeft(), QSize(DECORATION_SIZE, DECORATION_SIZE));
    const int xspace = TEXT_LEFT;
    const int ypad = 6;
    // In a row 64 pixels high this is (64 - 12) / 2 = 26: the upper line covers offsets 6 to 32
    // and the address 32 to 58.
    const int halfheight = (mainRect.height() - 2 * ypad) / 2;
    const int textWidth = mainRect.width() - xspace - TEXT_RIGHT_PAD;
    const QRect amountRect(mainRect.left() + xspace, mainRect.top() + ypad, textWidth, halfheight);
    const QRect addressRect(mainRect.left() + xspace, mainRect.top() + ypad + halfheight, textWidth, halfheight);
    icon.paint(painter, decorationRect, Qt::AlignCenter, QIcon::Normal, QIcon::Off);

    QColor foreground = option.palette.color(QPalette::Text);
    if (value.canConvert<QColor>()) foreground = qvariant_cast<QColor>(value);
    painter->setPen(foreground);
    // A narrow window cuts the address with an ellipsis, never in the middle of a letter.
    painter->drawText(addressRect, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(address, Qt::ElideRight, addressRect.width()));

    // The sign is tested first, so an unconfirmed payment is red, not grey, and only its brackets
    // tell that it is unconfirmed.
    if (amount < 0) foreground = QColor(255, 0, 0);
    else if (!confirmed) foreground = QColor(128, 128, 128);
    else foreground = option.palette.color(QPalette::Text);
    painter->setPen(foreground);
    const QString amountText = AmountText(unit, index);
    // Kept so that the date is drawn in the plain font again, the one widthNeeded measures it
    // with.
    const QFont font = painter->font();
    painter->setFont(GUIUtil::amountFont(option.font));
    painter->drawText(amountRect, Qt::AlignRight | Qt::AlignVCenter, amountText);
    painter->setFont(font);

    painter->setPen(option.palette.color(QPalette::Text));
    // The date shares its rectangle with the amount, one at each end. Nothing here keeps them
    // apart: that rests on the row being at least widthNeeded wide.
    painter->drawText(amountRect, Qt::AlignLeft | Qt::AlignVCenter, GUIUtil::dateTimeStr(date));

    painter->restore();
}

// Adds up the upper line from left to right: a date of 110 pixels and an amount of 130 need 72 +
// 110 + 12 + 130 + 4 = 328. The address is left out because paint shortens it to fit.
int TxViewDelegate::widthNeeded(const QFont& font, const QModelIndex& index) const
{
    const QFontMetrics metrics(font);
    const QFontMetrics amountMetrics(GUIUtil::amountFont(font));
    const QString date = GUIUtil::dateTimeStr(index.data(TransactionTableModel::DateRole).toDateTime());
    return TEXT_LEFT + metrics.horizontalAdvance(date) + DATE_AMOUNT_GAP +
           amountMetrics.horizontalAdvance(AmountText(unit, index)) + TEXT_RIGHT_PAD;
}

// The same for every row; the width the text needs reaches the list through updateListWidth
// instead.
QSize TxViewDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(DECORATION_SIZE, DECORATION_SIZE);
}

// The delegate is a child of the page and is deleted with it, as the list does not take ownership
// of a delegate. The form object has no parent and is deleted in the destructor.
OverviewPage::OverviewPage(QWidget* parent)
    : QWidget(parent), ui(new Ui::OverviewPage), txdelegate(new TxViewDelegate(this))
{
    InitGuiResources();
    ui->setupUi(this);

    ui->listTransactions->setItemDelegate(txdelegate);
    ui->listTransactions->setIconSize(QSize(DECORATION_SIZE, DECORATION_SIZE));
    // Three rows of 64 pixels with 2 spare each: 198.
    ui->listTransactions->setMinimumHeight(NUM_ITEMS * (DECORATION_SIZE + 2));
    ui->listTransactions->setAttribute(Qt::WA_MacShowFocusRect, false);
    connect(ui->listTransactions, &QListView::clicked, this, &OverviewPage::handleTransactionClicked);

    // Amounts in figures whose decimal point cannot be missed.
    for (QLabel* label : {ui->labelBalance, ui->labelUnconfirmed, ui->labelImmature})
        label->setFont(GUIUtil::amountFont(label->font()));

    const QString outOfSync = QStringLiteral("(") + tr("Out of sync") + QStringLiteral(")");
    ui->labelWalletStatus->setText(outOfSync);
    ui->labelTransactionsStatus->setText(outOfSync);

    // Until the main window first reports the node up to date.
    showOutOfSync(true);
}

OverviewPage::~OverviewPage()
{
    delete ui;
}

void OverviewPage::handleTransactionClicked(const QModelIndex& index)
{
    if (filter) emit transactionClicked(filter->mapToSource(index));
}

void OverviewPage::setBalance(qint64 balance, qint64 unconfirmedBalance, qint64 immatureBalance)
{
    const int unit = model && model->getOptionsModel() ? model->getOptionsModel()->getDisplayUnit()
                                                       : TalvernUnits::KOLT;
    // Kept in base units, before formatting, so that a change of unit loses no digits.
    currentBalance = balance;
    currentUnconfirmedBalance = unconfirmedBalance;
    currentImmatureBalance = immatureBalance;
    ui->labelBalance->setText(TalvernUnits::formatWithUnit(unit, balance));
    ui->labelUnconfirmed->setText(TalvernUnits::formatWithUnit(unit, unconfirmedBalance));
    ui->labelImmature->setText(TalvernUnits::formatWithUnit(unit, immatureBalance));

    // Mined coins that have not matured are rare outside mining: show the row only when there are.
    const bool showImmature = immatureBalance != 0;
    ui->labelImmature->setVisible(showImmature);
    ui->labelImmatureText->setVisible(showImmature);
}

void OverviewPage::setNumTransactions(int count)
{
    ui->labelNumTransactions->setText(QLocale().toString(static_cast<qlonglong>(count)));
}

void OverviewPage::setModel(WalletModel* modelIn)
{
    model = modelIn;
    if (model && model->getOptionsModel()) {
        // The three newest transactions: the status column's edit role is the record's sort key,
        // so a descending sort puts the newest first, and dynamic sorting moves a new one in.
        // A second binding replaces the proxy; the list lets go of the old one first.
        TransactionFilterProxy* previous = filter;
        filter = new TransactionFilterProxy(this);
        filter->setSourceModel(model->getTransactionTableModel());
        filter->setLimit(NUM_ITEMS);
        filter->setDynamicSortFilter(true);
        filter->setSortRole(Qt::EditRole);
        filter->sort(TransactionTableModel::Status, Qt::DescendingOrder);

        ui->listTransactions->setModel(filter);
        ui->listTransactions->setModelColumn(TransactionTableModel::ToAddress);
        // Null on the first binding, where delete does nothing. Later it also ends the old proxy's
        // connections to updateListWidth.
        delete previous;
        // Each of these changes can alter the widest row: rows come and go, and a confirmation
        // removes the brackets. The rows already present are measured by updateDisplayUnit at the
        // end.
        connect(filter, &QAbstractItemModel::rowsInserted, this, &OverviewPage::updateListWidth);
        connect(filter, &QAbstractItemModel::rowsRemoved, this, &OverviewPage::updateListWidth);
        connect(filter, &QAbstractItemModel::modelReset, this, &OverviewPage::updateListWidth);
        connect(filter, &QAbstractItemModel::dataChanged, this, &OverviewPage::updateListWidth);
        connect(filter, &QAbstractItemModel::layoutChanged, this, &OverviewPage::updateListWidth);

        // The signals report later changes, so the present figures are set by hand.
        setBalance(model->getBalance(), model->getUnconfirmedBalance(), model->getImmatureBalance());
        connect(model, &WalletModel::balanceChanged, this, &OverviewPage::setBalance);

        setNumTransactions(model->getNumTransactions());
        connect(model, &WalletModel::numTransactionsChanged, this, &OverviewPage::setNumTransactions);

        connect(model->getOptionsModel(), &OptionsModel::displayUnitChanged, this,
                &OverviewPage::updateDisplayUnit);
    }

    updateDisplayUnit();
}

void OverviewPage::updateDisplayUnit()
{
    if (!model || !model->getOptionsModel()) return;
    // The members start at -1, which stands for no balance received yet.
    if (currentBalance != -1) setBalance(currentBalance, currentUnconfirmedBalance, currentImmatureBalance);

    // Must precede updateListWidth, because widthNeeded formats the amounts in this unit.
    txdelegate->unit = model->getOptionsModel()->getDisplayUnit();
    updateListWidth();
    // The rows' data has not changed, so the list has to be told to repaint.
    ui->listTransactions->update();
}

void OverviewPage::updateListWidth()
{
    if (!filter) return;
    // Starting from 0 lets the minimum shrink again once a wide row has left; an empty list needs
    // no more than its frame.
    int width = 0;
    for (int row = 0; row < filter->rowCount(); row++)
        width = std::max(width, txdelegate->widthNeeded(ui->listTransactions->font(),
                                                        filter->index(row, TransactionTableModel::ToAddress)));
    // The list has no vertical scroll bar; only its frame is beside the rows.
    ui->listTransactions->setMinimumWidth(width + 2 * ui->listTransactions->frameWidth());
}

void OverviewPage::showOutOfSync(bool fShow)
{
    ui->labelWalletStatus->setVisible(fShow);
    ui->labelTransactionsStatus->setVisible(fShow);
}
