#ifndef SOLVENAR_DB_DBENV_H
#define SOLVENAR_DB_DBENV_H

#include "db/dboptions.h"
#include "util/sync.h"

#include <db_cxx.h>

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

// The one transactional Berkeley DB environment of the process, rooted at the data directory.
// It keeps, for every database file, the number of live handles (CDB) that use it and the one
// database object that those handles share, closes and detaches the files that no handle uses,
// and closes the environment at shutdown.
class CDBEnvironment
{
public:
    // Also detach the block-index file when it is flushed (set by start-up from -detachdb).
    bool fDetachDB;
    // The environment's settings (-privdb, -dbcache, -dblogsize): set by start-up before the
    // environment is first opened, and by tests while no handle is in use; otherwise only read.
    CDBOptions options;
    // The environment is open.
    bool fStarted;
    // The directory given to the last Open that got past its three early checks.
    boost::filesystem::path pathEnv;
    // Guards the two maps. Taken as "bitdb.cs_db" outside the class.
    CRecursiveMutex cs_db;
    // The library's environment object. It is replaced by a fresh one when the environment is
    // closed, since a closed DbEnv may not be used again.
    std::unique_ptr<DbEnv> dbenv;
    // File name (relative to the data directory) to the number of live handles on it.
    std::map<std::string, int> mapFileRefCount;
    // File name to the database object shared by its handles; owned here; null once closed.
    std::map<std::string, Db*> mapOpenDb;

    CDBEnvironment();
    ~CDBEnvironment();

    CDBEnvironment(const CDBEnvironment&) = delete;
    CDBEnvironment& operator=(const CDBEnvironment&) = delete;

    // Opens the environment on the directory unless it is open already; false once shutdown has
    // begun, for the empty path (no data directory), or when the library reports an error, whether
    // it returns the code or throws it.
    bool Open(const boost::filesystem::path& pathIn);
    // Opens the environment as Open does but with a cache of nCacheMB megabytes (when that is less
    // than the options' cache), for a start-up step that reads a large file once: through the full
    // cache the read would leave the whole cache in memory, of no further use. False as Open; false
    // too, and nothing done, when the environment is open already.
    bool OpenWithReducedCache(const boost::filesystem::path& pathIn, int64_t nCacheMB);
    // After OpenWithReducedCache: once no handle is in use, closes every file and the environment
    // (after a checkpoint, so that the next open has no log to recover) and opens it again on the
    // same directory with the options' cache. False when a handle is still in use or a file does
    // not close (the environment then stays as it is, reduced cache and all) or the new open fails
    // (the environment is then closed, and the next handle opens it again). True, and nothing done,
    // when the environment was not opened with a reduced cache.
    bool RestoreFullCache();
    // Closes and frees the file's shared database object, if one is open. The object is forgotten
    // also when its close fails; the library's error is then thrown.
    void CloseFileDb(const std::string& strFile);
    // Checkpoints and resets the log sequence numbers in the (closed) file, so that the file can
    // be copied or moved without the log files.
    void ResetFileLsn(const std::string& strFile);
    // Closes and detaches every file that no handle uses; at shutdown also closes the
    // environment when no file is in use any more. A file the library cannot flush (a full disk)
    // is logged and stays counted, so the environment and its log stay for the next start's
    // recovery.
    void Flush(bool fShutdown);
    // Closes the environment (once) and removes its region files.
    void CloseEnvironment();

private:
    void EnvShutdown();
    // Open's work, with a cache of nCacheMB megabytes.
    bool OpenEnvironment(const boost::filesystem::path& pathIn, int64_t nCacheMB);

    // The environment was opened by OpenWithReducedCache and not opened again since.
    bool fReducedCache = false;

    // The library's error file ("db.log"), opened once and kept for the life of the process.
    FILE* fileErrors;
};

// The allocation the database library makes all its memory with: zeroed. The library fills a new
// page only as far as its contents reach and writes the whole page, the rest being whatever the
// memory held before; in a process that has held plain keys that may be a freed copy of one. Set
// for the process when the environment object is made; a test that replaces it puts it back.
void* AllocateZeroedForLibrary(size_t nSize);

// The process-wide database environment.
extern CDBEnvironment bitdb;

// True exactly when the name is "blkindex.dat" (whole text, case-sensitive).
bool IsBlockIndexFile(const std::string& strFile);

#endif // SOLVENAR_DB_DBENV_H
