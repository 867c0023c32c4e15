/*
 * Resolves the data directory from the options or the platform default, creates it and caches the
 * base and network-specific paths separately; helpers for the PID file, stream length, flushing,
 * renaming and shell commands sit beside it. GetDataDirectory looks at the cache without a lock,
 * then again under it, and on a miss asks DataDirectoryFromArgs. Options should be loaded before
 * the first successful call, because a cached path ignores later changes until ForgetDataDirectory
 * runs.
 */
#include "util/datadir.h"

#include "compat/appdata.h"
#include "compat/files.h"
#include "compat/shell.h"
#include "util/args.h"
#include "util/log.h"
#include "util/sync.h"

#include <boost/filesystem/operations.hpp>

#include <atomic>

namespace fs = boost::filesystem;

namespace {

// The path is written before fCached is set, so a reader that sees the flag true may use the path
// without the lock.
struct CCachedDirectory
{
    fs::path path;
    std::atomic<bool> fCached{false};
};

// Slot 0 is the base directory, slot 1 the network-specific one. The array is never freed, so
// references handed out stay valid during static destruction.
CCachedDirectory& CachedDirectory(bool fNetSpecific)
{
    static CCachedDirectory* pcache = new CCachedDirectory[2];
    return pcache[fNetSpecific ? 1 : 0];
}

CRecursiveMutex& DataDirectoryMutex()
{
    static CRecursiveMutex* pmutex = new CRecursiveMutex();
    return *pmutex;
}

} // namespace

const fs::path& GetDataDirectory(bool fNetSpecific)
{
    static const fs::path pathEmpty;
    CCachedDirectory& cache = CachedDirectory(fNetSpecific);
    if (cache.fCached.load(std::memory_order_acquire)) return cache.path;

    CScopedLock lock(DataDirectoryMutex(), "csPathCached", __FILE__, __LINE__);
    // Another thread may have filled the cache while this one waited for the lock.
    if (cache.fCached.load(std::memory_order_acquire)) return cache.path;

    // An unusable -datadir is not remembered: a later call with a good one computes again.
    fs::path path = DataDirectoryFromArgs(fNetSpecific);
    if (path.empty()) return pathEmpty;

    // Creates one level only, so the parent must exist; a directory already there is fine. A
    // failure throws before anything is cached, and the next call tries again.
    fs::create_directory(path);

    cache.path = path;
    cache.fCached.store(true, std::memory_order_release);
    return cache.path;
}

void ForgetDataDirectory()
{
    CScopedLock lock(DataDirectoryMutex(), "csPathCached", __FILE__, __LINE__);
    // Only the flags are cleared; each old path stays until the next computation overwrites it.
    for (bool fNetSpecific : {false, true}) CachedDirectory(fNetSpecific).fCached.store(false, std::memory_order_release);
}

fs::path DataDirectoryFromArgs(bool fNetSpecific)
{
    fs::path path;
    if (mapArgValues.count("-datadir")) {
        // Made absolute against the working directory; an empty value stays empty (and so names
        // no directory), where fs::absolute would make it the working directory itself.
        path = fs::system_complete(fs::path(mapArgValues["-datadir"]));
        if (!fs::is_directory(path)) return fs::path();
    } else {
        path = GetDefaultDataDirectory();
    }
    // Only the base was checked for existence; "testnet3" may still be missing when this returns.
    if (fNetSpecific && GetArgBool("-testnet", false)) path /= "testnet3";
    return path;
}

fs::path GetDefaultDataDirectory()
{
    std::string strFolder = GetApplicationDataFolder(true);
    if (strFolder.empty()) {
        WriteDebugLog("GetApplicationDataFolder() failed, could not obtain requested path.\n");
        return fs::path("Solvenar");
    }
    return fs::path(strFolder) / "Solvenar";
}

fs::path GetPidFilePath()
{
    fs::path pathPidFile(GetArgString("-pid", "solvenard.pid"));
    if (pathPidFile.is_absolute()) return pathPidFile;
    // Without a data directory a relative name would point into the working directory.
    const fs::path& pathDataDir = GetDataDirectory(true);
    if (pathDataDir.empty()) return fs::path();
    return pathDataDir / pathPidFile;
}

void WritePidFile(const fs::path& path, int nPid)
{
    FILE* file = fopen(path.string().c_str(), "w");
    if (file) {
        fprintf(file, "%d\n", nPid);
        fclose(file);
    }
}

int64_t GetFileLength(FILE* file)
{
    off_t nSavePos = ftello(file);
    int64_t nLength = -1;
    // The offset at the end is the length; if the seek fails, -1 stands.
    if (fseeko(file, 0, SEEK_END) == 0) nLength = ftello(file);
    fseeko(file, nSavePos, SEEK_SET);
    return nLength;
}

bool FlushFileToDisk(FILE* file)
{
    return CommitFileToDisk(file);
}

bool RenameFileReplacing(const fs::path& src, const fs::path& dest)
{
    return RenameReplacing(src.string().c_str(), dest.string().c_str());
}

void runCommand(const std::string& strCommand)
{
    int nStatus = RunShellCommand(strCommand.c_str());
    // The caller is not told of a failure; it only reaches the log.
    if (nStatus != 0)
        WriteDebugLog("runCommand error: system(%s) returned %d\n", strCommand.c_str(), nStatus);
}
