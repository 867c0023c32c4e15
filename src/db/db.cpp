#include "db/db.h"

#include "db/dbenv.h"
#include "util/datadir.h"
#include "util/log.h"
#include "util/shutdown.h"
#include "util/strencodings.h"
#include "util/uisignals.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

bool (*pfnIsInitialSync)() = nullptr;
bool (*pfnDiskFullTest)(const std::string& strFile) = nullptr;

namespace {
// The error of this thread's last refused write; 0 before any.
thread_local int nLastWriteErrno = 0;

// This thread's open log-write batch (CLogWriteBatch); only this thread touches it.
struct CLogWriteBatchState
{
    int nDepth = 0;
    std::string strFile;
    int nMaxCommits = 1;
    std::chrono::steady_clock::duration maxAge{};
    // Commits of the batch that are only in the log buffer.
    int nUnwritten = 0;
    std::chrono::steady_clock::time_point timeLastWritten;
    bool fWriteNext = false;
    // Set by a written commit: the next release of a handle on the file may checkpoint.
    bool fCheckpointDue = false;
};
thread_local CLogWriteBatchState logWriteBatch;

CLogWriteBatchState* LogWriteBatchFor(const std::string& strFile)
{
    if (logWriteBatch.nDepth == 0 || logWriteBatch.strFile != strFile) return nullptr;
    return &logWriteBatch;
}
} // namespace

CLogWriteBatch::CLogWriteBatch(const std::string& strFile, int nMaxCommits, int64_t nMaxMillis)
{
    if (logWriteBatch.nDepth++ > 0) return;
    logWriteBatch.strFile = strFile;
    logWriteBatch.nMaxCommits = std::max(1, nMaxCommits);
    logWriteBatch.maxAge = std::chrono::milliseconds(std::max<int64_t>(0, nMaxMillis));
    logWriteBatch.nUnwritten = 0;
    logWriteBatch.timeLastWritten = std::chrono::steady_clock::now();
    logWriteBatch.fWriteNext = false;
    logWriteBatch.fCheckpointDue = false;
}

CLogWriteBatch::~CLogWriteBatch()
{
    if (logWriteBatch.nDepth == 1 && logWriteBatch.nUnwritten > 0) {
        WriteDebugLog("CLogWriteBatch : %d commits written at the end of the batch\n", logWriteBatch.nUnwritten);
        WriteOut();
    }
    if (--logWriteBatch.nDepth == 0) logWriteBatch.strFile.clear();
}

bool CLogWriteBatch::HasUnwrittenCommits() const
{
    return logWriteBatch.nUnwritten > 0;
}

void CLogWriteBatch::WriteWithNextCommit()
{
    logWriteBatch.fWriteNext = true;
}

void CLogWriteBatch::WriteOut()
{
    if (logWriteBatch.nUnwritten == 0) return;
    try {
        LOCK(bitdb.cs_db);
        if (!bitdb.fStarted) return;
        const int ret = bitdb.dbenv->log_flush(nullptr);
        NoteStorageWriteFailure(ret);
        if (ret != 0) {
            WriteDebugLog("CLogWriteBatch::WriteOut() : log_flush failed, error %d\n", ret);
            return;
        }
    } catch (const DbException& e) {
        WriteDebugLog("CLogWriteBatch::WriteOut() : %s\n", e.what());
        NoteStorageWriteFailure(e.get_errno());
        return;
    }
    logWriteBatch.nUnwritten = 0;
    logWriteBatch.timeLastWritten = std::chrono::steady_clock::now();
}

void NoteStorageWriteFailure(int nErrno)
{
    if (nErrno <= 0) return;
    nLastWriteErrno = nErrno;
    if (nErrno != ENOSPC && nErrno != EDQUOT) return;
    const std::string strMessage = TranslateText("Warning: Disk space is low");
    if (GetWarningText() == strMessage) return;
    SetWarningText(strMessage);
    WriteDebugLog("*** %s\n", strMessage.c_str());
}

std::string DescribeStorageError(int nErrno)
{
    if (nErrno == 0) return "an unknown error";
    std::string strText = std::system_category().message(nErrno);
    // The system's texts begin with a capital; in the middle of a sentence they do not.
    if (!strText.empty() && strText[0] >= 'A' && strText[0] <= 'Z') strText[0] = (char)(strText[0] - 'A' + 'a');
    return strText;
}

