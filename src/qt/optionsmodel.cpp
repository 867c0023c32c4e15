/*
 * Ties each option row to up to three places: a key in QSettings, a cached value and the state of
 * the running node. Init fills the cached values and offers stored ones to the node as arguments;
 * data then reads a row from the place that holds it, and setData changes the row and tells
 * listeners. A proxy edit goes through the store: setData writes the new value there and
 * applyProxySettings reads it back for the network layer, so the write has to come first.
 */
#include "qt/optionsmodel.h"

#include "net/netstate.h"
#include "qt/startonlogin.h"
#include "wallet/walletsettings.h"

#include "db/dbenv.h"
#include "net/netaddress.h"
#include "net/portmapping.h"
#include "net/proxy.h"
#include "util/args.h"

#include <QSettings>

namespace {

// The IPv4 proxy the network layer uses now, else 127.0.0.1:9050.
CService CurrentIPv4ProxyOrDefault()
{
    CService addrProxy(CNetAddr("127.0.0.1"), 9050);
    CService addrInUse;
    if (GetNetworkProxy(NET_IPV4, addrInUse)) addrProxy = addrInUse;
    return addrProxy;
}

} // namespace

OptionsModel::OptionsModel(QObject* parent) : QAbstractListModel(parent)
{
    Init();
}

// Runs in the constructor and again after migrateWalletSettings has moved old options into the
// store, so it must stay repeatable: it assigns every cached member anew and offers the arguments
// once more.
void OptionsModel::Init()
{
    QSettings settings;

    nDisplayUnit = settings.value(QStringLiteral("nDisplayUnit"), 0).toInt();
    bDisplayAddresses = settings.value(QStringLiteral("bDisplayAddresses"), false).toBool();
    fMinimizeToTray = settings.value(QStringLiteral("fMinimizeToTray"), false).toBool();
    fMinimizeOnClose = settings.value(QStringLiteral("fMinimizeOnClose"), false).toBool();
    // Not a member of this class: the assignment changes a value that lives outside the object. A
    // missing key gives 0.
    nTransactionFee = settings.value(QStringLiteral("nTransactionFee")).toLongLong();
    language = settings.value(QStringLiteral("language"), QString()).toString();

    // Stored values are defaults of the node's options: the command line and the configuration
    // file, read before, win.
    if (settings.contains(QStringLiteral("fUseUPnP")))
        SetBoolArgIfUnset("-upnp", settings.value(QStringLiteral("fUseUPnP")).toBool());
    // A stored address or SOCKS version becomes an argument only while proxy use is on; with it
    // off, both stay in the store unused.
    const bool fUseProxy = settings.value(QStringLiteral("fUseProxy"), false).toBool();
    if (settings.contains(QStringLiteral("addrProxy")) && fUseProxy)
        SetArgIfUnset("-proxy", settings.value(QStringLiteral("addrProxy")).toString().toStdString());
    if (settings.contains(QStringLiteral("nSocksVersion")) && fUseProxy)
        SetArgIfUnset("-socks", settings.value(QStringLiteral("nSocksVersion")).toString().toStdString());
    if (settings.contains(QStringLiteral("detachDB")))
        SetBoolArgIfUnset("-detachdb", settings.value(QStringLiteral("detachDB")).toBool());
    if (!language.isEmpty()) SetArgIfUnset("-lang", language.toStdString());
}

int OptionsModel::rowCount(const QModelIndex& /*parent*/) const
{
    // The rows are the enum's values from 0 to 12, so the closing enumerator equals their number,
    // 13. A new option belongs before it and needs a case in both data and setData.
    return OptionIDRowCount;
}

QVariant OptionsModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::EditRole) return QVariant();
    QSettings settings;
    switch (index.row()) {
    case StartAtStartup:
        // This row has no settings key; the start-at-login entry itself is the record.
        return GUIUtil::getStartOnSystemStartup();
    case MinimizeToTray:
        return fMinimizeToTray;
    case MapPortUPnP:
        // The stored choice wins; without one the -upnp argument decides, and with neither the row
        // reads true.
        return settings.value(QStringLiteral("fUseUPnP"), GetArgBool("-upnp", true)).toBool();
    case MinimizeOnClose:
        return fMinimizeOnClose;
    case ProxyUse:
        return settings.value(QStringLiteral("fUseProxy"), false).toBool();
    case ProxyIP: {
        CService addrProxy;
        // Asked of the network layer, not the store, so the row shows the proxy in effect.
        if (GetNetworkProxy(NET_IPV4, addrProxy)) return QString::fromStdString(addrProxy.ToIPString());
        return QStringLiteral("127.0.0.1");
    }
    case ProxyPort: {
        CService addrProxy;
        if (GetNetworkProxy(NET_IPV4, addrProxy)) return static_cast<int>(addrProxy.GetPortNumber());
        return 9050;
    }
    case ProxySocksVersion:
        return settings.value(QStringLiteral("nSocksVersion"), 5).toInt();
    case Fee:
        return static_cast<qint64>(nTransactionFee);
    case DisplayUnit:
        return nDisplayUnit;
    case DisplayAddresses:
        return bDisplayAddresses;
    case DetachDatabases:
        return bitdb.fDetachDB;
    case Language:
        // Read from the store because setData does not touch the cached member: after an edit this
        // row gives the new choice, while getLanguage keeps the one loaded by Init.
        return settings.value(QStringLiteral("language"), QString()).toString();
    default:
        return QVariant();
    }
}

