#ifndef SOLVENAR_INIT_INITAPPLICATION_H
#define SOLVENAR_INIT_INITAPPLICATION_H

// Brings the whole node up, in order: the option rules, the data-directory lock, the log banner,
// the network set-up, the block index, the wallet, the -loadblock imports, the peers file, the
// disk-space check, the node thread and (with -server) the JSON-RPC thread, and last the report
// of the errors collected on the way.
//
// True when nothing failed. False when start-up stopped (the reason was shown through
// ReportInitError or logged) or when errors were collected: in that case the node and JSON-RPC
// threads may already run and the caller must run ShutdownApplication before the process ends.
// The option maps must be filled (command line and configuration file) and the front end's hub
// handlers connected. Exceptions of the steps (lock file, databases, allocation) are not caught.
bool InitApplication();

// The lock step on its own: locks the network-specific data directory, or shows "Cannot obtain a
// lock on data directory %s.  Solvenar is probably already running." and returns false.
bool LockDataDirectoryStep();

#endif // SOLVENAR_INIT_INITAPPLICATION_H