std::string LastStorageWriteFailureText()
{
    return DescribeStorageError(nLastWriteErrno);
}

// Database files are created readable and writable by the owner only.
static const int DB_FILE_MODE = 0600;

// The serialized key of the "version" record: its compact-size length, then the text.
static const unsigned char VERSION_KEY[] = {0x07, 'v', 'e', 'r', 's', 'i', 'o', 'n'};

CDB::CDB(const char* pszFile, const char* pszMode) : pDbHandle(nullptr), pActiveTxn(nullptr), fReadOnly(true)
{
    if (pszFile == nullptr) return;

    fReadOnly = (!strchr(pszMode, '+') && !strchr(pszMode, 'w'));
    bool fCreate = strchr(pszMode, 'c') != nullptr;
    u_int32_t nFlags = DB_THREAD;
    if (fCreate) nFlags |= DB_CREATE;

    LOCK(bitdb.cs_db);
    if (!bitdb.Open(GetDataDirectory(true))) throw std::runtime_error("env open failed");

    strFileName = pszFile;
    ++bitdb.mapFileRefCount[strFileName];
    pDbHandle = bitdb.mapOpenDb[strFileName];
    if (pDbHandle != nullptr) return;

    Db* pdb = new Db(bitdb.dbenv.get(), 0);
    int ret;
    try {
        ret = pdb->open(nullptr, pszFile, "main", DB_BTREE, nFlags, DB_FILE_MODE);
    } catch (...) {
        delete pdb;
        --bitdb.mapFileRefCount[strFileName];
        strFileName.clear();
        throw;
    }
    // The library's own codes are negative, the system's positive: any code but 0 is a failure.
    if (ret != 0) {
        delete pdb;
        --bitdb.mapFileRefCount[strFileName];
        strFileName.clear();
        throw std::runtime_error(FormatString("CDB() : can't open database file %s, error %d", pszFile, ret));
    }
    pDbHandle = pdb;
    // From here the database is open and shared, whatever the version write below does.
    bitdb.mapOpenDb[strFileName] = pdb;

    if (fCreate) {
        try {
            if (!Exists(std::string("version"))) {
                bool fTmp = fReadOnly;
                fReadOnly = false;
                WriteVersion(CLIENT_VERSION_NUMBER);
                fReadOnly = fTmp;
            }
        } catch (...) {
            pDbHandle = nullptr;
            --bitdb.mapFileRefCount[strFileName];
            strFileName.clear();
            throw;
        }
    }
}

CDB::~CDB()
{
    try {
        Release();
    } catch (const std::exception& e) {
        WriteDebugLog("CDB::~CDB() : %s\n", e.what());
    }
}

void CDB::Release()
{
    if (!pDbHandle) return;
    // The use count goes back down even when the library throws below; a file left counted as in
    // use would never be flushed or rewritten again.
    struct CUseCountReturn
    {
        const std::string& strFile;
        ~CUseCountReturn()
        {
            LOCK(bitdb.cs_db);
            --bitdb.mapFileRefCount[strFile];
        }
    } useCountReturn{strFileName};

    pDbHandle = nullptr;
    if (pActiveTxn) {
        DbTxn* ptxn = pActiveTxn;
        pActiveTxn = nullptr;
        ptxn->abort();
    }

    // Inside a log-write batch only the release after a written commit checkpoints: a checkpoint
    // writes the log out, and its attempt costs a look at the log files, for each handle.
    bool fDefer = fDeferCheckpoint;
    if (CLogWriteBatchState* pbatch = LogWriteBatchFor(strFileName)) {
        if (pbatch->fCheckpointDue)
            pbatch->fCheckpointDue = false;
        else
            fDefer = true;
    }

    unsigned int nMinutes = 0;
    if (fReadOnly) nMinutes = 1;
    if (IsBlockIndexFile(strFileName)) nMinutes = 2;
    if (IsBlockIndexFile(strFileName) && pfnIsInitialSync && pfnIsInitialSync()) nMinutes = 5;

    if (bitdb.fStarted && !fDefer && fSyncLogAtRelease) {
        try {
            NoteStorageWriteFailure(bitdb.dbenv->log_flush(nullptr));
        } catch (const DbException& e) {
            WriteDebugLog("CDB::Release() : %s\n", e.what());
            NoteStorageWriteFailure(e.get_errno());
        }
    } else if (bitdb.fStarted && !fDefer) {
        u_int32_t nKBytes = nMinutes ? (u_int32_t)(bitdb.options.nLogSizeMB * 1024) : 0;
        // A checkpoint the full disk refuses loses nothing (the log holds the changes, and the
        // next checkpoint or start takes them): the handle's user is not stopped for it.
        try {
            NoteStorageWriteFailure(bitdb.dbenv->txn_checkpoint(nKBytes, nMinutes, 0));
        } catch (const DbException& e) {
            WriteDebugLog("CDB::Release() : %s\n", e.what());
            NoteStorageWriteFailure(e.get_errno());
        }
    }
}

