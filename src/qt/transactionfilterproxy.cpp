/*
 * Narrows the transaction table with tests on type, date, text and size, read from the source
 * model's roles; a row must pass all of them. Four setters store a criterion and make Qt filter
 * again. The row cap works apart from this, in rowCount, so it keeps the first rows of the current
 * order.
 */
#include "qt/transactionfilterproxy.h"

#include "qt/transactiontablemodel.h"

#include <algorithm>

const QDateTime TransactionFilterProxy::MIN_DATE = QDateTime::fromSecsSinceEpoch(0);
const QDateTime TransactionFilterProxy::MAX_DATE = QDateTime::fromSecsSinceEpoch(0xFFFFFFFFLL);

TransactionFilterProxy::TransactionFilterProxy(QObject* parent)
    : QSortFilterProxyModel(parent), dateFrom(MIN_DATE), dateTo(MAX_DATE), addressPrefix(), typeFilter(ALL_TYPES),
      minAmount(0), limitRows(-1)
{
}

bool TransactionFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const int type = index.data(TransactionTableModel::TypeRole).toInt();
    const QDateTime datetime = index.data(TransactionTableModel::DateRole).toDateTime();
    const QString address = index.data(TransactionTableModel::AddressRole).toString();
    const QString label = index.data(TransactionTableModel::LabelRole).toString();
    // Dropping the sign lets a minimum of 500 keep a payment of -700 as well as a receipt of 700.
    const qint64 amount = std::llabs(index.data(TransactionTableModel::AmountRole).toLongLong());

    // The range is checked first because shifting a 32-bit value by 32 or more is undefined. A
    // mask of 6 passes types 1 and 2.
    if (type < 0 || type >= 32 || !(TYPE(type) & typeFilter)) return false;
    if (datetime < dateFrom || datetime > dateTo) return false;
    // An empty text is contained in any string, so it passes rows without an address or label.
    if (!address.contains(addressPrefix, Qt::CaseInsensitive) && !label.contains(addressPrefix, Qt::CaseInsensitive))
        return false;
    if (amount < minAmount) return false;
    return true;
}

void TransactionFilterProxy::setDateRange(const QDateTime& from, const QDateTime& to)
{
    dateFrom = from;
    dateTo = to;
    invalidateFilter();
}

void TransactionFilterProxy::setAddressPrefix(const QString& addrPrefix)
{
    addressPrefix = addrPrefix;
    invalidateFilter();
}

void TransactionFilterProxy::setTypeFilter(quint32 modes)
{
    typeFilter = modes;
    invalidateFilter();
}

void TransactionFilterProxy::setMinAmount(qint64 minimum)
{
    minAmount = minimum;
    invalidateFilter();
}

void TransactionFilterProxy::setLimit(int limit)
{
    limitRows = limit;
}

int TransactionFilterProxy::rowCount(const QModelIndex& parent) const
{
    if (limitRows != -1) return std::min(QSortFilterProxyModel::rowCount(parent), limitRows);
    return QSortFilterProxyModel::rowCount(parent);
}
