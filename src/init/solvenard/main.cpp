// solvenard: the node without a window. Given a command word it is instead the JSON-RPC client
// ("solvenard getinfo", "solvenard -testnet getblockcount").

#include "init/datadirlock.h"
#include "init/helpmessage.h"
#include "init/initapplication.h"
#include "init/pidfile.h"
#include "init/shutdown.h"
#include "rpc/client.h"
#include "util/args.h"
#include "util/datadir.h"
#include "util/log.h"
#include "util/shutdown.h"
#include "util/threadname.h"
#include "util/uisignals.h"
#include "util/version.h"

#include <boost/filesystem/operations.hpp>
#include <boost/thread/thread.hpp>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <exception>
#include <mutex>

#include <pthread.h>
#include <signal.h>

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

sigset_t HandledSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

// The three signals are blocked in every thread and taken here, in an ordinary thread, where the
// shutdown request may take locks: SIGTERM and SIGINT ask for the shutdown, SIGHUP for reopening
// debug.log (after it was rotated).
void ThreadWaitForSignals()
{
    SetThreadName("talvern-signals");
    const sigset_t set = HandledSignals();
    for (;;) {
        int nSignal = 0;
        if (sigwait(&set, &nSignal) != 0) continue;
        if (nSignal == SIGHUP) {
            HandleHangupSignal(nSignal);
        } else {
            HandleTerminateSignal(nSignal);
            RequestShutdown();
        }
    }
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
    boost::thread(ThreadWaitForSignals).detach();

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
    // Before any thread starts, so that every thread inherits the mask.
    const sigset_t set = HandledSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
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