void CDB::LogLibraryException(const char* pszFunction, const DbException& e)
{
    WriteDebugLog("%s : %s\n", pszFunction, e.what());
}

Dbc* CDB::GetCursor()
{
    if (!pDbHandle) return nullptr;
    Dbc* pcursor = nullptr;
    try {
        int ret = pDbHandle->cursor(nullptr, &pcursor, 0);
        if (ret != 0) return nullptr;
    } catch (const DbException& e) {
        LogLibraryException("CDB::GetCursor()", e);
        return nullptr;
    }
    return pcursor;
}

// Takes the bytes of a Dbt that the library filled; frees them when the library allocated them
// (that is, when they are not the caller's own search bytes).
static void TakeReturnedBytes(Dbt& dat, const void* pSearch, CDataStream::vector_type& vchOut)
{
    const char* pch = static_cast<const char*>(dat.get_data());
    vchOut.assign(pch, pch + dat.get_size());
    if (dat.get_data() != pSearch) {
        std::memset(dat.get_data(), 0, dat.get_size());
        free(dat.get_data());
    }
    dat.set_data(nullptr);
}

int CDB::ReadAtCursor(Dbc* pcursor, CDataStream& ssKey, CDataStream& ssValue, unsigned int fFlags)
{
    return ReadOneAtCursor(pcursor, ssKey, ssValue, fFlags);
}

int CDB::ReadOneAtCursor(Dbc* pcursor, CDataStream& ssKey, CDataStream& ssValue, unsigned int fFlags)
{
    Dbt datKey;
    Dbt datValue;
    void* pKeySearch = nullptr;
    void* pValueSearch = nullptr;
    if (fFlags == DB_SET || fFlags == DB_SET_RANGE || fFlags == DB_GET_BOTH || fFlags == DB_GET_BOTH_RANGE) {
        pKeySearch = ssKey.data();
        datKey.set_data(pKeySearch);
        datKey.set_size((u_int32_t)ssKey.size());
    }
    if (fFlags == DB_GET_BOTH || fFlags == DB_GET_BOTH_RANGE) {
        pValueSearch = ssValue.data();
        datValue.set_data(pValueSearch);
        datValue.set_size((u_int32_t)ssValue.size());
    }
    datKey.set_flags(DB_DBT_MALLOC);
    datValue.set_flags(DB_DBT_MALLOC);

    int ret;
    try {
        ret = pcursor->get(&datKey, &datValue, fFlags);
    } catch (const DbException& e) {
        LogLibraryException("CDB::ReadAtCursor()", e);
        ret = e.get_errno() != 0 ? e.get_errno() : DB_RUNRECOVERY;
    }
    if (ret != 0) return ret;

    bool fMissing = (datKey.get_data() == nullptr || datValue.get_data() == nullptr);
    CDataStream::vector_type vchKey;
    CDataStream::vector_type vchValue;
    if (datKey.get_data()) TakeReturnedBytes(datKey, pKeySearch, vchKey);
    if (datValue.get_data()) TakeReturnedBytes(datValue, pValueSearch, vchValue);
    if (fMissing) return 99999;

    ssKey.SetType(SERIAL_DISK);
    ssKey.clear();
    ssKey.write(vchKey.data(), vchKey.size());
    ssValue.SetType(SERIAL_DISK);
    ssValue.clear();
    ssValue.write(vchValue.data(), vchValue.size());
    return 0;
}

