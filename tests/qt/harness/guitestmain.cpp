// Entry point of the GUI test program: the environment of guitestenv.h, one QApplication, then
// GoogleTest.
#include "guitestenv.h"
#include "modaldialogdriver.h"

#include "common/absentgateway.h"
#include "init/datadirlock.h"
#include "qt/savefiledialog.h"
#include "util/args.h"
#include "util/datadir.h"
#include "util/uisignals.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

QTemporaryDir* pProcessDirectory = nullptr;
QString strTestDirectory;
int nTestNumber = 0;

void SetEnv(const char* pszName, const QString& value)
{
    setenv(pszName, QFile::encodeName(value).constData(), 1);
}

// The locale the caller's environment names for the C library, as setlocale(LC_ALL, "") reads it.
std::string CallerLocale()
{
    for (const char* pszName : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* pszValue = getenv(pszName);
        if (pszValue && *pszValue) return pszValue;
    }
    return "C";
}

QString MakeFolder(const QString& path)
{
    QDir().mkpath(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Qt keeps each single-shot timer as a child object of the thread's event dispatcher until it has
// fired; deleting one cancels it.
std::vector<QObject*> SingleShotTimers()
{
    std::vector<QObject*> vTimers;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return vTimers;
    for (QObject* child : dispatcher->children()) {
        if (qstrcmp(child->metaObject()->className(), "QSingleShotTimer") == 0) vTimers.push_back(child);
    }
    return vTimers;
}

int IntervalOf(QObject* timer)
{
    const QList<QAbstractEventDispatcher::TimerInfo> timers =
        QAbstractEventDispatcher::instance()->registeredTimers(timer);
    return timers.isEmpty() ? -1 : timers.first().interval;
}

// A handler left connected to the core's signals would answer in every later test too.
template <typename Signal>
void CheckNotConnected(Signal& signal, const char* pszName)
{
    if (signal.empty()) return;
    ADD_FAILURE() << "the test left " << signal.num_slots() << " handler(s) connected to coreUISignals."
                  << pszName;
    signal.disconnect_all_slots();
}

void CheckNoCoreSignalIsConnected()
{
    CheckNotConnected(coreUISignals.ShowMessageBox, "ShowMessageBox");
    CheckNotConnected(coreUISignals.AskFeeApproval, "AskFeeApproval");
    CheckNotConnected(coreUISignals.HandlePaymentURI, "HandlePaymentURI");
    CheckNotConnected(coreUISignals.ShowInitMessage, "ShowInitMessage");
    CheckNotConnected(coreUISignals.RequestQuit, "RequestQuit");
    CheckNotConnected(coreUISignals.TranslateString, "TranslateString");
    CheckNotConnected(coreUISignals.NotifyBlocksUpdated, "NotifyBlocksUpdated");
    CheckNotConnected(coreUISignals.NotifyConnectionCountChanged, "NotifyConnectionCountChanged");
}

// Gives the test a fresh set of folders and points everything per-user into them.
class IsolationListener : public testing::EmptyTestEventListener
{
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        strTestDirectory =
            MakeFolder(pProcessDirectory->path() + QStringLiteral("/test-%1").arg(++nTestNumber));
        SetEnv("HOME", MakeFolder(strTestDirectory + QStringLiteral("/home")));
        SetEnv("XDG_CONFIG_HOME", MakeFolder(strTestDirectory + QStringLiteral("/config")));
        SetEnv("XDG_DATA_HOME", MakeFolder(strTestDirectory + QStringLiteral("/share")));
        SetEnv("XDG_CACHE_HOME", MakeFolder(strTestDirectory + QStringLiteral("/cache")));
        SetEnv("XDG_RUNTIME_DIR", MakeFolder(strTestDirectory + QStringLiteral("/runtime")));
        MakeFolder(GuiTestDataDirectory());
        QString strSettings = strTestDirectory + QStringLiteral("/config");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, strSettings);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, strSettings);
        mapArgValues.clear();
        mapArgMultiValues.clear();
        mapArgValues["-datadir"] = GuiTestDataDirectory().toStdString();
        // The data directory and its lock are the test's own, as in a process of its own.
        ForgetDataDirectory();
        UnlockDataDirectory();
        pGuard = std::make_unique<ModalDialogDriver>();
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        pGuard.reset();
        GUIUtil::setSaveFileChooser(nullptr);
        QApplication::closeAllWindows();
        QApplication::processEvents();
        for (QObject* timer : SingleShotTimers()) {
            ADD_FAILURE() << "a single-shot timer of " << IntervalOf(timer)
                          << " ms was left running by the test; it would fire in a later one";
            delete timer;
        }
        CheckNoCoreSignalIsConnected();
    }

private:
    std::unique_ptr<ModalDialogDriver> pGuard;
};

} // namespace

namespace guitest {
std::vector<int> PendingSingleShotTimers()
{
    std::vector<int> vIntervals;
    for (QObject* timer : SingleShotTimers())
        vIntervals.push_back(IntervalOf(timer));
    return vIntervals;
}
} // namespace guitest

QString GuiTestDirectory()
{
    return strTestDirectory;
}

QString GuiTestConfigDirectory()
{
    return strTestDirectory + QStringLiteral("/config");
}

QString GuiTestDataDirectory()
{
    return strTestDirectory + QStringLiteral("/data");
}

int main(int argc, char** argv)
{
    // A program that must draw on a real display (the screenshots) names its platform.
    const char* pszPlatform = getenv("SOLVENAR_GUITEST_PLATFORM");
    setenv("QT_QPA_PLATFORM", pszPlatform ? pszPlatform : "offscreen", 1);
    setenv("TZ", "UTC", 1);
    tzset();
    // Qt's locale is C, so the texts the tests compare are fixed; the C library's is the one the
    // caller names, as in the window (LANG=de_DE.UTF-8: a conversion that follows the C library's
    // locale reads "1.5" as 1 there).
    const std::string strCallerLocale = CallerLocale();
    setenv("LC_ALL", "C", 1);
    setenv("LANG", "C", 1);
    unsetenv("LANGUAGE");
    setlocale(LC_ALL, "C");
    // No test ever searches the LAN for a UPnP gateway.
    InstallAbsentUPnPGateway();

    testing::InitGoogleTest(&argc, argv);

    QTemporaryDir processDirectory(QDir::tempPath() + QStringLiteral("/solvenar-guitest-XXXXXX"));
    if (!processDirectory.isValid()) return 2;
    pProcessDirectory = &processDirectory;

    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Solvenar"));
    QApplication::setApplicationName(QStringLiteral("Solvenar-Qt"));
    QLocale::setDefault(QLocale::c());
    if (!setlocale(LC_ALL, strCallerLocale.c_str())) {
        fprintf(stderr, "the locale %s is not installed; the C library runs in the C locale\n",
                strCallerLocale.c_str());
        setlocale(LC_ALL, "C");
    }

    testing::UnitTest::GetInstance()->listeners().Append(new IsolationListener);
    int nResult = RUN_ALL_TESTS();
    pProcessDirectory = nullptr;
    return nResult;
}
