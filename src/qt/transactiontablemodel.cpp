/*
 * Presents the wallet's history as a flat Qt table: a cache holds one record per row, and the
 * model turns records into text, colours, icons and raw values by role. Wallet events pass through
 * updateTransaction to the cache, which finds the rows by binary search on the hash and announces
 * insertions and removals to the views. A timer polls the best height and signals changed cells;
 * stale records are refreshed when index() is next called for them. Where both locks are held,
 * cs_main is taken before cs_wallet.
 */
#include "qt/transactiontablemodel.h"

#include "qt/addresstablemodel.h"
#include "qt/guiresources.h"
#include "qt/guiutil.h"
#include "qt/optionsmodel.h"
#include "qt/talvernunits.h"
#include "qt/transactiondesc.h"
#include "qt/transactionrecord.h"
#include "qt/walletmodel.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "util/log.h"
#include "util/sync.h"
#include "wallet/changetype.h"
#include "wallet/wallet.h"

#include <QColor>
#include <QApplication>
#include <QDateTime>
#include <QIcon>
#include <QList>
#include <QTimer>

#include <algorithm>

namespace {

// One entry per column, in column order. data() and headerData() index it directly, so a new
// column needs an entry here as well as a title in the constructor.
const int COLUMN_ALIGNMENTS[] = {
    Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignVCenter,
    Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
};

const QColor COLOR_UNCONFIRMED(128, 128, 128);
const QColor COLOR_BAREADDRESS(140, 140, 140);
const QColor COLOR_NEGATIVE(255, 0, 0);
const QColor COLOR_OFFLINE(192, 192, 192);
const QColor COLOR_OPEN(64, 64, 255);

// Orders records by hash alone, so all rows of one transaction compare equal. lower_bound passes
// the record first and upper_bound passes the hash first, which is why both mixed forms exist. The
// order must agree with the iteration order of mapWallet, from which refreshWallet fills the list.
struct TxLessThan
{
    bool operator()(const TransactionRecord* a, const TransactionRecord* b) const { return a->hash < b->hash; }
    bool operator()(const TransactionRecord* a, const uint256& b) const { return a->hash < b; }
    bool operator()(const uint256& a, const TransactionRecord* b) const { return a < b->hash; }
};

} // namespace

// The record cache: the rows in ascending order of the transaction hash, the records of one
// transaction adjacent and in decomposition order.
class TransactionTablePriv
{
public:
    TransactionTablePriv(CWallet* walletIn, TransactionTableModel* parentIn) : wallet(walletIn), parent(parentIn) {}
    ~TransactionTablePriv() { qDeleteAll(records); }

    CWallet* wallet;
    TransactionTableModel* parent;
    // Owned here. Model indexes carry the record's address, so records are held by pointer and
    // stay in place when the list grows or shifts.
    QList<TransactionRecord*> records;

    // Rebuilds the whole cache without telling any view, so it suits the constructor, before a
    // view is attached; a later call would need a model reset around it. Rows are appended
    // unsorted, and the binary searches in updateWallet depend on mapWallet yielding them by
    // ascending hash.
    void refreshWallet()
    {
        WriteDebugLog("refreshWallet\n");
        qDeleteAll(records);
        records.clear();
        LOCK2(ChainState().cs_main, wallet->cs_wallet);
        for (const auto& item : wallet->mapWallet) {
            if (!TransactionRecord::showTransaction(item.second)) continue;
            for (const TransactionRecord& rec : TransactionRecord::decomposeTransaction(wallet, item.second))
                records.append(new TransactionRecord(rec));
        }
    }

