#ifndef SOLVENAR_DB_DB_H
#define SOLVENAR_DB_DB_H

#include "db/dbenv.h"
#include "serialize/serialize.h"
#include "serialize/streams.h"
#include "util/check.h"
#include "util/version.h"

#include <db_cxx.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

// Asked by a handle's release whether the node is still catching up with the chain (the block
// index is then checkpointed less often). Set by the chain code; null counts as "no".
extern bool (*pfnIsInitialSync)();

// A seam for tests of a full disk: asked with the file's name before every record write and erase
// and every transaction commit of a handle; true makes the operation fail as the library does when
// the disk is full (a commit then aborts the transaction). Null, never asked, in the program.
extern bool (*pfnDiskFullTest)(const std::string& strFile);

// A write that the storage refused, for the user. Notes the system's error (errno, or the positive
// code a library call returned; zero and the library's own negative codes are ignored) as this
// thread's last write failure; a full disk (ENOSPC, EDQUOT) also sets the disk-space warning
// that the status bar and "getinfo" show. Any thread.
void NoteStorageWriteFailure(int nErrno);

// The system's error in words, as the user reads it after "could not be written: " ("no space
// left on device"); "an unknown error" for 0.
std::string DescribeStorageError(int nErrno);

// DescribeStorageError of this thread's last noted write failure.
std::string LastStorageWriteFailureText();

// While one is open, the transactions that this thread commits on the named file leave their log
// records in the environment's in-memory log buffer instead of writing them to the log file at each
// commit: every nMaxCommits-th commit, and the first one nMaxMillis after the last written, is
// written as usual, and it carries every commit before it to the system (the log is written in
// order, so what reaches the file is always a prefix of the commits). The releases of this thread's
// handles on the file leave their checkpoint to the release after a written commit. Meant for a run
// of many small transactions that nobody outside the thread hears of until the run ends (a block
// import under the chain's lock): a killed process then loses at most the last unwritten commits,
// whole transactions from the end, never one in the middle, and never any that another thread's
// commit or the library wrote out meanwhile. The file the records name must hold their data before
// each commit, as without a batch. Whoever ends the run makes its last commits written (WriteOut).
// Nested batches on one thread are one batch. Other threads and other files are not affected.
class CLogWriteBatch
{
public:
    CLogWriteBatch(const std::string& strFile, int nMaxCommits, int64_t nMaxMillis);
    ~CLogWriteBatch();
    CLogWriteBatch(const CLogWriteBatch&) = delete;
    CLogWriteBatch& operator=(const CLogWriteBatch&) = delete;

    // Whether commits of this batch are still only in the log buffer.
    bool HasUnwrittenCommits() const;
    // Makes the next commit of this thread on the file a written one (whatever the counts say).
    void WriteWithNextCommit();
    // Writes the log buffer, and syncs the log file, when commits are unwritten; a failure is
    // logged and noted as a write failure (the commits then stay for the next written commit of
    // any thread, the next checkpoint or the file's flush). The closing of the outermost batch
    // does it too, after a log line, for a run that did not end with a written commit.
    void WriteOut();
};

// A handle on one database file of the shared environment: a single btree database "main" whose
// keys and values are serialized records (SERIAL_DISK, CLIENT_VERSION_NUMBER). The database object
// behind the handle is shared by every handle of the file and owned by the environment. A handle
// belongs to one thread and lives for one operation or one database transaction.
class CDB
{
public:
    // The file's shared database object; null when the handle has none.
    Db* pDbHandle;

protected:
    std::string strFileName;

public:
    // The handle's open transaction; null when there is none.
    DbTxn* pActiveTxn;

protected:
    bool fReadOnly;
    // Set by DeferCheckpoint and SyncLogAtRelease.
    bool fDeferCheckpoint = false;
    bool fSyncLogAtRelease = false;

public:
    // The mode text: "+" or "w" allows writes, "c" creates the file (and its "version" record).
    // A null file name gives a handle without database. Throws std::runtime_error ("env open
    // failed", "CDB() : can't open database file %s, error %d") or the library's DbException.
    explicit CDB(const char* pszFile, const char* pszMode = "r+");
    ~CDB();

    CDB(const CDB&) = delete;
    CDB& operator=(const CDB&) = delete;

    // Ends the handle's use of the file; an open transaction is aborted first.
    void Release();

    // The release then leaves its checkpoint to a later handle or to the file's flush, and costs
    // no disk sync. Meant for a handle of small writes that each commit on their own (or in a
    // transaction the handle commits): a committed change is in the environment's log, which the
    // library writes out at every commit, and the next open after a killed process replays the
    // log into the file (the environment opens with recovery).
    void DeferCheckpoint() { fDeferCheckpoint = true; }

