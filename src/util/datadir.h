#ifndef SOLVENAR_UTIL_DATADIR_H
#define SOLVENAR_UTIL_DATADIR_H

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <cstdio>
#include <string>

// The data directory: the base directory when fNetSpecific is false, else the network-specific one
// (the base itself on the main network, its "testnet3" subdirectory on the test network). Computed,
// created and cached on the first successful call; an unusable -datadir gives the empty path and is
// not cached. The empty path means "no data directory", never the working directory: every user
// of the data directory refuses to work without one.
const boost::filesystem::path& GetDataDirectory(bool fNetSpecific = true);
// Forgets both cached directories: the next GetDataDirectory computes them again from the options.
// For a test that names another -datadir; a reference returned earlier then sees the new value, so
// no other thread may be using one. Takes the data directory's lock.
void ForgetDataDirectory();
// The same directory as the options name it now, neither created nor cached: for a look at the
// arguments before start-up parses them for good (the graphical program's payment-URI hand-off).
// Empty when -datadir names no existing directory.
boost::filesystem::path DataDirectoryFromArgs(bool fNetSpecific);

// The user's application-data folder joined with "Solvenar".
boost::filesystem::path GetDefaultDataDirectory();

// -pid (default "solvenard.pid"); a relative path is joined to the network-specific directory, and
// is the empty path when there is no data directory.
boost::filesystem::path GetPidFilePath();
void WritePidFile(const boost::filesystem::path& path, int nPid);

// Length of an open stream in bytes (64-bit, so that files past 2 GiB measure right), -1 on failure;
// the stream position is kept.
int64_t GetFileLength(FILE* file);
// Flushes the C buffers and commits the file's data to the disk; false when the data may not have
// reached the disk.
bool FlushFileToDisk(FILE* file);
// Renames source to destination, replacing an existing destination.
bool RenameFileReplacing(const boost::filesystem::path& src, const boost::filesystem::path& dest);
// Runs the command through the system shell, waits for it, and logs a non-zero exit status.
void runCommand(const std::string& strCommand);

#endif // SOLVENAR_UTIL_DATADIR_H
