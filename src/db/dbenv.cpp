#include "db/dbenv.h"

#include "db/db.h"
#include "util/log.h"
#include "util/shutdown.h"
#include "util/time.h"

#include <boost/filesystem/operations.hpp>

#include <cinttypes>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

CDBEnvironment bitdb;

// Every file of the environment (region files, log files, database files, the error file) is
// created readable and writable by the owner only: the wallet lives in the same environment.
static const int DB_FILE_MODE = 0600;

bool IsBlockIndexFile(const std::string& strFile)
{
    return strFile == "blkindex.dat";
}

void* AllocateZeroedForLibrary(size_t nSize)
{
    return std::calloc(1, nSize);
}

CDBEnvironment::CDBEnvironment() : fDetachDB(false), fStarted(false), dbenv(new DbEnv(0)), fileErrors(nullptr)
{
    // Before any environment or database is opened: the page buffers of the environment's cache
    // (a private environment takes each from the heap), those of a copy made without the
    // environment, and the library's scratch pages all start zeroed. Blocks the library took
    // before (the environment object's) are freed by free() all the same.
    db_env_set_func_malloc(AllocateZeroedForLibrary);
}

CDBEnvironment::~CDBEnvironment()
{
    EnvShutdown();
}

// Opens the error file for appending, creating it with the owner-only mode.
static FILE* OpenErrorFile(const boost::filesystem::path& pathErrorFile)
{
    int fd = ::open(pathErrorFile.string().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, DB_FILE_MODE);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, "a");
    if (!file) ::close(fd);
    return file;
}

bool CDBEnvironment::Open(const boost::filesystem::path& pathIn)
{
    if (fStarted) return true;
    return OpenEnvironment(pathIn, options.nCacheMB);
}

bool CDBEnvironment::OpenWithReducedCache(const boost::filesystem::path& pathIn, int64_t nCacheMB)
{
    if (fStarted) return false;
    if (nCacheMB >= options.nCacheMB) return Open(pathIn);
    if (!OpenEnvironment(pathIn, nCacheMB)) return false;
    fReducedCache = true;
    return true;
}

bool CDBEnvironment::RestoreFullCache()
{
    LOCK(cs_db);
    if (!fStarted || !fReducedCache) return true;
    for (const auto& item : mapFileRefCount) {
        if (item.second != 0) return false;
    }
    try {
        for (auto& item : mapOpenDb)
            CloseFileDb(item.first);
        dbenv->txn_checkpoint(0, 0, 0);
    } catch (const DbException& e) {
        WriteDebugLog("CDBEnvironment::RestoreFullCache : %s\n", e.what());
        return false;
    }
    const boost::filesystem::path pathWas = pathEnv;
    EnvShutdown();
    fReducedCache = false;
    return Open(pathWas);
}

bool CDBEnvironment::OpenEnvironment(const boost::filesystem::path& pathIn, int64_t nCacheMB)
{
    if (fShuttingDown) return false;
    // Without a data directory the files would land in the working directory.
    if (pathIn.empty()) return LogError("CDBEnvironment::Open() : no data directory");

    pathEnv = pathIn;
    boost::filesystem::path pathDataDir = pathEnv;
    boost::filesystem::path pathLogDir = pathDataDir / "database";
    boost::filesystem::create_directory(pathLogDir);
    boost::filesystem::path pathErrorFile = pathDataDir / "db.log";
    WriteDebugLog("dbenv.open LogDir=%s ErrorFile=%s\n", pathLogDir.string().c_str(),
                  pathErrorFile.string().c_str());

    bool fPrivate = options.fPrivate;
    int nDbCache = (int)nCacheMB;

    if (!fileErrors) fileErrors = OpenErrorFile(pathErrorFile);
    u_int32_t nEnvFlags =
        DB_CREATE | DB_INIT_LOCK | DB_INIT_LOG | DB_INIT_MPOOL | DB_INIT_TXN | DB_THREAD | DB_RECOVER;
    if (fPrivate) nEnvFlags |= DB_PRIVATE;

    int ret;
    try {
        dbenv->set_lg_dir(pathLogDir.string().c_str());
        dbenv->set_cachesize(nDbCache / 1024, (nDbCache % 1024) * 1048576, 1);
        dbenv->set_lg_bsize(1048576);
        dbenv->set_lg_max(10485760);
        dbenv->set_lk_max_locks(10000);
        dbenv->set_lk_max_objects(10000);
        // Log files get this mode whatever the process's umask.
        dbenv->set_lg_filemode(DB_FILE_MODE);
        if (fileErrors) dbenv->set_errfile(fileErrors);
        dbenv->set_flags(DB_AUTO_COMMIT, 1);
        dbenv->set_flags(DB_TXN_WRITE_NOSYNC, 1);
        dbenv->log_set_config(DB_LOG_AUTO_REMOVE, 1);
        ret = dbenv->open(pathDataDir.string().c_str(), nEnvFlags, DB_FILE_MODE);
    } catch (const DbException& e) {
        ret = e.get_errno() != 0 ? e.get_errno() : DB_RUNRECOVERY;
    }
    // Negative codes are the library's own (such as DB_RUNRECOVERY): as much a failure as errno's,
    // and the same whether the library returned the code or threw it.
    if (ret != 0) {
        // A DbEnv whose open failed may only be closed, which frees what the attempt took; the next
        // Open configures a fresh one with the same error mode.
        const u_int32_t nCreateFlags = dbenv->get_create_flags();
        try {
            dbenv->close(0);
        } catch (const DbException&) {
        }
        dbenv.reset(new DbEnv(nCreateFlags));
        return LogError("CDB() : error %d opening database environment", ret);
    }

    fStarted = true;
    return true;
}