bool OptionsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    bool successful = true; // rows that cannot fail
    if (role == Qt::EditRole) {
        QSettings settings;
        switch (index.row()) {
        case StartAtStartup:
            successful = GUIUtil::setStartOnSystemStartup(value.toBool());
            break;
        case MinimizeToTray:
            fMinimizeToTray = value.toBool();
            settings.setValue(QStringLiteral("fMinimizeToTray"), fMinimizeToTray);
            break;
        case MapPortUPnP:
            // Switching off needs no call: the mapping thread sees the switch and ends.
            NetState().fPortMappingEnabled = value.toBool();
            settings.setValue(QStringLiteral("fUseUPnP"), value.toBool());
            StartPortMapping();
            break;
        case MinimizeOnClose:
            fMinimizeOnClose = value.toBool();
            settings.setValue(QStringLiteral("fMinimizeOnClose"), fMinimizeOnClose);
            break;
        case ProxyUse:
            settings.setValue(QStringLiteral("fUseProxy"), value.toBool());
            settings.sync();
            // The result is dropped: switching proxy use off makes the call return false although
            // the edit succeeded.
            applyProxySettings();
            break;
        case ProxyIP: {
            CService addrProxy = CurrentIPv4ProxyOrDefault();
            // Numeric addresses only; a text that does not parse gives the all-zero address.
            addrProxy.SetAddress(CNetAddr(value.toString().toStdString(), false));
            // Stored before the address is judged, and a false result does not undo it, so callers
            // must check the text first, as the options dialog does.
            settings.setValue(QStringLiteral("addrProxy"),
                              QString::fromStdString(addrProxy.ToIPPortString()));
            settings.sync();
            // Also false while proxy use is off, though the new address is in the store by then.
            successful = applyProxySettings();
            break;
        }
        case ProxyPort: {
            CService addrProxy = CurrentIPv4ProxyOrDefault();
            // The cast keeps the low 16 bits, so 70000 would become 4464; the caller has to keep
            // the value within 0 to 65535.
            addrProxy.SetPortNumber(static_cast<uint16_t>(value.toInt()));
            settings.setValue(QStringLiteral("addrProxy"),
                              QString::fromStdString(addrProxy.ToIPPortString()));
            settings.sync();
            successful = applyProxySettings();
            break;
        }
        case ProxySocksVersion:
            settings.setValue(QStringLiteral("nSocksVersion"), value.toInt());
            settings.sync();
            applyProxySettings();
            break;
        case Fee:
            nTransactionFee = value.toLongLong();
            settings.setValue(QStringLiteral("nTransactionFee"), static_cast<qint64>(nTransactionFee));
            break;
        case DisplayUnit:
            nDisplayUnit = value.toInt();
            settings.setValue(QStringLiteral("nDisplayUnit"), nDisplayUnit);
            // Sent after the member has changed, since listeners such as the overview page answer
            // by calling getDisplayUnit.
            emit displayUnitChanged(nDisplayUnit);
            break;
        case DisplayAddresses:
            bDisplayAddresses = value.toBool();
            settings.setValue(QStringLiteral("bDisplayAddresses"), bDisplayAddresses);
            break;
        case DetachDatabases:
            // Read at every flush of the environment: applies from the next one.
            bitdb.fDetachDB = value.toBool();
            settings.setValue(QStringLiteral("detachDB"), value.toBool());
            break;
        case Language:
            // Takes effect at the next start, through -lang.
            settings.setValue(QStringLiteral("language"), value);
            break;
        default:
            break;
        }
    }
    emit dataChanged(index, index);
    return successful;
}

qint64 OptionsModel::getTransactionFee() const
{
    return nTransactionFee;
}
