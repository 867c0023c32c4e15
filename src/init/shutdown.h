#ifndef SOLVENAR_INIT_SHUTDOWN_H
#define SOLVENAR_INIT_SHUTDOWN_H

// The orderly end of the node. RequestShutdown (util/shutdown.h) only asks the front end to quit;
// the front end then calls ShutdownApplication.

// How long the watchdog lets the end of the program run before it ends the process with status 1.
inline constexpr int SHUTDOWN_WATCHDOG_MILLIS = 5000;

// Performs the shutdown once, for the first caller: waits for a running wallet encryption and
// lets no new one start (CloseEncryptionGate), sets fShuttingDown, flushes the databases, stops
// the network and JSON-RPC threads (the peers file is written; running commands are awaited),
// waits (bounded) for the wallet's helper and flush threads, closes the database environment,
// removes the pid file this process wrote, unregisters and deletes the main wallet, destroys the
// network state and then the chain state (init/netstateowner.h, init/chainstateowner.h; the
// three are kept, with a log line, when a thread that may use them missed its deadline), starts
// the watchdog and logs "Solvenar exited". Returns to that caller only. Every other caller waits until it has finished and then ends its own thread. pContext is
// not used.
void ShutdownApplication(void* pContext);

// Thread entry of the watchdog: sleeps SHUTDOWN_WATCHDOG_MILLIS, then logs that the shutdown was
// cut short and ends the process at once with status 1 (no exit handlers, no static
// destructors), whatever still runs.
[[noreturn]] void ThreadExitTimeout(void* pContext);
// The same after nMillis; for tests.
[[noreturn]] void RunExitTimeout(int nMillis);

// Signal handlers: each only sets its flag (fShutdownRequested, fLogReopenRequested).
void HandleTerminateSignal(int nSignal);
void HandleHangupSignal(int nSignal);

#endif // SOLVENAR_INIT_SHUTDOWN_H