CDB::CBulkCursorReader::CBulkCursorReader(Dbc* pcursorIn, const CDataStream& ssSearchIn)
    : pcursor(pcursorIn), ssSearch(ssSearchIn.data(), ssSearchIn.data() + ssSearchIn.size(), SERIAL_DISK, CLIENT_VERSION_NUMBER),
      pchBuffer(new char[BUFFER_BYTES])
{
    datBuffer.set_data(pchBuffer.get());
    datBuffer.set_ulen((u_int32_t)BUFFER_BYTES);
    datBuffer.set_flags(DB_DBT_USERMEM);
}

CDB::CBulkCursorReader::~CBulkCursorReader()
{
    pIterator.reset();
    std::memset(pchBuffer.get(), 0, BUFFER_BYTES);
}

int CDB::CBulkCursorReader::Fill()
{
    pIterator.reset();
    Dbt datKey;
    void* pKeySearch = nullptr;
    if (!fPositioned) {
        pKeySearch = ssSearch.data();
        datKey.set_data(pKeySearch);
        datKey.set_size((u_int32_t)ssSearch.size());
    }
    datKey.set_flags(DB_DBT_MALLOC);
    datBuffer.set_size(0);

    int ret;
    try {
        ret = pcursor->get(&datKey, &datBuffer, (fPositioned ? DB_NEXT : DB_SET_RANGE) | DB_MULTIPLE_KEY);
    } catch (const DbException& e) {
        // A record larger than the whole buffer is read on its own by the caller.
        if (e.get_errno() == DB_BUFFER_SMALL) {
            ret = DB_BUFFER_SMALL;
        } else {
            LogLibraryException("CDB::ReadAtCursor()", e);
            ret = e.get_errno() != 0 ? e.get_errno() : DB_RUNRECOVERY;
        }
    }
    // The records come in the buffer; a key the library returned besides is not used.
    if (datKey.get_data() && datKey.get_data() != pKeySearch) free(datKey.get_data());
    if (ret != 0) return ret;
    fPositioned = true;
    pIterator = std::make_unique<DbMultipleKeyDataIterator>(datBuffer);
    return 0;
}

int CDB::CBulkCursorReader::Next(CDataStream& ssKey, CDataStream& ssValue)
{
    if (nDone != 0) return nDone;
    while (true) {
        if (pIterator) {
            Dbt datKey;
            Dbt datValue;
            if (pIterator->next(datKey, datValue)) {
                if (datKey.get_data() == nullptr || datValue.get_data() == nullptr) return nDone = 99999;
                ssKey.SetType(SERIAL_DISK);
                ssKey.clear();
                ssKey.write(static_cast<const char*>(datKey.get_data()), datKey.get_size());
                ssValue.SetType(SERIAL_DISK);
                ssValue.clear();
                ssValue.write(static_cast<const char*>(datValue.get_data()), datValue.get_size());
                return 0;
            }
            pIterator.reset();
        }

        int ret = Fill();
        if (ret == DB_BUFFER_SMALL) {
            // The library leaves the cursor where it was: the same step without the buffer.
            unsigned int fFlags = DB_NEXT;
            if (!fPositioned) {
                fFlags = DB_SET_RANGE;
                ssKey.SetType(SERIAL_DISK);
                ssKey.clear();
                ssKey.write(ssSearch.data(), ssSearch.size());
            }
            ret = ReadOneAtCursor(pcursor, ssKey, ssValue, fFlags);
            if (ret != 0) return nDone = ret;
            fPositioned = true;
            return 0;
        }
        if (ret != 0) return nDone = ret;
    }
}

bool CDB::TxnBegin()
{
    if (!pDbHandle || pActiveTxn) return false;
    DbTxn* ptxn = nullptr;
    try {
        int ret = bitdb.dbenv->txn_begin(nullptr, &ptxn, DB_TXN_WRITE_NOSYNC);
        NoteStorageWriteFailure(ret);
        if (ret != 0 || !ptxn) return false;
    } catch (const DbException& e) {
        WriteDebugLog("CDB::TxnBegin() : %s\n", e.what());
        NoteStorageWriteFailure(e.get_errno());
        return false;
    }
    pActiveTxn = ptxn;
    return true;
}

