#ifndef SOLVENAR_INIT_SIGNALTHREAD_H
#define SOLVENAR_INIT_SIGNALTHREAD_H

// SIGTERM and SIGINT ask for the orderly shutdown (RequestShutdown, which the front end answers by
// quitting and then running ShutdownApplication); SIGHUP asks for debug.log to be reopened after it
// was rotated. The three are blocked in every thread and taken by one ordinary thread, where the
// request may take locks.

// Blocks the three signals in the calling thread. Called in main before any thread starts, so that
// every thread inherits the mask.
void BlockHandledSignals();

// Starts the thread that takes the signals; once the front end's RequestQuit handler is connected.
// A signal that came before waits, blocked, and is taken then.
void StartSignalThread();

#endif // SOLVENAR_INIT_SIGNALTHREAD_H
