/*
 * Presents the wallet's address book to Qt views as a two-column table backed by a sorted cache.
 * The constructor fills the cache; after that, edits are written to the wallet, and updateEntry
 * brings each change back as a notification that inserts, updates or removes the cached row.
 * Adding and removing rows leave the cache alone, or the change would be applied twice. The reason
 * for a failure is left in editStatus, since the Qt calls can return only false or an empty
 * string. cs_wallet is taken around access to the wallet's book, not around the cache.
 */
#include "qt/addresstablemodel.h"

#include "qt/guiutil.h"
#include "qt/walletmodel.h"

#include "script/base58.h"
#include "script/standard.h"
#include "util/log.h"
#include "util/sync.h"
#include "wallet/changetype.h"
#include "wallet/wallet.h"

#include <QFont>
#include <QList>

#include <algorithm>

const QString AddressTableModel::Send = QStringLiteral("S");
const QString AddressTableModel::Receive = QStringLiteral("R");

struct AddressTableEntry
{
    enum Type {
        Sending = 0,
        Receiving = 1,
    };

    Type type = Sending;
    QString label;
    QString address;

    AddressTableEntry() = default;
    AddressTableEntry(Type typeIn, const QString& labelIn, const QString& addressIn)
        : type(typeIn), label(labelIn), address(addressIn)
    {
    }
};

// Orders entries by their address text, and compares an entry with a text either way round, so
// that the cache can be searched for a text.
struct AddressTableEntryLessThan
{
    bool operator()(const AddressTableEntry& a, const AddressTableEntry& b) const
    {
        return a.address < b.address;
    }
    bool operator()(const AddressTableEntry& a, const QString& b) const { return a.address < b; }
    bool operator()(const QString& a, const AddressTableEntry& b) const { return a < b.address; }
};

// The cached rows, always in ascending order of the address text.
class AddressTablePriv
{
public:
    CWallet* wallet;
    QList<AddressTableEntry> cachedAddressTable;
    AddressTableModel* parent;

    AddressTablePriv(CWallet* walletIn, AddressTableModel* parentIn) : wallet(walletIn), parent(parentIn) {}

    // Sends no model signals; the constructor calls it before a view can be attached. A later call
    // would need a model reset around it.
    void refreshAddressTable()
    {
        cachedAddressTable.clear();
        {
            LOCK(wallet->cs_wallet);
            for (const auto& item : wallet->mapAddressBook) {
                const CBase58Address address(item.first);
                bool fMine = IsMine(*wallet, item.first);
                cachedAddressTable.append(AddressTableEntry(
                    fMine ? AddressTableEntry::Receiving : AddressTableEntry::Sending,
                    QString::fromStdString(item.second), QString::fromStdString(address.ToString())));
            }
        }
        // The wallet's map need not run in the order of the address text, and the binary searches
        // in updateEntry need exactly that order under the same comparison.
        std::sort(cachedAddressTable.begin(), cachedAddressTable.end(), AddressTableEntryLessThan());
    }

    // Applies one wallet notification to the cache. lower and upper enclose the rows with this
    // address, so they are equal when it is absent, and lowerIndex is then where it belongs. With
    // "1A" and "1C" cached, "1B" gives 1 and 1 and goes in as row 1; "1C" gives 1 and 2, so a
    // deletion removes rows 1 to 1.
    void updateEntry(const QString& address, const QString& label, bool isMine, int status)
    {
        auto lower = std::lower_bound(cachedAddressTable.begin(), cachedAddressTable.end(), address,
                                      AddressTableEntryLessThan());
        auto upper = std::upper_bound(cachedAddressTable.begin(), cachedAddressTable.end(), address,
                                      AddressTableEntryLessThan());
        int lowerIndex = static_cast<int>(lower - cachedAddressTable.begin());
        int upperIndex = static_cast<int>(upper - cachedAddressTable.begin());
        bool inModel = (lower != upper);
        AddressTableEntry::Type newEntryType =
            isMine ? AddressTableEntry::Receiving : AddressTableEntry::Sending;

        switch (status) {
        case CT_NEW:
            if (inModel) {
                WriteDebugLog(
                    "Warning: AddressTablePriv::updateEntry: Got CT_NOW, but entry is already in model\n");
                break;
            }
            // The begin and end calls must enclose the change to the list, so that views and the
            // proxy can adjust their indexes.
            parent->beginInsertRows(QModelIndex(), lowerIndex, lowerIndex);
            cachedAddressTable.insert(lowerIndex, AddressTableEntry(newEntryType, label, address));
            parent->endInsertRows();
            break;
        case CT_UPDATED:
            if (!inModel) {
                WriteDebugLog(
                    "Warning: AddressTablePriv::updateEntry: Got CT_UPDATED, but entry is not in model\n");
                break;
            }
            // The row keeps its place because the sort key, the address, does not change.
            lower->type = newEntryType;
            lower->label = label;
            parent->emitDataChanged(lowerIndex);
            break;
        case CT_DELETED:
            if (!inModel) {
                WriteDebugLog(
                    "Warning: AddressTablePriv::updateEntry: Got CT_DELETED, but entry is not in model\n");
                break;
            }
            parent->beginRemoveRows(QModelIndex(), lowerIndex, upperIndex - 1);
            cachedAddressTable.erase(lower, upper);
            parent->endRemoveRows();
            break;
        default:
            break;
        }
    }

