/*
 * Uses one signal set for both the mask and the waiting thread, so each signal that is blocked is
 * also taken. The detached thread loops on sigwait and calls the handlers as ordinary functions,
 * outside signal context.
 */
#include "init/signalthread.h"

#include "init/shutdown.h"
#include "util/shutdown.h"
#include "util/threadname.h"

#include <boost/thread/thread.hpp>

#include <pthread.h>
#include <signal.h>

namespace {

sigset_t HandledSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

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
            // The handler only sets a flag; this call is what asks the front end to quit.
            RequestShutdown();
        }
    }
}

} // namespace

void BlockHandledSignals()
{
    const sigset_t set = HandledSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void StartSignalThread()
{
    boost::thread(ThreadWaitForSignals).detach();
}
