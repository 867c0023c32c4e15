// The options model over the test's own settings store: defaults, the soft-set node options, the
// rows' edits and what they apply, the one-time migration of a real wallet file's "setting"
// records, and the proxy handed to the network layer.
#include "common/dbtestenv.h"

#include "net/netstate.h"
#include "qt/optionsmodel.h"
#include "wallet/walletsettings.h"

#include "db/dbenv.h"
#include "net/localaddress.h"
#include "net/netaddress.h"
#include "net/portmapping.h"
#include "net/runningthreads.h"
#include "net/protocol.h"
#include "net/proxy.h"
#include "util/args.h"
#include "wallet/walletdb.h"

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <string>
#include <utility>

namespace {

// Settings live in three places here: the QSettings store, the node's arguments in mapArgValues,
// and globals such as the fee and the proxy in use. A model carries values from the first to the
// other two, so the tests fill the store, build or edit a model and then look at each place by
// itself.
class OptionsModelTest : public dbtest::DbEnvTest
{
protected:
    void SetUp() override
    {
        DbEnvTest::SetUp();
        // A soft-set leaves an argument that is already there alone, so one left by an earlier
        // model would beat the values this test stores.
        for (const char* psz : {"-upnp", "-proxy", "-socks", "-detachdb", "-lang"})
            mapArgValues.erase(psz);
        SetNetworkProxy(NET_IPV4, CService(), 0);
        SetHostnameProxy(CService(), 0);
    }

    void TearDown() override
    {
        // The fee, the proxies and the network limit are globals that outlive the model and would
        // leak into the next test.
        nTransactionFee = 0;
        SetNetworkProxy(NET_IPV4, CService(), 0);
        SetHostnameProxy(CService(), 0);
        SetNetworkLimited(NET_IPV4, false);
        DbEnvTest::TearDown();
    }

    static QVariant Row(const OptionsModel& model, int row, int role = Qt::EditRole)
    {
        return model.data(model.index(row), role);
    }

    // QSettings objects of one process share their data, so a model sees the value at once,
    // without a sync.
    static void Store(const QString& key, const QVariant& value)
    {
        QSettings settings;
        settings.setValue(key, value);
    }

    static QVariant Stored(const QString& key)
    {
        QSettings settings;
        return settings.value(key);
    }

    // A wallet file whose "setting" records are written by the function.
    template <typename F> static void WriteWalletFile(F write)
    {
        // The mode creates the file if there is none. The handle closes when this function
        // returns, before the tests reset the environment.
        CWalletDB walletdb("wallet.dat", "cr+");
        ASSERT_NE(walletdb.pDbHandle, nullptr);
        write(walletdb);
    }

