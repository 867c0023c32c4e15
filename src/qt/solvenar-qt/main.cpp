// solvenar-qt: the node with its window. Started with a "solvenar:" payment URI while a copy runs
// on the same data directory, it hands the URI to that copy and ends.

#include "init/datadirlock.h"
#include "init/helpmessage.h"
#include "init/initapplication.h"
#include "init/shutdown.h"
#include "init/signalthread.h"
#include "qt/clientmodel.h"
#include "qt/coresignalhandlers.h"
#include "qt/guiresources.h"
#include "qt/guiutil.h"
#include "qt/helpmessagebox.h"
#include "qt/optionsmodel.h"
#include "qt/paymenturiqueue.h"
#include "qt/runawayexception.h"
#include "qt/startonlogin.h"
#include "qt/talvernapplication.h"
#include "qt/talverngui.h"
#include "qt/tooltiptorichtextfilter.h"
#include "qt/translators.h"
#include "qt/walletmodel.h"
#include "util/args.h"
#include "util/datadir.h"
#include "util/log.h"
#include "wallet/mainwallet.h"

#include "freespaceseam.h"
#include "sendpagereport.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSplashScreen>

#include <boost/filesystem/operations.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> ArgumentsAfterProgramName(int argc, char* argv[])
{
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

// Steps from the window's construction to the end of the event loop and the shutdown; exceptions
// leave it to the runaway guard of main.
int RunWindowAndNode(int argc, char* argv[], OptionsModel& optionsModel, QSplashScreen* pSplash)
{
    // A start-at-login entry written by an older build points at where that build was.
    if (GUIUtil::getStartOnSystemStartup()) GUIUtil::setStartOnSystemStartup(true);

    auto window = std::make_unique<TalvernGUI>();
    SetMainWindow(window.get());
    InstallSendPageReport(window.get());
    InstallFreeSpaceSeam();

    if (!InitApplication()) {
        window->stopDebugConsole();
        SetMainWindow(nullptr);
        // Start-up may have failed after the node and JSON-RPC threads started and the wallet was
        // opened: they are stopped and the databases flushed before the process ends. Not when the
        // data directory was never locked: what is in it belongs to another copy.
        if (HoldsDataDirectoryLock()) ShutdownApplication(nullptr);
        window.reset();
        return 1;
    }

    optionsModel.migrateWalletSettings();
    if (pSplash) pSplash->finish(window.get());

    auto clientModel = std::make_unique<ClientModel>(&optionsModel);
    auto walletModel = std::make_unique<WalletModel>(pwalletMain, &optionsModel);
    window->setClientModel(clientModel.get());
    window->setWalletModel(walletModel.get());

    // The first size (850x550, or wider for the tool bars) fits the screen's free area, its title
    // bar on screen: at a scale factor of 2 a 1080-pixel screen has 540 logical pixels.
    GUIUtil::placeOnScreen(window.get());
    if (GetArgBool("-min", false))
        window->showMinimized();
    else
        window->show();

    ipcInit();
    if (argc > 1) SendOwnPaymentURIs(ArgumentsAfterProgramName(argc, argv));

    // A quit asked for during start-up (SIGTERM while a box was up) found no loop to end.
    if (!QuitRequested()) {
        SetMainEventLoopRunning(true);
        QApplication::exec();
        SetMainEventLoopRunning(false);
    }

    window->hide();
    // A console command queued just before the quit must not run while the wallet closes.
    window->stopDebugConsole();
    window->setClientModel(nullptr);
    window->setWalletModel(nullptr);
    SetMainWindow(nullptr);
    walletModel.reset();
    clientModel.reset();
    ShutdownApplication(nullptr);
    // The listener ends within a second of the shutdown's start and removes the queue; the
    // process must not end before, or the queue would outlive it.
    ipcWaitForListener(2000);
    window.reset();
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // A peer or JSON-RPC client that hangs up must not end the process; SIGTERM and SIGINT end it
    // in order, through the window's quit.
    signal(SIGPIPE, SIG_IGN);
    BlockHandledSignals();

    // Before any toolkit object exists: a running copy takes the URI and this one ends.
    std::string strHandOffLog;
    if (HandOffPaymentURIToRunningCopy(ArgumentsAfterProgramName(argc, argv), strHandOffLog)) std::exit(0);

    // The toolkit's strings and the core's 8-bit strings are UTF-8 on both sides: Qt 6 converts
    // std::string and char* through UTF-8, and the translations are read as UTF-8.
    InitGuiResources();
    TalvernApplication app(argc, argv);
    // Also for what shows before the window exists (the help box, start-up errors).
    QApplication::setFont(GUIUtil::windowFont());
    app.installEventFilter(new GUIUtil::ToolTipToRichTextFilter(80, &app));

    // The toolkit has taken its own options out of argv.
    ParseCommandLine(argc, argv);
    if (!boost::filesystem::is_directory(GetDataDirectory(false))) {
        fprintf(stderr, "Error: Specified directory does not exist\n");
        return 1;
    }
    try {
        LoadConfigFile(mapArgValues, mapArgMultiValues);
    } catch (const std::exception& e) {
        fprintf(stderr, "Error reading configuration file: %s\n", e.what());
        return 1;
    }
    if (!strHandOffLog.empty()) WriteDebugLog("%s", strHandOffLog.c_str());

    QApplication::setOrganizationName("Solvenar");
    QApplication::setOrganizationDomain("solvenar.invalid");
    QApplication::setApplicationName(GetArgBool("-testnet", false) ? "Solvenar-Qt-testnet" : "Solvenar-Qt");

    // Loads the saved settings and soft-sets core options from them, -lang among them.
    OptionsModel optionsModel;

    // The language of -lang, else of the system locale; the most specific translation wins.
    const InstalledTranslators translators = InstallTranslators();

    ConnectCoreSignalHandlers();
    StartSignalThread();

    if (mapArgValues.count("-?") || mapArgValues.count("--help")) {
        GUIUtil::HelpMessageBox help(BuildHelpMessage());
        help.showUsage();
        return 1;
    }

    // Sized from the screen's free area, never larger than half of it, and fixed at that size:
    // nothing may ask the display for a buffer larger than the picture.
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap splashPicture = GUIUtil::splashPictureForScreen(QPixmap(":/images/splash"), screen);
    QSplashScreen splash(screen, splashPicture);
    splash.setFixedSize((QSizeF(splashPicture.size()) / splashPicture.devicePixelRatio()).toSize());
    QSplashScreen* pSplash = nullptr;
    if (GetArgBool("-splash", true) && !GetArgBool("-min", false)) {
        if (screen) {
            const QRect available = screen->availableGeometry();
            splash.move(available.center() - splash.rect().center());
        }
        splash.show();
        splash.setAutoFillBackground(true);
        pSplash = &splash;
        SetSplashScreen(pSplash);
    }

    QApplication::processEvents();
    QApplication::setQuitOnLastWindowClosed(false);

    try {
        return RunWindowAndNode(argc, argv, optionsModel, pSplash);
    } catch (const std::exception& e) {
        ShowRunawayException(&e);
    } catch (...) {
        ShowRunawayException(nullptr);
    }
}
