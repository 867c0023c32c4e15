#ifndef SOLVENAR_QT_TRANSACTIONFILTERPROXY_H
#define SOLVENAR_QT_TRANSACTIONFILTERPROXY_H

// The sort and filter proxy over the transaction table: a set of record types, an inclusive date
// range, a text that the address or its label must contain (any case), a least absolute amount,
// and a cap on the rows it reports (applied after filtering and sorting).

#include <QDateTime>
#include <QSortFilterProxyModel>

class TransactionFilterProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit TransactionFilterProxy(QObject* parent = nullptr);

    static const QDateTime MIN_DATE; // 0 seconds since 1970
    static const QDateTime MAX_DATE; // 0xFFFFFFFF seconds since 1970
    static const quint32 ALL_TYPES = 0xFFFFFFFF;

    // The bit of a record type in the type mask.
    static quint32 TYPE(int type) { return 1u << type; }

    // The four filter setters re-run the filter over every row.
    void setDateRange(const QDateTime& from, const QDateTime& to);
    void setAddressPrefix(const QString& addrPrefix);
    void setTypeFilter(quint32 modes);
    void setMinAmount(qint64 minimum);
    // Only stores the cap (-1 for none); set it before attaching a view.
    void setLimit(int limit);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

private:
    QDateTime dateFrom;
    QDateTime dateTo;
    QString addressPrefix;
    quint32 typeFilter;
    qint64 minAmount;
    int limitRows;
};

#endif // SOLVENAR_QT_TRANSACTIONFILTERPROXY_H
