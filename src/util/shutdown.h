#ifndef SOLVENAR_UTIL_SHUTDOWN_H
#define SOLVENAR_UTIL_SHUTDOWN_H

#include <atomic>

// Set when shutdown begins; every worker loop polls it.
extern std::atomic<bool> fShuttingDown;
// Asks for a shutdown from outside (a block import stops when it is set).
extern std::atomic<bool> fShutdownRequested;

// Asks the user interface to quit (emits RequestQuit of coreUISignals) and returns at once.
void RequestShutdown();

#endif // SOLVENAR_UTIL_SHUTDOWN_H