    int size() const { return static_cast<int>(cachedAddressTable.size()); }

    // The pointer leads into the cache and is stored in model indexes, so it must not be kept
    // across a change of the list.
    AddressTableEntry* index(int idx)
    {
        if (idx >= 0 && idx < cachedAddressTable.size()) return &cachedAddressTable[idx];
        return nullptr;
    }
};

AddressTableModel::AddressTableModel(CWallet* walletIn, WalletModel* parent)
    : QAbstractTableModel(parent), walletModel(parent), wallet(walletIn), priv(nullptr), editStatus(OK)
{
    // The order must agree with the column numbers Label and Address.
    columns << tr("Label") << tr("Address");
    priv = new AddressTablePriv(wallet, this);
    priv->refreshAddressTable();
}

AddressTableModel::~AddressTableModel()
{
    delete priv;
}

// A flat table: no row has children, which item views and the model checks rely on.
int AddressTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return priv->size();
}

int AddressTableModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return static_cast<int>(columns.size());
}

QVariant AddressTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return QVariant();
    const auto* rec = static_cast<const AddressTableEntry*>(index.internalPointer());

    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
        case Label:
            // Only the display gets the placeholder; an editor sees the label as it is, empty.
            if (rec->label.isEmpty() && role == Qt::DisplayRole) return tr("(no label)");
            return rec->label;
        case Address:
            return rec->address;
        default:
            return QVariant();
        }
    } else if (role == Qt::FontRole) {
        QFont font;
        if (index.column() == Address) font = GUIUtil::addressFont();
        return font;
    } else if (role == TypeRole) {
        // The column plays no part, so a filter can ask any cell for the type of its row.
        switch (rec->type) {
        case AddressTableEntry::Sending:
            return Send;
        case AddressTableEntry::Receiving:
            return Receive;
        }
    }
    return QVariant();
}

// A label is written to the wallet and the cache; a new address is written to the wallet alone,
// and the cache follows through updateEntry. An invalid address gives false with editStatus set. A
// valid address for a receiving row changes nothing, yet the result is true.
bool AddressTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole) return false;
    auto* rec = static_cast<AddressTableEntry*>(index.internalPointer());

    editStatus = OK;
    switch (index.column()) {
    case Label: {
        const CDestination dest = CBase58Address(rec->address.toStdString()).GetDestination();
        {
            LOCK(wallet->cs_wallet);
            wallet->SetAddressBookEntry(dest, value.toString().toStdString());
        }
        // The notification of the write arrives later; show the label now.
        rec->label = value.toString();
        break;
    }
    case Address: {
        const QString newAddress = value.toString();
        if (!walletModel->validateAddress(newAddress)) {
            editStatus = InvalidAddress;
            return false;
        }
        // A receiving address belongs to a key of the wallet: it is never changed.
        if (rec->type == AddressTableEntry::Sending) {
            LOCK(wallet->cs_wallet);
            // The address is the key of the book, so changing it means deleting the old entry and
            // storing its label under the new one, both under one lock.
            wallet->DeleteAddressBookEntry(CBase58Address(rec->address.toStdString()).GetDestination());
            wallet->SetAddressBookEntry(CBase58Address(newAddress.toStdString()).GetDestination(),
                                        rec->label.toStdString());
        }
        break;
    }
    default:
        break;
    }
    return true;
}

