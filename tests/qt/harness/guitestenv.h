// What every GUI test runs in. The test program's main (guitestmain.cpp) sets it up before the
// application object exists:
//   - the offscreen platform (no display needed; SOLVENAR_GUITEST_PLATFORM names another), UTC as
//     the time zone, the C locale for Qt, and for the C library the locale the caller's environment
//     names (LC_ALL, LC_NUMERIC, LANG), as in the window;
//   - the absent UPnP gateway (no test searches the LAN for one);
//   - QStandardPaths' test mode;
//   - for each test, a fresh folder with its own HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
//     XDG_CACHE_HOME and XDG_RUNTIME_DIR, the settings store (QSettings, user scope) pointed into
//     it, and -datadir set to a data folder inside it;
//   - a guard that fails the test and closes any modal dialog no ModalDialogDriver answers, so a
//     headless run never hangs on one.
//   - at each test's end, a check that no single-shot timer (QTimer::singleShot) is still running:
//     one would fire in a later test (a fallback QCoreApplication::exit would end that test's
//     dialogs at once); each left is cancelled and fails the test that left it. So does a handler
//     left connected to one of coreUISignals' signals (it is disconnected);
// Each test starts without a cached data directory and without the data-directory lock, so the
// program passes run whole as it does one test a process.
#ifndef SOLVENAR_TESTS_QT_HARNESS_GUITESTENV_H
#define SOLVENAR_TESTS_QT_HARNESS_GUITESTENV_H

#include <QString>

#include <vector>

// The current test's own folder, and the folders inside it that the environment names.
QString GuiTestDirectory();
QString GuiTestConfigDirectory(); // XDG_CONFIG_HOME
QString GuiTestDataDirectory();   // -datadir

namespace guitest {
// The intervals (ms) of the single-shot timers (QTimer::singleShot) not fired yet.
std::vector<int> PendingSingleShotTimers();
} // namespace guitest

#endif // SOLVENAR_TESTS_QT_HARNESS_GUITESTENV_H