// Commits or aborts the handle's open transaction. The handle forgets the transaction whatever the
// outcome; true only when the library reports success.
bool CDB::EndTxn(bool fCommit)
{
    if (!pDbHandle || !pActiveTxn) return false;
    DbTxn* ptxn = pActiveTxn;
    pActiveTxn = nullptr;
    if (fCommit && pfnDiskFullTest && pfnDiskFullTest(strFileName)) {
        NoteStorageWriteFailure(ENOSPC);
        try {
            ptxn->abort();
        } catch (const DbException& e) {
            WriteDebugLog("CDB::TxnAbort() : %s\n", e.what());
        }
        return false;
    }
    // In a log-write batch a commit that is not due stays in the log buffer (DB_TXN_NOSYNC); a
    // written one (the transaction's own DB_TXN_WRITE_NOSYNC) writes the buffer, and with it every
    // commit before it.
    CLogWriteBatchState* pbatch = fCommit ? LogWriteBatchFor(strFileName) : nullptr;
    const auto timeNow = pbatch ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
    const bool fHoldBack = pbatch && !pbatch->fWriteNext && pbatch->nUnwritten + 1 < pbatch->nMaxCommits &&
                           timeNow - pbatch->timeLastWritten < pbatch->maxAge;
    try {
        const int ret = fCommit ? ptxn->commit(fHoldBack ? DB_TXN_NOSYNC : 0) : ptxn->abort();
        if (fCommit) NoteStorageWriteFailure(ret);
        if (pbatch && ret == 0) {
            if (fHoldBack) {
                pbatch->nUnwritten++;
            } else {
                pbatch->nUnwritten = 0;
                pbatch->timeLastWritten = timeNow;
                pbatch->fWriteNext = false;
                pbatch->fCheckpointDue = true;
            }
        }
        return ret == 0;
    } catch (const DbException& e) {
        WriteDebugLog("%s : %s\n", fCommit ? "CDB::TxnCommit()" : "CDB::TxnAbort()", e.what());
        if (fCommit) NoteStorageWriteFailure(e.get_errno());
        return false;
    }
}

bool CDB::TxnCommit()
{
    return EndTxn(true);
}

bool CDB::TxnAbort()
{
    return EndTxn(false);
}

// Removes what a failed earlier rewrite left under the temporary name: it is never valid data, and
// records found in it must not mix into the new copy.
static void RemoveLeftoverCopy(const boost::filesystem::path& pathRes)
{
    boost::system::error_code ec;
    if (!boost::filesystem::exists(pathRes, ec)) return;
    WriteDebugLog("Removing leftover %s\n", pathRes.string().c_str());
    boost::filesystem::remove(pathRes, ec);
}

// Copies every record of the source handle into the copy, leaving out those that begin with the
// skip prefix and setting "version" to the client version. False on any failure.
static bool CopyRecords(CDB& dbSource, Db& dbCopy, const char* pszSkip)
{
    Dbc* pcursor = dbSource.GetCursor();
    if (!pcursor) {
        WriteDebugLog("CDB::Rewrite() : cannot open a cursor on the source\n");
        return false;
    }
    bool fSuccess = true;
    size_t nSkipLen = pszSkip ? strlen(pszSkip) : 0;
    try {
        while (fSuccess) {
            CDataStream ssKey(SERIAL_DISK, CLIENT_VERSION_NUMBER);
            CDataStream ssValue(SERIAL_DISK, CLIENT_VERSION_NUMBER);
            int ret = dbSource.ReadAtCursor(pcursor, ssKey, ssValue, DB_NEXT);
            if (ret == DB_NOTFOUND) break;
            if (ret != 0) {
                fSuccess = false;
                break;
            }
            if (pszSkip && memcmp(ssKey.data(), pszSkip, std::min(ssKey.size(), nSkipLen)) == 0) continue;
            if (ssKey.size() >= sizeof(VERSION_KEY) &&
                memcmp(ssKey.data(), VERSION_KEY, sizeof(VERSION_KEY)) == 0) {
                ssValue.clear();
                ssValue << CLIENT_VERSION_NUMBER;
            }
            Dbt datKey(ssKey.data(), (u_int32_t)ssKey.size());
            Dbt datValue(ssValue.data(), (u_int32_t)ssValue.size());
            int ret2 = dbCopy.put(nullptr, &datKey, &datValue, DB_NOOVERWRITE);
            std::memset(ssKey.data(), 0, ssKey.size());
            std::memset(ssValue.data(), 0, ssValue.size());
            if (ret2 != 0) fSuccess = false;
        }
    } catch (const DbException& e) {
        WriteDebugLog("CDB::Rewrite() : %s\n", e.what());
        fSuccess = false;
    }
    pcursor->close();
    return fSuccess;
}

