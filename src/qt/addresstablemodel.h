#ifndef SOLVENAR_QT_ADDRESSTABLEMODEL_H
#define SOLVENAR_QT_ADDRESSTABLEMODEL_H

// The table over the wallet's address book: one row per entry, with its label and address text,
// a receiving row when the wallet holds the destination's key or script, else a sending row. The
// rows are cached in ascending order of the address text, filled once from the wallet and then
// kept current by the wallet's address-book notifications (queued to the GUI thread through the
// wallet model), applied by bisection without a reset. The model changes the wallet only through
// its address-book operations, under cs_wallet; the cache follows from the notifications.

#include <QAbstractTableModel>
#include <QStringList>

class AddressTablePriv;
class CWallet;
class WalletModel;

class AddressTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit AddressTableModel(CWallet* wallet, WalletModel* parent = nullptr);
    ~AddressTableModel() override;

    enum ColumnIndex {
        Label = 0,
        Address = 1,
    };

    enum RoleIndex {
        // "S" for a sending row, "R" for a receiving row.
        TypeRole = Qt::UserRole,
    };

    // Outcome of the last addRow or setData.
    enum EditStatus {
        OK = 0,
        InvalidAddress = 1,
        DuplicateAddress = 2,
        WalletUnlockFailure = 3,
        KeyGenerationFailure = 4,
    };

    static const QString Send;    // "S"
    static const QString Receive; // "R"

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Edit role only. A label is written to the wallet and cached at once; a sending row's new
    // address replaces the old entry in the wallet, and the rows follow its notifications.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // One sending row at a time; the row leaves when the wallet's deletion notification arrives.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Adds an entry: a sending address as given, or for "R" a fresh key from the pool (the address
    // argument is then ignored). The address added, or empty with the reason in getEditStatus.
    QString addRow(const QString& type, const QString& label, const QString& address);
    // Row of the address text, or -1.
    int lookupAddress(const QString& address) const;
    // The label in the wallet's address book; empty when the text is not an entry.
    QString labelForAddress(const QString& address) const;
    EditStatus getEditStatus() const { return editStatus; }

    void emitDataChanged(int row);

public slots:
    // A queued address-book notification: status is a ChangeType.
    void updateEntry(const QString& address, const QString& label, bool isMine, int status);

private:
    friend class AddressTablePriv;

    WalletModel* walletModel;
    CWallet* wallet;
    AddressTablePriv* priv;
    QStringList columns;
    EditStatus editStatus;
};

#endif // SOLVENAR_QT_ADDRESSTABLEMODEL_H