    // Brings the rows of one transaction into line with the wallet after a change notice. The
    // notice is checked against what the wallet and the cache really hold, so a repeated or late
    // one changes nothing and leaves a debug message at most.
    void updateWallet(const uint256& hash, int status)
    {
        WriteDebugLog("updateWallet %s %i\n", hash.ToHex().c_str(), status);
        LOCK2(ChainState().cs_main, wallet->cs_wallet);

        auto mi = wallet->mapWallet.find(hash);
        const bool inWallet = mi != wallet->mapWallet.end();
        // The two bounds enclose the transaction's rows: rows 4 to 6 give 4 and 7. If it has none,
        // both bounds are equal and mark the place where its rows must go to keep the list sorted.
        auto lower = std::lower_bound(records.begin(), records.end(), hash, TxLessThan());
        auto upper = std::upper_bound(records.begin(), records.end(), hash, TxLessThan());
        const int lowerIndex = lower - records.begin();
        const int upperIndex = upper - records.begin();
        const bool inModel = lower != upper;
        // The wallet test must come first, since mi may be the end iterator and must not be
        // dereferenced then.
        const bool showTransaction = inWallet && TransactionRecord::showTransaction(mi->second);

        // An update can change visibility. A coinbase that reaches depth 2 has no rows yet, so its
        // update becomes an insertion; one that drops back below depth 2 has its rows removed. If
        // visibility is unchanged, the update falls to the default case.
        if (status == CT_UPDATED) {
            if (showTransaction && !inModel) status = CT_NEW;
            if (!showTransaction && inModel) status = CT_DELETED;
        }
        WriteDebugLog("   inWallet=%i inModel=%i Index=%i-%i showTransaction=%i derivedStatus=%i\n", inWallet,
                      inModel, lowerIndex, upperIndex, showTransaction, status);

        switch (status) {
        case CT_NEW: {
            if (inModel) {
                WriteDebugLog("Warning: updateWallet: Got CT_NEW, but transaction is already in model\n");
                break;
            }
            if (!inWallet) {
                WriteDebugLog("Warning: updateWallet: Got CT_NEW, but transaction is not in wallet\n");
                break;
            }
            // A coinbase that is still too shallow gets no rows now; a later CT_UPDATED adds them
            // once it may be shown.
            if (!showTransaction) break;
            QList<TransactionRecord> toInsert = TransactionRecord::decomposeTransaction(wallet, mi->second);
            // Decomposition may yield nothing, and an empty insertion would give beginInsertRows a
            // last row before its first.
            if (toInsert.isEmpty()) break;
            // Qt wants the range announced before the list changes, with the last row included:
            // two records at index 4 are announced as 4 to 5.
            parent->beginInsertRows(QModelIndex(), lowerIndex, lowerIndex + toInsert.size() - 1);
            for (int i = 0; i < toInsert.size(); i++)
                records.insert(lowerIndex + i, new TransactionRecord(toInsert[i]));
            parent->endInsertRows();
            break;
        }
        case CT_DELETED:
            if (!inModel) {
                WriteDebugLog("Warning: updateWallet: Got CT_DELETED, but transaction is not in model\n");
                break;
            }
            // upperIndex is one past the last row, while Qt expects the last row itself, hence the
            // minus one.
            parent->beginRemoveRows(QModelIndex(), lowerIndex, upperIndex - 1);
            for (int i = lowerIndex; i < upperIndex; i++)
                delete records[i];
            records.erase(records.begin() + lowerIndex, records.begin() + upperIndex);
            parent->endRemoveRows();
            break;
        default:
            // Statuses are refreshed lazily, when a view asks for the row.
            break;
        }
    }

    int size() const { return records.size(); }

    // Returns the record of a row, refreshing its status on the way if that can be done without
    // waiting. A row out of range gives null, which the model's index() turns into an invalid
    // index.
    TransactionRecord* index(int idx)
    {
        if (idx < 0 || idx >= records.size()) return nullptr;
        TransactionRecord* rec = records[idx];
        // Views ask while they paint: when the chain or the wallet is busy, the row keeps its
        // last status and is refreshed when next asked for. The best height that tells whether
        // the status is stale is read under cs_main too.
        if (TRY_LOCK(ChainState().cs_main)) {
            ADOPT_LOCK(ChainState().cs_main, lockMain);
            // Staleness is tested first, so a row that is already current does not touch the
            // wallet lock.
            if (rec->statusUpdateNeeded() && TRY_LOCK(wallet->cs_wallet)) {
                ADOPT_LOCK(wallet->cs_wallet, lockWallet);
                auto mi = wallet->mapWallet.find(rec->hash);
                // A record whose transaction has left the wallet keeps its last status until
                // updateWallet removes the row.
                if (mi != wallet->mapWallet.end()) rec->updateStatus(mi->second);
            }
        }
        return rec;
    }