// Forces a file's (or a directory's) data to the disk.
static bool SyncPath(const boost::filesystem::path& path, bool fDirectory)
{
    int fd = ::open(path.string().c_str(), O_RDONLY | O_CLOEXEC | (fDirectory ? O_DIRECTORY : 0));
    if (fd < 0) return false;
    bool fOk = (fsync(fd) == 0);
    ::close(fd);
    return fOk;
}

// Puts the closed, complete copy in the place of the file with one rename(2): a crash at any moment
// leaves either the old file or the new one under the name. The copy was written outside the
// environment, so the environment's log holds nothing about it, and its pages carry no log
// sequence numbers: it is a detached file from the start.
static bool ReplaceWithCopy(const boost::filesystem::path& pathFile, const boost::filesystem::path& pathRes)
{
    if (!SyncPath(pathRes, false)) return false;
    if (::rename(pathRes.string().c_str(), pathFile.string().c_str()) != 0) return false;
    if (!SyncPath(pathFile.parent_path(), true))
        WriteDebugLog("CDB::Rewrite() : cannot sync the directory of %s\n", pathFile.string().c_str());
    return true;
}

bool CDB::Rewrite(const std::string& strFile, const char* pszSkip)
{
    while (!fShuttingDown) {
        {
            LOCK(bitdb.cs_db);
            auto mi = bitdb.mapFileRefCount.find(strFile);
            if (mi == bitdb.mapFileRefCount.end() || mi->second == 0) {
                try {
                    bitdb.CloseFileDb(strFile);
                    bitdb.ResetFileLsn(strFile);
                } catch (const DbException& e) {
                    // The file still needs the log (a full disk): it stays as it is, counted.
                    WriteDebugLog("CDB::Rewrite() : %s\n", e.what());
                    NoteStorageWriteFailure(e.get_errno());
                    WriteDebugLog("Rewriting of %s FAILED!\n", strFile.c_str());
                    return false;
                }
                bitdb.mapFileRefCount.erase(strFile);

                bool fSuccess = true;
                WriteDebugLog("Rewriting %s...\n", strFile.c_str());
                std::string strFileRes = strFile + ".rewrite";
                boost::filesystem::path pathFile = bitdb.pathEnv / strFile;
                boost::filesystem::path pathRes = bitdb.pathEnv / strFileRes;
                {
                    CDB db(strFile.c_str(), "r");
                    RemoveLeftoverCopy(pathRes);
                    // The copy has no environment: nothing about it enters the log, so recovery
                    // after a crash can neither replay into it nor stumble over it.
                    Db* pdbCopy = new Db(nullptr, 0);
                    try {
                        int ret = pdbCopy->open(nullptr, pathRes.string().c_str(), "main", DB_BTREE,
                                                DB_CREATE | DB_EXCL, DB_FILE_MODE);
                        if (ret != 0) fSuccess = false;
                    } catch (const DbException& e) {
                        WriteDebugLog("CDB::Rewrite() : %s\n", e.what());
                        fSuccess = false;
                    }
                    if (!fSuccess) {
                        WriteDebugLog("Cannot create database file %s\n", strFileRes.c_str());
                        db.Release();
                        delete pdbCopy;
                    } else {
                        fSuccess = CopyRecords(db, *pdbCopy, pszSkip);
                        db.Release();
                        try {
                            if (fSuccess) bitdb.CloseFileDb(strFile);
                        } catch (const DbException& e) {
                            WriteDebugLog("CDB::Rewrite() : %s\n", e.what());
                            NoteStorageWriteFailure(e.get_errno());
                            fSuccess = false;
                        }
                        try {
                            if (pdbCopy->close(0) != 0) fSuccess = false;
                        } catch (const DbException& e) {
                            WriteDebugLog("CDB::Rewrite() : %s\n", e.what());
                            fSuccess = false;
                        }
                        delete pdbCopy;
                    }
                }
                if (fSuccess) fSuccess = ReplaceWithCopy(pathFile, pathRes);
                if (!fSuccess) WriteDebugLog("Rewriting of %s FAILED!\n", strFileRes.c_str());
                return fSuccess;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}
