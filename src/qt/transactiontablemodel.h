#ifndef SOLVENAR_QT_TRANSACTIONTABLEMODEL_H
#define SOLVENAR_QT_TRANSACTIONTABLEMODEL_H

// The table of the wallet's transaction history. It keeps a cache of records sorted by
// transaction hash (so that a notification finds its rows by two binary searches), inserts and
// removes the rows of whole transactions as the wallet reports them, and refreshes a record's
// status lazily, when a view asks for the row after the best height has moved.
//
// GUI thread only. The wallet's notifications reach updateTransaction through the wallet model's
// queued call. The status refresh, the rebuild and the update take cs_main before cs_wallet,
// since the records read the block index and depths.

#include <QAbstractTableModel>
#include <QStringList>

#include <string>

class CWallet;
class TransactionRecord;
class TransactionTablePriv;
class WalletModel;
class QTimer;

class TransactionTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum ColumnIndex {
        Status = 0,
        Date = 1,
        Type = 2,
        ToAddress = 3,
        Amount = 4,
    };

    enum RoleIndex {
        TypeRole = Qt::UserRole,  // int: the record type
        DateRole,                 // local date-time of the record time
        LongDescriptionRole,      // HTML details page of the transaction
        AddressRole,              // the record address
        LabelRole,                // the address book label of the record address
        AmountRole,               // qint64: credit + debit
        TxIDRole,                 // the record identifier
        ConfirmedRole,            // bool: confirmed, and for a mined record also mature
        FormattedAmountRole,      // the amount in the display unit, without brackets
    };

    // Builds the whole cache from the wallet and starts the 500 ms confirmation poll.
    TransactionTableModel(CWallet* wallet, WalletModel* parent = nullptr);
    ~TransactionTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;

public slots:
    // A wallet notification: hash in hex, status a ChangeType.
    void updateTransaction(const QString& hash, int status);
    // The poll: when the best height moved, the status and address columns change.
    void updateConfirmations();
    // The display unit changed: the amount column changes.
    void updateDisplayUnit();

private:
    CWallet* wallet;
    WalletModel* walletModel;
    QStringList columns;
    TransactionTablePriv* priv;
    int cachedNumBlocks;
    QTimer* timer;

    // The presentation of one record (see data()).
    QString describeAddress(const std::string& address, bool tooltip) const;
    QVariant addressForeground(const TransactionRecord* rec) const;
    QString formatStatus(const TransactionRecord* rec) const;
    QString formatDate(const TransactionRecord* rec) const;
    QString formatType(const TransactionRecord* rec) const;
    QString formatAddress(const TransactionRecord* rec, bool tooltip) const;
    QString formatAmount(const TransactionRecord* rec, bool brackets) const;
    QString formatToolTip(const TransactionRecord* rec) const;
    QVariant statusDecoration(const TransactionRecord* rec) const;
    QVariant addressDecoration(const TransactionRecord* rec) const;

    friend class TransactionTablePriv;
};

#endif // SOLVENAR_QT_TRANSACTIONTABLEMODEL_H
