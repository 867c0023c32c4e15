// solvenard: the node without a window. Given a command word it is instead the JSON-RPC client
// ("solvenard getinfo", "solvenard -testnet getblockcount").

#include "init/datadirlock.h"
#include "init/helpmessage.h"
#include "init/initapplication.h"
#include "init/pidfile.h"
#include "init/shutdown.h"
#include "init/signalthread.h"
#include "rpc/client.h"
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

int RunNode()
{
    ConnectConsoleHandlers();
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
    return fStarted ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    BlockHandledSignals();
    signal(SIGPIPE, SIG_IGN);

    try {
        ParseCommandLine(argc, argv);
        if (!boost::filesystem::is_directory(GetDataDirectory(false))) {
            fprintf(stderr, "Error: Specified directory does not exist\n");
            return 1;
        }
        LoadConfigFile(mapArgValues, mapArgMultiValues);

        if (mapArgValues.count("-?") || mapArgValues.count("--help")) {
            PrintUsage();
            return 0;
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
