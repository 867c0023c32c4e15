// The options model's two operations on the node itself: moving the options of old wallet files
// into the settings store, and handing the stored proxy to the network layer.
#include "qt/optionsmodel.h"

#include "net/localaddress.h"
#include "net/netaddress.h"
#include "net/protocol.h"
#include "net/proxy.h"
#include "util/log.h"
#include "wallet/walletdb.h"

#include <QSettings>

#include <cstdint>
#include <string>
#include <utility>

namespace {

template <typename T> bool ReadSetting(CWalletDB& walletdb, const std::string& strName, T& value)
{
    return walletdb.Read(std::make_pair(std::string("setting"), strName), value);
}

} // namespace

bool OptionsModel::migrateWalletSettings()
{
    QSettings settings;
    if (settings.contains(QStringLiteral("bImportFinished"))) return false;

    // Recorded before the wallet file is touched: a migration that fails half-way is not repeated.
    settings.setValue(QStringLiteral("bImportFinished"), true);
    settings.sync();

    // Throws the database layer's error when the file cannot be opened.
    CWalletDB walletdb("wallet.dat", "r+");

    int32_t nDisplayUnitRecord = 0;
    if (ReadSetting(walletdb, "nDisplayUnit", nDisplayUnitRecord)) {
        settings.setValue(QStringLiteral("nDisplayUnit"), static_cast<int>(nDisplayUnitRecord));
        walletdb.EraseSettingRecord("nDisplayUnit");
    }

    // The fee was written as a 64-bit amount; files of other writers may hold 32 bits. Read the
    // full width when the record has it, so that a fee of 2^31 base units or more survives.
    int64_t nFeeRecord = 0;
    int32_t nFeeRecord32 = 0;
    if (ReadSetting(walletdb, "nTransactionFee", nFeeRecord)) {
        settings.setValue(QStringLiteral("nTransactionFee"), static_cast<qint64>(nFeeRecord));
        walletdb.EraseSettingRecord("nTransactionFee");
    } else if (ReadSetting(walletdb, "nTransactionFee", nFeeRecord32)) {
        settings.setValue(QStringLiteral("nTransactionFee"), static_cast<qint64>(nFeeRecord32));
        walletdb.EraseSettingRecord("nTransactionFee");
    }

    for (const char* pszName :
         {"bDisplayAddresses", "fMinimizeToTray", "fMinimizeOnClose", "fUseProxy", "fUseUPnP"}) {
        bool fValue = false;
        if (ReadSetting(walletdb, pszName, fValue)) {
            settings.setValue(QString::fromLatin1(pszName), fValue);
            walletdb.EraseSettingRecord(pszName);
        }
    }

    // The proxy was written as a peer address by some versions and as an address with port by
    // others.
    CPeerAddress addrPeer;
    CService addrService;
    bool fProxyRead = false;
    if (ReadSetting(walletdb, "addrProxy", addrPeer)) {
        addrService = addrPeer;
        fProxyRead = true;
    } else if (ReadSetting(walletdb, "addrProxy", addrService)) {
        fProxyRead = true;
    }
    if (fProxyRead) {
        const std::string strProxy = addrService.ToIPPortString();
        settings.setValue(QStringLiteral("addrProxy"), QString::fromStdString(strProxy));
        walletdb.EraseSettingRecord("addrProxy");
        WriteDebugLog("Moved the proxy setting %s (proxy use %s) from the wallet file to the settings\n",
                      strProxy.c_str(),
                      settings.value(QStringLiteral("fUseProxy"), false).toBool() ? "on" : "off");
    }
    settings.sync();

    const bool fProxyApplied = applyProxySettings();
    if (fProxyRead && fProxyApplied)
        WriteDebugLog("Applied the proxy setting moved from the wallet file: %s\n",
                      settings.value(QStringLiteral("addrProxy")).toString().toStdString().c_str());
    Init();
    walletdb.Release();
    return true;
}

bool OptionsModel::applyProxySettings()
{
    QSettings settings;
    // Numeric only; no port gives port 0, an unparsable text the all-zero address.
    const CService addrProxy(settings.value(QStringLiteral("addrProxy"), QStringLiteral("127.0.0.1:9050"))
                                 .toString()
                                 .toStdString(),
                             0, false);
    const int nSocksVersion = settings.value(QStringLiteral("nSocksVersion"), 5).toInt();

    // With proxy use off the network layer is left alone: a proxy in use stays until the next start.
    if (!settings.value(QStringLiteral("fUseProxy"), false).toBool()) return false;
    if (nSocksVersion && !addrProxy.IsValidAddress()) return false;

    if (!IsNetworkLimited(NET_IPV4)) SetNetworkProxy(NET_IPV4, addrProxy, nSocksVersion);
    // The host-name proxy takes SOCKS 5 only.
    if (nSocksVersion > 4) SetHostnameProxy(addrProxy, nSocksVersion);
    return true;
}