    // The release then syncs the environment's log, which holds every change committed, instead
    // of forcing a checkpoint: what the handle committed outlasts a crash of the system too (the
    // next open's recovery replays the log), for one sync where a checkpoint costs several. Moving
    // the changes into the file itself is left to the checkpoint of the idle file's flush.
    void SyncLogAtRelease() { fSyncLogAtRelease = true; }

    // Typed record operations. Keys are serialized tuples whose first element is the record-type
    // text. Each runs inside the handle's open transaction, if any. A library error is a failure
    // whether the environment returns codes or throws: the exception is logged, not passed on.

    // The record under the key, decoded into value; false when absent, undecodable or unreadable.
    template <typename K, typename T> bool Read(const K& key, T& value)
    {
        if (!pDbHandle) return false;

        CRecordBytes keyBytes(key);

        Dbt datValue;
        datValue.set_flags(DB_DBT_MALLOC);
        int ret;
        try {
            ret = pDbHandle->get(pActiveTxn, keyBytes.Get(), &datValue, 0);
        } catch (const DbException& e) {
            LogLibraryException("CDB::Read()", e);
            WipeAndFree(datValue);
            return false;
        }
        if (datValue.get_data() == nullptr) return false;

        bool fResult;
        try {
            CDataStream ssValue((const char*)datValue.get_data(),
                                (const char*)datValue.get_data() + datValue.get_size(), SERIAL_DISK,
                                CLIENT_VERSION_NUMBER);
            ssValue >> value;
            fResult = (ret == 0);
        } catch (const std::exception&) {
            fResult = false;
        }
        WipeAndFree(datValue);
        return fResult;
    }

    // Stores the record; false when the library refuses (or the key exists and !fOverwrite).
    template <typename K, typename T> bool Write(const K& key, const T& value, bool fOverwrite = true)
    {
        if (!pDbHandle) return false;
        if (fReadOnly) ALWAYS_ASSERT(!"Write called on database in read-only mode");
        if (pfnDiskFullTest && pfnDiskFullTest(strFileName)) {
            NoteStorageWriteFailure(ENOSPC);
            return false;
        }

        CRecordBytes keyBytes(key);
        CRecordBytes valueBytes(value);
        try {
            int ret = pDbHandle->put(pActiveTxn, keyBytes.Get(), valueBytes.Get(),
                                     (fOverwrite ? 0 : DB_NOOVERWRITE));
            NoteStorageWriteFailure(ret);
            return (ret == 0);
        } catch (const DbException& e) {
            LogLibraryException("CDB::Write()", e);
            NoteStorageWriteFailure(e.get_errno());
            return false;
        }
    }

    // Removes the record; a missing record counts as removed.
    template <typename K> bool Erase(const K& key)
    {
        if (!pDbHandle) return false;
        if (fReadOnly) ALWAYS_ASSERT(!"Erase called on database in read-only mode");
        if (pfnDiskFullTest && pfnDiskFullTest(strFileName)) {
            NoteStorageWriteFailure(ENOSPC);
            return false;
        }

        CRecordBytes keyBytes(key);
        try {
            int ret = pDbHandle->del(pActiveTxn, keyBytes.Get(), 0);
            NoteStorageWriteFailure(ret);
            return (ret == 0 || ret == DB_NOTFOUND);
        } catch (const DbException& e) {
            LogLibraryException("CDB::Erase()", e);
            NoteStorageWriteFailure(e.get_errno());
            return false;
        }
    }

    // Whether a record with the key exists; the value is not read. A library error answers false.
    template <typename K> bool Exists(const K& key)
    {
        if (!pDbHandle) return false;

        CRecordBytes keyBytes(key);
        try {
            int ret = pDbHandle->exists(pActiveTxn, keyBytes.Get(), 0);
            return (ret == 0);
        } catch (const DbException& e) {
            LogLibraryException("CDB::Exists()", e);
            return false;
        }
    }

    // A cursor on the database, opened outside any transaction; the caller closes it. Null when
    // the handle has no database or the library refuses.
    Dbc* GetCursor();

    // Reads at the cursor with the positioning operation. For DB_SET, DB_SET_RANGE, DB_GET_BOTH and
    // DB_GET_BOTH_RANGE the unread bytes of ssKey (and, for the last two, of ssValue) are the
    // search key (value). Returns 0 with both streams holding the record, the library's code
    // (DB_NOTFOUND at the end; also the code of a thrown library error), or 99999 when a key or
    // value came back without data.
    int ReadAtCursor(Dbc* pcursor, CDataStream& ssKey, CDataStream& ssValue, unsigned int fFlags = DB_NEXT);