void CDBEnvironment::EnvShutdown()
{
    if (!fStarted) return;
    fStarted = false;
    fReducedCache = false;

    // Database objects left open (files that were never flushed) belong to this environment and
    // cannot outlive it; a handle made after a new Open opens its file again.
    for (auto& item : mapOpenDb) {
        if (!item.second) continue;
        try {
            item.second->close(0);
        } catch (const DbException& e) {
            WriteDebugLog("EnvShutdown exception: %s (%d)\n", e.what(), e.get_errno());
        }
        delete item.second;
        item.second = nullptr;
    }

    try {
        dbenv->close(0);
    } catch (const DbException& e) {
        WriteDebugLog("EnvShutdown exception: %s (%d)\n", e.what(), e.get_errno());
    }
    // A closed environment object may not be touched again; the next Open configures a new one.
    dbenv.reset(new DbEnv(0));

    try {
        DbEnv envRemover(0);
        // The directory the environment was opened on, whatever the data directory is now.
        envRemover.remove(pathEnv.string().c_str(), 0);
    } catch (const DbException& e) {
        WriteDebugLog("EnvShutdown exception: %s (%d)\n", e.what(), e.get_errno());
    }
}

void CDBEnvironment::CloseEnvironment()
{
    EnvShutdown();
}

void CDBEnvironment::CloseFileDb(const std::string& strFile)
{
    LOCK(cs_db);
    Db*& pdbEntry = mapOpenDb[strFile];
    if (!pdbEntry) return;
    // A database object may not be used after its close, whatever the close answered (a full disk
    // fails the writing of its pages): it is forgotten before the library's error goes on, or the
    // next close of the file would meet a dead object.
    std::unique_ptr<Db> pdb(pdbEntry);
    pdbEntry = nullptr;
    pdb->close(0);
}

void CDBEnvironment::ResetFileLsn(const std::string& strFile)
{
    dbenv->txn_checkpoint(0, 0, 0);
    dbenv->lsn_reset(strFile.c_str(), 0);
}

void CDBEnvironment::Flush(bool fShutdown)
{
    int64_t nStart = GetUnixTimeMillis();
    WriteDebugLog("Flush(%s)%s\n", fShutdown ? "true" : "false", fStarted ? "" : " db not started");
    if (!fStarted) return;

    LOCK(cs_db);
    auto mi = mapFileRefCount.begin();
    while (mi != mapFileRefCount.end()) {
        const std::string strFile = mi->first;
        int nRefCount = mi->second;
        WriteDebugLog("%s refcount=%d\n", strFile.c_str(), nRefCount);
        if (nRefCount == 0) {
            try {
                CloseFileDb(strFile);
                WriteDebugLog("%s checkpoint\n", strFile.c_str());
                dbenv->txn_checkpoint(0, 0, 0);
                if (!IsBlockIndexFile(strFile) || fDetachDB) {
                    WriteDebugLog("%s detach\n", strFile.c_str());
                    dbenv->lsn_reset(strFile.c_str(), 0);
                }
            } catch (const DbException& e) {
                // The file still needs the log (a full disk refused its pages): it stays counted,
                // so the environment and its log are kept, and the next start recovers from them.
                WriteDebugLog("%s could not be flushed: %s\n", strFile.c_str(), e.what());
                NoteStorageWriteFailure(e.get_errno());
                ++mi;
                continue;
            }
            WriteDebugLog("%s closed\n", strFile.c_str());
            mi = mapFileRefCount.erase(mi);
        } else {
            ++mi;
        }
    }
    WriteDebugLog("DBFlush(%s)%s ended %15" PRId64 "ms\n", fShutdown ? "true" : "false",
                  fStarted ? "" : " db not started", GetUnixTimeMillis() - nStart);

    if (fShutdown && mapFileRefCount.empty()) {
        char** listp = nullptr;
        dbenv->log_archive(&listp, DB_ARCH_REMOVE);
        if (listp) free(listp);
        CloseEnvironment();
    }
}