    // Builds the details page from the live wallet transaction, not from the record, which
    // supplies just the hash. Unlike index() it waits for both locks, so it can block the caller.
    // The result is empty if the transaction has left the wallet.
    QString describe(const TransactionRecord* rec)
    {
        LOCK2(ChainState().cs_main, wallet->cs_wallet);
        auto mi = wallet->mapWallet.find(rec->hash);
        if (mi == wallet->mapWallet.end()) return QString();
        return TransactionDesc::longDescription(wallet, mi->second);
    }
};

TransactionTableModel::TransactionTableModel(CWallet* walletIn, WalletModel* parent)
    : QAbstractTableModel(parent), wallet(walletIn), walletModel(parent), priv(new TransactionTablePriv(walletIn, this)),
      cachedNumBlocks(0)
{
    InitGuiResources();
    columns << QString() << tr("Date") << tr("Type") << tr("Address") << tr("Amount");
    // Loading happens before the constructor returns, so no view can be attached yet and no row
    // signals are needed.
    priv->refreshWallet();

    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &TransactionTableModel::updateConfirmations);
    timer->start(500);

    // The wallet model and its options are optional; without them amounts are shown in KOLT and
    // there is no unit change to follow.
    if (walletModel && walletModel->getOptionsModel())
        connect(walletModel->getOptionsModel(), &OptionsModel::displayUnitChanged, this,
                &TransactionTableModel::updateDisplayUnit);
}

TransactionTableModel::~TransactionTableModel()
{
    // The cache is not a QObject child, so it is deleted by hand; the timer has this model as
    // parent and is freed by Qt.
    delete priv;
}

void TransactionTableModel::updateTransaction(const QString& hash, int status)
{
    uint256 updated;
    updated.SetFromHex(hash.toStdString());
    priv->updateWallet(updated, status);
}

void TransactionTableModel::updateConfirmations()
{
    // The poll never waits for cs_main; a busy chain skips this tick.
    int nHeight = 0;
    {
        if (!TRY_LOCK(ChainState().cs_main)) return;
        ADOPT_LOCK(ChainState().cs_main, lockMain);
        // The height is copied inside this scope so that cs_main is released before the signals
        // below run code in the views.
        nHeight = ChainState().nBestHeight;
    }
    if (nHeight == cachedNumBlocks) return;
    cachedNumBlocks = nHeight;
    // An empty table has no last row to name in the signal, as size() - 1 would be -1. The height
    // is already stored, so the next tick does not repeat the work.
    if (priv->size() == 0) return;
    emit dataChanged(index(0, Status), index(priv->size() - 1, Status));
    emit dataChanged(index(0, ToAddress), index(priv->size() - 1, ToAddress));
}

void TransactionTableModel::updateDisplayUnit()
{
    // Cached records hold base units and the text is made on request, so repainting the amount
    // column is enough.
    if (priv->size() == 0) return;
    emit dataChanged(index(0, Amount), index(priv->size() - 1, Amount));
}

// A flat table: an item has no children, or views would see every row nested under every row.
int TransactionTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : priv->size();
}

int TransactionTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns.size();
}

// Stores the record's address in the index, where data() picks it up again. The lookup also
// refreshes a stale status, so asking for an index is what keeps displayed statuses current. The
// address is good while the row exists; an index must not be used after its row has been removed.
QModelIndex TransactionTableModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || column < 0 || column >= columns.size()) return QModelIndex();
    TransactionRecord* data = priv->index(row);
    if (!data) return QModelIndex();
    return createIndex(row, column, data);
}