QVariant AddressTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns.size())
        return columns[section];
    return QVariant();
}

// Receiving rows offer only the label for editing, in step with setData, which leaves their
// address alone.
Qt::ItemFlags AddressTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    const auto* rec = static_cast<const AddressTableEntry*>(index.internalPointer());

    Qt::ItemFlags retval = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (rec->type == AddressTableEntry::Sending ||
        (rec->type == AddressTableEntry::Receiving && index.column() == Label))
        retval |= Qt::ItemIsEditable;
    return retval;
}

QModelIndex AddressTableModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || column < 0 || column >= columns.size()) return QModelIndex();
    AddressTableEntry* data = priv->index(row);
    if (!data) return QModelIndex();
    return createIndex(row, column, data);
}

void AddressTableModel::updateEntry(const QString& address, const QString& label, bool isMine, int status)
{
    priv->updateEntry(address, label, isMine, status);
}

// Returns the stored address, or an empty string on failure with the reason in editStatus; an
// unknown type also gives an empty string, but leaves editStatus at OK. For Receive the address
// argument is ignored and a key from the pool supplies it. The new row appears only when
// updateEntry is told of the write.
QString AddressTableModel::addRow(const QString& type, const QString& label, const QString& address)
{
    std::string strLabel = label.toStdString();
    std::string strAddress = address.toStdString();

    editStatus = OK;

    if (type == Send) {
        if (!walletModel->validateAddress(address)) {
            editStatus = InvalidAddress;
            return QString();
        }
        LOCK(wallet->cs_wallet);
        // SetAddressBookEntry also serves to relabel, so without this check adding a known address
        // would overwrite its label.
        if (wallet->mapAddressBook.count(CBase58Address(strAddress).GetDestination())) {
            editStatus = DuplicateAddress;
            return QString();
        }
    } else if (type == Receive) {
        // No lock is held while the user is asked to unlock.
        WalletModel::UnlockContext ctx(walletModel->requestUnlock());
        if (!ctx.isValid()) {
            editStatus = WalletUnlockFailure;
            return QString();
        }
        CPublicKey newKey;
        if (!wallet->TakeKeyFromPool(newKey, true)) {
            editStatus = KeyGenerationFailure;
            return QString();
        }
        strAddress = CBase58Address(GetKeyID(newKey)).ToString();
    } else {
        return QString();
    }

    {
        LOCK(wallet->cs_wallet);
        wallet->SetAddressBookEntry(CBase58Address(strAddress).GetDestination(), strLabel);
    }
    return QString::fromStdString(strAddress);
}

// Deletes from the wallet only; the row leaves the cache when updateEntry gets CT_DELETED, which
// is also where views are told. On return the row may still be in the table.
bool AddressTableModel::removeRows(int row, int count, const QModelIndex& /*parent*/)
{
    AddressTableEntry* rec = priv->index(row);
    if (count != 1 || !rec || rec->type == AddressTableEntry::Receiving) {
        // Only one row at a time, and a receiving address is never removed.
        return false;
    }
    {
        LOCK(wallet->cs_wallet);
        wallet->DeleteAddressBookEntry(CBase58Address(rec->address.toStdString()).GetDestination());
    }
    return true;
}

int AddressTableModel::lookupAddress(const QString& address) const
{
    // The search starts at row 0 and stops at the first hit, which is enough as the cache holds an
    // address once. The result is a row of this model, not of a proxy, and -1 when nothing
    // matches.
    QModelIndexList lst = match(index(0, Address, QModelIndex()), Qt::EditRole, address, 1, Qt::MatchExactly);
    if (lst.isEmpty()) return -1;
    return lst.at(0).row();
}

QString AddressTableModel::labelForAddress(const QString& address) const
{
    // Asks the wallet, not the cache, so a label whose notification is still pending is already
    // seen. An unknown address and an empty label both give an empty string.
    LOCK(wallet->cs_wallet);
    const CBase58Address addressParsed(address.toStdString());
    return QString::fromStdString(wallet->FindAddressLabel(addressParsed.GetDestination()).value_or(std::string()));
}

void AddressTableModel::emitDataChanged(int idx)
{
    // Covers both columns, because an update can change the type, which each cell reports through
    // TypeRole.
    emit dataChanged(index(idx, 0, QModelIndex()),
                     index(idx, static_cast<int>(columns.size()) - 1, QModelIndex()));
}