    // Reads the records of a cursor in key order, many at a time: each read of the library fills a
    // buffer of a fixed size with as many whole records as fit, and Next hands them out one by one.
    // A record larger than the buffer is read on its own, as ReadAtCursor reads it. Meant for a
    // scan over many records (the block index at start-up). The cursor stays the caller's; it must
    // not be moved otherwise while the reader is used. The buffer's bytes are overwritten with
    // zeros when the reader goes.
    class CBulkCursorReader
    {
    public:
        // Bytes of the buffer (a multiple of the library's 1024 bytes, and at least a page).
        static constexpr size_t BUFFER_BYTES = 1 << 20;

        // The first record handed out is the first at or after the unread bytes of ssSearch.
        CBulkCursorReader(Dbc* pcursor, const CDataStream& ssSearch);
        ~CBulkCursorReader();
        CBulkCursorReader(const CBulkCursorReader&) = delete;
        CBulkCursorReader& operator=(const CBulkCursorReader&) = delete;

        // The next record into ssKey and ssValue. Returns as ReadAtCursor does: 0 with both streams
        // holding the record, the library's code (DB_NOTFOUND after the last record; also the code
        // of a thrown library error, which is logged), or 99999 when a key or value came back
        // without data. After a code other than 0 the reader hands out nothing more.
        int Next(CDataStream& ssKey, CDataStream& ssValue);

    private:
        // Fills the buffer with the next records; 0 or the code Next returns.
        int Fill();

        Dbc* pcursor;
        // The search key, until the first read has positioned the cursor.
        CDataStream ssSearch;
        bool fPositioned = false;
        int nDone = 0;
        std::unique_ptr<char[]> pchBuffer;
        Dbt datBuffer;
        // The records of the buffer not yet handed out; null when it holds none.
        std::unique_ptr<DbMultipleKeyDataIterator> pIterator;
    };

    bool TxnBegin();
    bool TxnCommit();
    bool TxnAbort();

    // Writes the "version" record (with overwrite).
    bool WriteVersion(int nVersion) { return Write(std::string("version"), nVersion); }

    // Replaces the file by a fresh copy of its records, leaving out those whose key starts with
    // the skip prefix (when given) and setting "version" to CLIENT_VERSION_NUMBER. Waits until no
    // handle uses the file; false at shutdown or on any failure, the original then staying.
    static bool Rewrite(const std::string& strFile, const char* pszSkip = nullptr);

private:
    bool EndTxn(bool fCommit);

    // ReadAtCursor's read, for a cursor of any handle.
    static int ReadOneAtCursor(Dbc* pcursor, CDataStream& ssKey, CDataStream& ssValue, unsigned int fFlags);

    // Logs a library error that a record operation turns into a failure.
    static void LogLibraryException(const char* pszFunction, const DbException& e);

    // An object serialized as the key or the value of a record (SERIAL_DISK,
    // CLIENT_VERSION_NUMBER), with the Dbt through which the library reads it. The bytes may hold
    // private keys: they are overwritten with zeros when this goes out of scope, also when the
    // library throws. The buffer is taken at the form's exact size, so that it grows no copy and its
    // wiping costs no more than its bytes.
    class CRecordBytes
    {
    public:
        template <typename T> explicit CRecordBytes(const T& obj) : ss(SERIAL_DISK, CLIENT_VERSION_NUMBER)
        {
            // At least one byte, so that an empty form too hands the library a real address.
            ss.reserve(std::max<size_t>(1, SerializedSize(obj, SERIAL_DISK, CLIENT_VERSION_NUMBER)));
            ss << obj;
            dat.set_data(ss.data());
            dat.set_size((u_int32_t)ss.size());
        }
        ~CRecordBytes()
        {
            if (!ss.empty()) std::memset(ss.data(), 0, ss.size());
        }
        CRecordBytes(const CRecordBytes&) = delete;
        CRecordBytes& operator=(const CRecordBytes&) = delete;

        Dbt* Get() { return &dat; }

    private:
        CDataStream ss;
        Dbt dat;
    };

    // Overwrites a buffer the library allocated for the handle with zeros and frees it.
    static void WipeAndFree(Dbt& dat)
    {
        if (dat.get_data()) {
            std::memset(dat.get_data(), 0, dat.get_size());
            std::free(dat.get_data());
            dat.set_data(nullptr);
        }
    }
};

#endif // SOLVENAR_DB_DB_H