// Gives one line for the state and, for mined rows, a second line for the maturity unless the
// coins are mature.
QString TransactionTableModel::formatStatus(const TransactionRecord* rec) const
{
    QString status;
    switch (rec->status.state) {
    case TransactionRecord::OpenUntilDate:
        status = tr("Open until %1").arg(GUIUtil::dateTimeStr(rec->status.openLimit));
        break;
    case TransactionRecord::OpenForBlocks:
        // Qt replaces %n with the count and picks the plural form by it, so the number goes to
        // tr() as an int instead of through arg().
        status = tr("Open for %n block(s)", "", static_cast<int>(rec->status.openLimit));
        break;
    case TransactionRecord::Offline:
        status = tr("Offline (%1 confirmations)").arg(rec->status.depth);
        break;
    case TransactionRecord::Unconfirmed:
        status = tr("Unconfirmed (%1 of %2 confirmations)")
                     .arg(rec->status.depth)
                     .arg(TransactionRecord::ConfirmationThreshold);
        break;
    case TransactionRecord::FullyConfirmed:
        status = tr("Confirmed (%1 confirmations)").arg(rec->status.depth);
        break;
    }
    if (rec->type == TransactionRecord::Mined) {
        switch (rec->status.maturity) {
        case TransactionRecord::NotReceivedByPeers:
            status += "\n" + tr("This block was not received by any other nodes and will probably not be accepted!");
            break;
        case TransactionRecord::NotAccepted:
            status += "\n" + tr("Generated but not accepted");
            break;
        case TransactionRecord::Immature:
            status += "\n" + tr("Mined balance will be available when it matures in %n more block(s)", "",
                                rec->status.blocksToMaturity);
            break;
        case TransactionRecord::Mature:
            break;
        }
    }
    return status;
}

QString TransactionTableModel::formatDate(const TransactionRecord* rec) const
{
    // A zero time means none is known and gives an empty cell instead of a date in 1970.
    if (rec->time) return GUIUtil::dateTimeStr(rec->time);
    return QString();
}

// Joins the address book label and the address. For the label Rent and the address ABC the result
// is "Rent " in the table, or "Rent (ABC)" if addresses are displayed or a tooltip is wanted.
// Without a label the address is given in every case, so the cell still identifies the other side.
QString TransactionTableModel::describeAddress(const std::string& address, bool tooltip) const
{
    const QString qAddress = QString::fromStdString(address);
    QString label;
    if (walletModel && walletModel->getAddressTableModel())
        label = walletModel->getAddressTableModel()->labelForAddress(qAddress);
    QString description;
    if (!label.isEmpty()) description += label + QString(" ");
    const bool fShowAddresses = walletModel && walletModel->getOptionsModel() &&
                                walletModel->getOptionsModel()->getDisplayAddresses();
    if (label.isEmpty() || fShowAddresses || tooltip) description += QString("(") + qAddress + QString(")");
    return description;
}

QString TransactionTableModel::formatType(const TransactionRecord* rec) const
{
    switch (rec->type) {
    case TransactionRecord::ReceivedWithAddress:
        return tr("Received with");
    case TransactionRecord::ReceivedFromOther:
        return tr("Received from");
    case TransactionRecord::SentToAddress:
    case TransactionRecord::SentToOther:
        return tr("Sent to");
    case TransactionRecord::PaymentToSelf:
        return tr("Payment to yourself");
    case TransactionRecord::Mined:
        return tr("Mined");
    default:
        return QString();
    }
}

QVariant TransactionTableModel::addressDecoration(const TransactionRecord* rec) const
{
    switch (rec->type) {
    case TransactionRecord::Mined:
        return QIcon(":/icons/tx_mined");
    case TransactionRecord::ReceivedWithAddress:
    case TransactionRecord::ReceivedFromOther:
        return QIcon(":/icons/tx_input");
    case TransactionRecord::SentToAddress:
    case TransactionRecord::SentToOther:
        return QIcon(":/icons/tx_output");
    default:
        return QIcon(":/icons/tx_inout");
    }
}

QString TransactionTableModel::formatAddress(const TransactionRecord* rec, bool tooltip) const
{
    switch (rec->type) {
    case TransactionRecord::ReceivedFromOther:
    case TransactionRecord::SentToOther:
        // These two types hold a free-text note from the transaction, which may be empty, so no
        // label is looked up.
        return QString::fromStdString(rec->address);
    case TransactionRecord::ReceivedWithAddress:
    case TransactionRecord::SentToAddress:
        return describeAddress(rec->address, tooltip);
    default:
        return tr("(n/a)");
    }
}

