#ifndef SOLVENAR_INIT_DATADIRLOCK_H
#define SOLVENAR_INIT_DATADIRLOCK_H

#include <boost/filesystem/path.hpp>

// The lock of a data directory: an exclusive advisory lock (flock) on its file ".lock", taken
// without waiting and held, with its file open, until the process ends. Another process, or
// another open of the file, cannot take it meanwhile; the descriptor is closed on exec, so
// programs that the node starts never inherit the lock.
//
// Creates the file when it is missing. True when this process holds the lock (also on a second
// call for the directory it already locked); false when someone else holds it. Throws
// std::runtime_error when the file cannot be opened or the lock call fails for another reason.
bool LockDataDirectory(const boost::filesystem::path& pathDataDir);

// Lets go of the lock this process holds, if any, and closes its file. For a test that locks
// another data directory next: the node itself keeps its lock until it ends.
void UnlockDataDirectory();

// Whether this process holds the lock of a data directory.
bool HoldsDataDirectoryLock();

// Whether anyone holds the lock of the data directory now: another process, or this one (through
// LockDataDirectory). Holds nothing afterwards: a free lock is taken and let go at once. False
// when the lock file does not exist or cannot be opened (then nobody can hold it).
bool IsDataDirectoryLocked(const boost::filesystem::path& pathDataDir);

#endif // SOLVENAR_INIT_DATADIRLOCK_H
