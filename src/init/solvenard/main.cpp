// solvenard: the node without a window. Given a command word it is instead the JSON-RPC client
// ("solvenard getinfo", "solvenard -testnet getblockcount").

#include "init/datadirlock.h"
#include "init/helpmessage.h"
#include "init/initapplication.h"
#include "init/pidfile.h"
#include "init/shutdown.h"
#include "init/signalthread.h"
#include "rpc/client.h"
#include "rpc/server.h"
#include "util/args.h"
#include "util/datadir.h"
#include "util/log.h"
#include "util/uisignals.h"
#include "util/version.h"

#include <boost/filesystem/operations.hpp>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <exception>
#include <mutex>

namespace {

std::mutex mutexQuit;
std::condition_variable condQuit;
bool fQuitRequested = false;

// The RequestQuit handler: the main thread, waiting in WaitForQuit, then runs the shutdown.
void QueueQuit()
{
    std::lock_guard<std::mutex> guard(mutexQuit);
    fQuitRequested = true;
    condQuit.notify_all();
}

void WaitForQuit()
{
    std::unique_lock<std::mutex> lock(mutexQuit);
    condQuit.wait(lock, [] { return fQuitRequested; });
}

bool HasCommandWord(int argc, char* argv[])
{
    for (int i = 1; i < argc; i++)
        if (argv[i][0] != '-') return true;
    return false;
}

void PrintUsage()
{
    fprintf(stdout,
            "Solvenar version %s\n\nUsage:\n  solvenard [options]\n"
            "  solvenard [options] <command> [params]  Send command to a running solvenard\n\n%s",
            GetBuildVersionString().c_str(), BuildHelpMessage().c_str());
}

// Messages go to standard error, and to the debug log once this process holds the data
// directory's lock: before, the log may be a running copy's.
void ShowMessageOnConsole(const std::string& message, const std::string& caption, int style)
{
    if (HoldsDataDirectoryLock())
        ConsoleMessageBox(message, caption, style);
    else
        fprintf(stderr, "%s: %s\n", caption.c_str(), message.c_str());
}

int RunNode()
{
    coreUISignals.ShowMessageBox.connect(ShowMessageOnConsole);
    coreUISignals.AskFeeApproval.connect(ConsoleAskFee);
    coreUISignals.RequestQuit.connect(QueueQuit);
    StartSignalThread();

    bool fStarted = InitApplication();
    if (fStarted) {
        WriteOwnPidFile();
        WaitForQuit();
    }
    // Also after a failed start-up, where threads may run and databases may be open; but not
    // when the data directory was never locked: then everything in it belongs to someone else.
    if (fStarted || HoldsDataDirectoryLock()) ShutdownApplication(nullptr);
    // A JSON-RPC server that could not start has told why and asked for the shutdown: the node
    // did not run as asked.
    return fStarted && !RPCServerStartFailed() ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    BlockHandledSignals();
    signal(SIGPIPE, SIG_IGN);

    try {
        ParseCommandLine(argc, argv);
        // The help touches nothing: the data directory is neither looked at nor made.
        if (mapArgValues.count("-?") || mapArgValues.count("--help")) {
            PrintUsage();
            return 0;
        }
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
        if (HasCommandWord(argc, argv)) return CommandLineRPC(argc, argv);
        return RunNode();
    } catch (const std::exception& e) {
        ReportException(&e, "AppInit()");
    } catch (...) {
        ReportException(nullptr, "AppInit()");
    }
    return 1;
}