// Greys the cell when there is no label to show or no address at all. An empty variant leaves the
// colour to the view.
QVariant TransactionTableModel::addressForeground(const TransactionRecord* rec) const
{
    switch (rec->type) {
    case TransactionRecord::ReceivedWithAddress:
    case TransactionRecord::SentToAddress: {
        QString label;
        if (walletModel && walletModel->getAddressTableModel())
            label = walletModel->getAddressTableModel()->labelForAddress(QString::fromStdString(rec->address));
        if (label.isEmpty()) return COLOR_BAREADDRESS;
        break;
    }
    case TransactionRecord::PaymentToSelf:
    case TransactionRecord::Mined:
        return COLOR_BAREADDRESS;
    default:
        break;
    }
    return QVariant();
}

// Formats the net of the row: a debit of -40 and a credit of 39 show as -1 base unit in the
// display unit. Brackets, when asked for, mark an amount that is unconfirmed or not yet mature.
QString TransactionTableModel::formatAmount(const TransactionRecord* rec, bool brackets) const
{
    const int nUnit = walletModel && walletModel->getOptionsModel() ? walletModel->getOptionsModel()->getDisplayUnit()
                                                                   : TalvernUnits::KOLT;
    QString str = TalvernUnits::format(nUnit, rec->credit + rec->debit);
    if (brackets && (!rec->status.confirmed || rec->status.maturity != TransactionRecord::Mature))
        str = QString("[") + str + QString("]");
    return str;
}

QVariant TransactionTableModel::statusDecoration(const TransactionRecord* rec) const
{
    if (rec->type == TransactionRecord::Mined) {
        switch (rec->status.maturity) {
        case TransactionRecord::Immature: {
            // Progress is counted in quarters by integer division. At depth 30 with 90 blocks to
            // go, 30 * 4 / 120 is 1, which picks transaction_2. While blocks are still to come,
            // the icons run from transaction_1 to transaction_4. The zero test guards the
            // division.
            const int64_t nTotal = rec->status.depth + rec->status.blocksToMaturity;
            const int64_t nPart = nTotal == 0 ? 0 : rec->status.depth * 4 / nTotal;
            return QIcon(QString(":/icons/transaction_%1").arg(nPart + 1));
        }
        case TransactionRecord::Mature:
            return QIcon(":/icons/transaction_confirmed");
        case TransactionRecord::NotReceivedByPeers:
        case TransactionRecord::NotAccepted:
            return QIcon(":/icons/transaction_0");
        }
        return QVariant();
    }
    switch (rec->status.state) {
    case TransactionRecord::OpenUntilDate:
    case TransactionRecord::OpenForBlocks:
        // A colour is a valid decoration in Qt and is painted as a filled square in place of an
        // icon.
        return COLOR_OPEN;
    case TransactionRecord::Offline:
        return COLOR_OFFLINE;
    case TransactionRecord::Unconfirmed:
        switch (rec->status.depth) {
        case 0:
            return QIcon(":/icons/transaction_0");
        case 1:
            return QIcon(":/icons/transaction_1");
        case 2:
            return QIcon(":/icons/transaction_2");
        case 3:
            return QIcon(":/icons/transaction_3");
        case 4:
            return QIcon(":/icons/transaction_4");
        default:
            return QIcon(":/icons/transaction_5");
        }
    case TransactionRecord::FullyConfirmed:
        return QIcon(":/icons/transaction_confirmed");
    }
    return QVariant();
}

QString TransactionTableModel::formatToolTip(const TransactionRecord* rec) const
{
    QString tooltip = formatStatus(rec) + QString("\n") + formatType(rec);
    // Rows of other types have no counterparty to name. Passing true makes a labelled address
    // appear in full whatever the display option says.
    if (rec->type == TransactionRecord::SentToAddress || rec->type == TransactionRecord::SentToOther ||
        rec->type == TransactionRecord::ReceivedWithAddress || rec->type == TransactionRecord::ReceivedFromOther)
        tooltip += QString(" ") + formatAddress(rec, true);
    return tooltip;
}