    static bool HasSettingRecord(const std::string& strName)
    {
        CWalletDB walletdb("wallet.dat", "r");
        return walletdb.Exists(std::make_pair(std::string("setting"), strName));
    }
};

TEST_F(OptionsModelTest, AnEmptyStoreGivesTheDefaults)
{
    OptionsModel model;
    EXPECT_EQ(model.rowCount(), 13);
    // The parent is ignored: even a row given as parent reports the same 13 rows.
    EXPECT_EQ(model.rowCount(model.index(3)), 13);
    EXPECT_EQ(model.getDisplayUnit(), 0);
    EXPECT_FALSE(model.getDisplayAddresses());
    EXPECT_FALSE(model.getMinimizeToTray());
    EXPECT_FALSE(model.getMinimizeOnClose());
    EXPECT_EQ(nTransactionFee, 0);
    // With nothing stored the model sets no arguments, so the node keeps its own defaults.
    EXPECT_EQ(mapArgValues.count("-lang"), 0u);
    EXPECT_EQ(mapArgValues.count("-upnp"), 0u);
    EXPECT_EQ(mapArgValues.count("-proxy"), 0u);

    EXPECT_EQ(Row(model, OptionsModel::MapPortUPnP).toBool(), true);
    EXPECT_EQ(Row(model, OptionsModel::ProxyUse).toBool(), false);
    EXPECT_EQ(Row(model, OptionsModel::ProxyIP).toString(), "127.0.0.1");
    EXPECT_EQ(Row(model, OptionsModel::ProxyPort).toInt(), 9050);
    EXPECT_EQ(Row(model, OptionsModel::ProxySocksVersion).toInt(), 5);
    EXPECT_EQ(Row(model, OptionsModel::Fee).toLongLong(), 0);
    EXPECT_EQ(Row(model, OptionsModel::DisplayUnit).toInt(), 0);
    EXPECT_EQ(Row(model, OptionsModel::Language).toString(), "");
    // This row reads the running database environment's flag and not the store, so it follows the
    // flag with no edit made.
    bitdb.fDetachDB = true;
    EXPECT_EQ(Row(model, OptionsModel::DetachDatabases).toBool(), true);
    bitdb.fDetachDB = false;
    EXPECT_EQ(Row(model, OptionsModel::DetachDatabases).toBool(), false);

    // Only the edit role is answered, and only for the thirteen rows.
    EXPECT_FALSE(Row(model, OptionsModel::DisplayUnit, Qt::DisplayRole).isValid());
    // Rows run from 0 to 12, so 13 is the first one past the end.
    EXPECT_FALSE(Row(model, 13).isValid());

    // -upnp given: the row follows it while nothing is stored.
    mapArgValues["-upnp"] = "0";
    EXPECT_EQ(Row(model, OptionsModel::MapPortUPnP).toBool(), false);
}

TEST_F(OptionsModelTest, StoredValuesAreDefaultsTheCommandLineBeats)
{
    Store("fUseUPnP", false);
    Store("detachDB", true);
    Store("language", "pt_BR");
    Store("nDisplayUnit", 2);
    // More than 32 bits can hold (4294967295 at most), so a narrowed fee would show.
    Store("nTransactionFee", qint64(5000000000LL));
    mapArgValues["-upnp"] = "1";

    OptionsModel model;
    // The fallback is false, so true can only come from the command line's 1, although the store
    // says false.
    EXPECT_TRUE(GetArgBool("-upnp", false));
    // The row shows what is stored, not what runs.
    EXPECT_FALSE(Row(model, OptionsModel::MapPortUPnP).toBool());
    EXPECT_EQ(GetArgString("-detachdb", ""), "1");
    EXPECT_EQ(GetArgString("-lang", ""), "pt_BR");
    EXPECT_EQ(model.getDisplayUnit(), 2);
    EXPECT_EQ(nTransactionFee, 5000000000LL);

    // Without the command line, the stored value is taken.
    mapArgValues.erase("-upnp");
    // A second model is needed because arguments are soft-set during construction. The stored
    // false arrives as the text 0.
    OptionsModel again;
    EXPECT_EQ(GetArgString("-upnp", ""), "0");
}

TEST_F(OptionsModelTest, TheProxyIsSoftSetOnlyWhileItsUseIsOn)
{
    // An empty expected text means that the argument is absent, since that is the fallback passed
    // to GetArgString.
    struct Case
    {
        bool fUseProxy;
        const char* pszProxy;
        const char* pszSocks;
    } cases[] = {{false, "", ""}, {true, "10.0.0.1:9150", "4"}};
    for (const Case& c : cases) {
        // Erased each round, or a value set by an earlier model would hide what this one does.
        mapArgValues.erase("-proxy");
        mapArgValues.erase("-socks");
        Store("fUseProxy", c.fUseProxy);
        // Address and version are stored in both rounds, so the switch alone makes the difference.
        Store("addrProxy", "10.0.0.1:9150");
        Store("nSocksVersion", 4);
        OptionsModel model;
        EXPECT_EQ(GetArgString("-proxy", ""), c.pszProxy);
        EXPECT_EQ(GetArgString("-socks", ""), c.pszSocks);
    }
}

TEST_F(OptionsModelTest, EditsAreStoredAndApplied)
{
    OptionsModel model;
    QSignalSpy unitSpy(&model, &OptionsModel::displayUnitChanged);
    QSignalSpy changedSpy(&model, &QAbstractItemModel::dataChanged);

    // The same unit twice: stored and announced each time.
    EXPECT_TRUE(model.setData(model.index(OptionsModel::DisplayUnit), 1));
    EXPECT_TRUE(model.setData(model.index(OptionsModel::DisplayUnit), 1));
    EXPECT_EQ(unitSpy.count(), 2);
    EXPECT_EQ(Stored("nDisplayUnit").toInt(), 1);
    EXPECT_EQ(model.getDisplayUnit(), 1);

    EXPECT_TRUE(model.setData(model.index(OptionsModel::Fee), qint64(3000000000LL)));
    EXPECT_EQ(nTransactionFee, 3000000000LL);
    EXPECT_EQ(Stored("nTransactionFee").toLongLong(), 3000000000LL);

    EXPECT_TRUE(model.setData(model.index(OptionsModel::MinimizeToTray), true));
    EXPECT_TRUE(model.getMinimizeToTray());
    EXPECT_TRUE(model.setData(model.index(OptionsModel::DetachDatabases), true));
    EXPECT_TRUE(bitdb.fDetachDB);
    EXPECT_TRUE(Stored("detachDB").toBool());
    // The flag belongs to the global environment, so it is put back for the tests that follow.
    bitdb.fDetachDB = false;
    EXPECT_TRUE(model.setData(model.index(OptionsModel::Language), "de"));
    EXPECT_EQ(Stored("language").toString(), "de");
    // Switching UPnP off stores it; no mapping thread is started.
    EXPECT_TRUE(model.setData(model.index(OptionsModel::MapPortUPnP), false));
    EXPECT_FALSE(Stored("fUseUPnP").toBool());

    // Any other role: nothing stored, true, and dataChanged all the same.
    const int nChanged = changedSpy.count();
    // The value 2 differs from the current unit 1, so a write under the wrong role would be
    // noticed.
    EXPECT_TRUE(model.setData(model.index(OptionsModel::DisplayUnit), 2, Qt::DisplayRole));
    EXPECT_EQ(model.getDisplayUnit(), 1);
    EXPECT_EQ(changedSpy.count(), nChanged + 1);
    EXPECT_EQ(unitSpy.count(), 2);
}

TEST_F(OptionsModelTest, TheUPnPRowSwitchesTheRunningPortMapping)
{
    // The program's main installed the absent gateway: the mapping thread idles until switched off.
    OptionsModel model;
    EXPECT_TRUE(model.setData(model.index(OptionsModel::MapPortUPnP), true));
    EXPECT_TRUE(NetState().fPortMappingEnabled);
    EXPECT_TRUE(Stored("fUseUPnP").toBool());
    // Checked without waiting: the thread is already counted when setData returns.
    EXPECT_EQ(vnRunningThreads[THREAD_UPNP], 1);

    // Off: the thread sees the switch and ends by itself.
    EXPECT_TRUE(model.setData(model.index(OptionsModel::MapPortUPnP), false));
    EXPECT_FALSE(NetState().fPortMappingEnabled);
    // Waits at most 100 times 50 ms, or 5 seconds, and stops as soon as the thread has left; the
    // check after the loop catches a timeout.
    for (int i = 0; i < 100 && vnRunningThreads[THREAD_UPNP] != 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(vnRunningThreads[THREAD_UPNP], 0);
}

TEST_F(OptionsModelTest, ProxyRowsStoreTheirTextAndReportTheApplication)
{
    OptionsModel model;
    // Proxy use off: the address is stored, the application refuses.
    EXPECT_FALSE(model.setData(model.index(OptionsModel::ProxyIP), "10.1.1.1"));
    // Address and port share one stored text. Editing the address keeps the port, here the default
    // 9050, and editing the port keeps the address.
    EXPECT_EQ(Stored("addrProxy").toString(), "10.1.1.1:9050");

    EXPECT_TRUE(model.setData(model.index(OptionsModel::ProxyUse), true));
    EXPECT_TRUE(Stored("fUseProxy").toBool());
    // With use on, ProxyUse applied the stored 10.1.1.1:9050 with SOCKS 5.
    EXPECT_EQ(Row(model, OptionsModel::ProxyIP).toString(), "10.1.1.1");
    EXPECT_TRUE(model.setData(model.index(OptionsModel::ProxyPort), 9150));
    EXPECT_EQ(Stored("addrProxy").toString(), "10.1.1.1:9150");
    EXPECT_EQ(Row(model, OptionsModel::ProxyPort).toInt(), 9150);

    // A text that is no numeric address: the all-zero address with the kept port, refused.
    EXPECT_FALSE(model.setData(model.index(OptionsModel::ProxyIP), "proxy.example"));
    // Store and network layer now differ: the refused address is in the store, while the address
    // row still reads the proxy in use.
    const QString stored = Stored("addrProxy").toString();
    EXPECT_TRUE(stored.endsWith(":9150")) << stored.toStdString();
    EXPECT_FALSE(CService(stored.toStdString(), 0, false).IsValidAddress());
    // The proxy in use stays.
    EXPECT_EQ(Row(model, OptionsModel::ProxyIP).toString(), "10.1.1.1");
    // A port that is no number is port 0.
    EXPECT_TRUE(model.setData(model.index(OptionsModel::ProxyIP), "10.2.2.2"));
    // Only the stored text matters here, so the result is not checked.
    model.setData(model.index(OptionsModel::ProxyPort), "many");
    EXPECT_EQ(Stored("addrProxy").toString(), "10.2.2.2:0");

    // Use switched off: stored, the proxy in use untouched until the next start.
    EXPECT_TRUE(model.setData(model.index(OptionsModel::ProxyUse), false));
    EXPECT_FALSE(Stored("fUseProxy").toBool());
    EXPECT_EQ(Row(model, OptionsModel::ProxyIP).toString(), "10.2.2.2");
}

TEST_F(OptionsModelTest, ApplyingTheProxyFollowsTheVersionAndTheLimitedNetworks)
{
    OptionsModel model;
    // The result tells whether the settings could be applied, not whether IPv4 got a proxy. With
    // IPv4 limited, its entry stays at version 0, yet the result is true and host names get the
    // proxy. Version 0 succeeds even with garbage as the address, while the same kind of text with
    // version 5 fails and sets nothing.
    struct Case
    {
        const char* pszName;
        const char* pszAddress;
        int nSocks;
        bool fIPv4Limited;
        bool fResult;
        int nIPv4Version;    // of the IPv4 entry afterwards
        bool fHostnameProxy; // set afterwards
    } cases[] = {
        {"SOCKS 5", "10.0.0.5:1080", 5, false, true, 5, true},
        {"SOCKS 4 leaves host names alone", "10.0.0.4:1080", 4, false, true, 4, false},
        {"version 0 checks no address", "garbage", 0, false, true, 0, false},
        {"IPv4 limited", "10.0.0.6:1080", 5, true, true, 0, true},
        {"unparsable address", "not an address", 5, false, false, 0, false},
    };
    for (const Case& c : cases) {
        // Clears what the case before has set. Otherwise the host name proxy of the SOCKS 5 case
        // would still be there in the SOCKS 4 case, which expects none.
        SetNetworkProxy(NET_IPV4, CService(), 0);
        SetHostnameProxy(CService(), 0);
        SetNetworkLimited(NET_IPV4, c.fIPv4Limited);
        Store("fUseProxy", true);
        Store("addrProxy", c.pszAddress);
        Store("nSocksVersion", c.nSocks);
        // The settings are read from the store at each call, so one model serves all the cases.
        EXPECT_EQ(model.applyProxySettings(), c.fResult) << c.pszName;
        EXPECT_EQ(GetNetworkProxyEntry(NET_IPV4).nSocksVersion, c.nIPv4Version) << c.pszName;
        EXPECT_EQ(HaveHostnameProxy(), c.fHostnameProxy) << c.pszName;
    }
    SetNetworkLimited(NET_IPV4, false);
    // Use off: false, and the proxy in use stays.
    SetNetworkProxy(NET_IPV4, CService("10.0.0.9:1080", 0, false), 5);
    Store("fUseProxy", false);
    EXPECT_FALSE(model.applyProxySettings());
    EXPECT_EQ(GetNetworkProxyEntry(NET_IPV4).nSocksVersion, 5);
}

TEST_F(OptionsModelTest, MigrationMovesEitherProxyFormAndErasesItOnce)
{
    const CService addrProxy("10.3.3.3:9150", 0, false);
    for (bool fPeerForm : {true, false}) {
        SCOPED_TRACE(fPeerForm ? "peer address form" : "address with port form");
        {
            QSettings settings;
            // This also removes bImportFinished, which the first round leaves behind and which
            // would stop the second round's migration.
            settings.clear();
        }
        WriteWalletFile([&](CWalletDB& walletdb) {
            // The two types are written as different records under the same name, and both must
            // end as the same address and port text.
            if (fPeerForm)
                walletdb.WriteSettingRecord("addrProxy", CPeerAddress(addrProxy, 1));
            else
                walletdb.WriteSettingRecord("addrProxy", addrProxy);
            walletdb.WriteSettingRecord("fUseProxy", true);
            // The cast fixes the width of the record, since the type of the argument decides what
            // is written.
            walletdb.WriteSettingRecord("nDisplayUnit", int32_t(2));
            walletdb.WriteSettingRecord("bDisplayAddresses", true);
        });
        ResetEnvironment();

        OptionsModel model;
        // Cleared after the model is built and before the migration, so the proxy found below can
        // come neither from the constructor nor from the round before.
        SetNetworkProxy(NET_IPV4, CService(), 0);
        EXPECT_TRUE(model.migrateWalletSettings());
        EXPECT_EQ(Stored("addrProxy").toString(), "10.3.3.3:9150");
        EXPECT_TRUE(Stored("fUseProxy").toBool());
        EXPECT_TRUE(Stored("bImportFinished").toBool());
        // Moved values take effect at once: the proxy is applied and the caches reloaded.
        EXPECT_EQ(GetNetworkProxyEntry(NET_IPV4).addrProxy.ToIPPortString(), "10.3.3.3:9150");
        // The model was built over an empty store and cached unit 0, so 2 shows that the cache was
        // read again.
        EXPECT_EQ(model.getDisplayUnit(), 2);
        EXPECT_TRUE(model.getDisplayAddresses());
        for (const char* psz : {"addrProxy", "fUseProxy", "nDisplayUnit", "bDisplayAddresses"})
            EXPECT_FALSE(HasSettingRecord(psz)) << psz;
        EXPECT_NE(LogSinceStart().find("Applied the proxy setting moved from the wallet file: 10.3.3.3:9150"),
                  std::string::npos);

        // Once per store: a second run reads nothing, even from a file that has records again.
        WriteWalletFile(
            [&](CWalletDB& walletdb) { walletdb.WriteSettingRecord("nDisplayUnit", int32_t(1)); });
        // Had the new record been read, the stored unit would have become 1 and the record would
        // be gone.
        EXPECT_FALSE(model.migrateWalletSettings());
        EXPECT_TRUE(HasSettingRecord("nDisplayUnit"));
        EXPECT_EQ(Stored("nDisplayUnit").toInt(), 2);
        // The environment is reset before the file is deleted, and the next round writes a new
        // file with only its own records.
        ResetEnvironment();
        boost::filesystem::remove(pathData / "wallet.dat");
    }
}

TEST_F(OptionsModelTest, MigrationReadsTheFeeInTheWidthItWasStoredIn)
{
    // The width has to come from the record's size, as a small value looks valid either way. Read
    // as 32 bits, 3000000000 would turn into 3000000000 - 4294967296 = -1294967296, while reading
    // 64 bits from the 32-bit record would need four bytes that it does not have.
    struct Case
    {
        const char* pszName;
        bool fWide;
        int64_t nStored;
        qint64 nMoved;
    } cases[] = {
        {"64-bit below 2^31", true, 100000, 100000},
        {"64-bit of 2^31 or more", true, 3000000000LL, 3000000000LL},
        {"32-bit", false, 250000, 250000},
    };
    for (const Case& c : cases) {
        {
            QSettings settings;
            settings.clear();
        }
        WriteWalletFile([&](CWalletDB& walletdb) {
            // The two branches differ only in the type passed, which makes the record eight or
            // four bytes long.
            if (c.fWide)
                walletdb.WriteSettingRecord("nTransactionFee", c.nStored);
            else
                walletdb.WriteSettingRecord("nTransactionFee", static_cast<int32_t>(c.nStored));
        });
        ResetEnvironment();
        OptionsModel model;
        EXPECT_TRUE(model.migrateWalletSettings()) << c.pszName;
        EXPECT_EQ(Stored("nTransactionFee").toLongLong(), c.nMoved) << c.pszName;
        // The running fee changes too, not just the store, so the new value counts without a
        // restart.
        EXPECT_EQ(nTransactionFee, c.nMoved) << c.pszName;
        EXPECT_FALSE(HasSettingRecord("nTransactionFee")) << c.pszName;
        ResetEnvironment();
        boost::filesystem::remove(pathData / "wallet.dat");
    }
}

TEST_F(OptionsModelTest, AStoreThatSaysItHasMigratedReadsNothing)
{
    // The stored value is false on purpose: the presence of the key stops the migration, whatever
    // it holds.
    Store("bImportFinished", false);
    WriteWalletFile([](CWalletDB& walletdb) { walletdb.WriteSettingRecord("fMinimizeToTray", true); });
    OptionsModel model;
    EXPECT_FALSE(model.migrateWalletSettings());
    EXPECT_TRUE(HasSettingRecord("fMinimizeToTray"));
    EXPECT_FALSE(model.getMinimizeToTray());
}

TEST_F(OptionsModelTest, AFileWithoutSettingsStillCompletesTheMigration)
{
    // The function writes nothing, so the file exists but has no setting records.
    WriteWalletFile([](CWalletDB&) {});
    Store("fUseProxy", true);
    Store("addrProxy", "10.4.4.4:1080");
    Store("nDisplayUnit", 1);
    OptionsModel model;
    // Changed behind the model's back: it cached 1 when it was built, so it can report 2 only
    // after a reload.
    Store("nDisplayUnit", 2);
    // True means that the migration ran to its end, not that a record was moved.
    EXPECT_TRUE(model.migrateWalletSettings());
    EXPECT_TRUE(Stored("bImportFinished").toBool());
    // The proxy application and the reload ran all the same.
    EXPECT_EQ(GetNetworkProxyEntry(NET_IPV4).addrProxy.ToIPPortString(), "10.4.4.4:1080");
    EXPECT_EQ(model.getDisplayUnit(), 2);
}

} // namespace