// Answers from the record held in the index and does not refresh it; index() has done that where
// the locks were free. Qt's own roles mostly depend on the column, while the model's custom roles
// give the same answer for any cell of the row, which is why the filter proxy can read them all
// from column 0.
QVariant TransactionTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return QVariant();
    const TransactionRecord* rec = static_cast<const TransactionRecord*>(index.internalPointer());

    switch (role) {
    case Qt::DecorationRole:
        if (index.column() == Status) return statusDecoration(rec);
        if (index.column() == ToAddress) return addressDecoration(rec);
        break;
    case Qt::DisplayRole:
        // The status column has no case here, so it yields no text and is shown by its decoration
        // alone.
        switch (index.column()) {
        case Date:
            return formatDate(rec);
        case Type:
            return formatType(rec);
        case ToAddress:
            return formatAddress(rec, false);
        case Amount:
            return formatAmount(rec, true);
        }
        break;
    case Qt::EditRole:
        // The sort role of the views.
        switch (index.column()) {
        // Values are given in a form that sorts properly: the padded key orders by height, and
        // dates and amounts stay numbers, so that 9 comes before 10, which their texts would not
        // ensure.
        case Status:
            return QString::fromStdString(rec->status.sortKey);
        case Date:
            return qint64(rec->time);
        case Type:
            return formatType(rec);
        case ToAddress:
            return formatAddress(rec, true);
        case Amount:
            return qint64(rec->credit + rec->debit);
        }
        break;
    case Qt::ToolTipRole:
        return formatToolTip(rec);
    case Qt::TextAlignmentRole:
        return COLUMN_ALIGNMENTS[index.column()];
    case Qt::FontRole:
        // Figures whose decimal point cannot be missed.
        if (index.column() == Amount) return GUIUtil::amountFont(QApplication::font());
        break;
    case Qt::ForegroundRole:
        // The order of these tests is the priority: an unconfirmed row is grey throughout, even
        // where its amount is negative.
        if (!rec->status.confirmed) return COLOR_UNCONFIRMED;
        if (index.column() == Amount && (rec->credit + rec->debit) < 0) return COLOR_NEGATIVE;
        if (index.column() == ToAddress) return addressForeground(rec);
        break;
    case TypeRole:
        return rec->type;
    case DateRole:
        // The cast keeps the low 32 bits, so the date falls within the filter proxy's default
        // range of 0 to 0xFFFFFFFF seconds.
        return QDateTime::fromSecsSinceEpoch(static_cast<uint32_t>(rec->time));
    case LongDescriptionRole:
        // Built anew on each request and may wait for the locks, so it is a role to ask for on
        // demand, not while painting.
        return priv->describe(rec);
    case AddressRole:
        return QString::fromStdString(rec->address);
    case LabelRole:
        if (walletModel && walletModel->getAddressTableModel())
            return walletModel->getAddressTableModel()->labelForAddress(QString::fromStdString(rec->address));
        return QString();
    case AmountRole:
        return qint64(rec->credit + rec->debit);
    case TxIDRole:
        return QString::fromStdString(rec->getTxID());
    case ConfirmedRole:
        // A mined row must also be mature, the same condition under which formatAmount leaves out
        // the brackets.
        return rec->status.confirmed &&
               (rec->type != TransactionRecord::Mined || rec->status.maturity == TransactionRecord::Mature);
    case FormattedAmountRole:
        return formatAmount(rec, false);
    }
    return QVariant();
}

QVariant TransactionTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The bounds test protects both the titles and the alignment table, which have the same number
    // of entries. Rows get no header from here.
    if (orientation != Qt::Horizontal || section < 0 || section >= columns.size()) return QVariant();
    if (role == Qt::DisplayRole) return columns[section];
    if (role == Qt::TextAlignmentRole) return COLUMN_ALIGNMENTS[section];
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case Status:
            return tr("Transaction status. Hover over this field to show number of confirmations.");
        case Date:
            return tr("Date and time that the transaction was received.");
        case Type:
            return tr("Type of transaction.");
        case ToAddress:
            return tr("Destination address of transaction.");
        case Amount:
            return tr("Amount removed from or added to balance.");
        }
    }
    return QVariant();
}
