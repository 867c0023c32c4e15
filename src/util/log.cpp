#include "util/log.h"

#include "compat/debugger.h"
#include "compat/files.h"
#include "util/classiclocale.h"
#include "util/datadir.h"
#include "util/strencodings.h"
#include "util/sync.h"
#include "util/time.h"

#include <boost/filesystem/path.hpp>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <cstdio>
#include <cstring>
#include <typeinfo>
#include <vector>

std::atomic<bool> fDebugMode{false};
std::atomic<bool> fLogToConsole{false};
std::atomic<bool> fLogToDebugger{false};
std::atomic<bool> fLogWithTimestamps{false};
std::atomic<bool> fLogReopenRequested{false};

namespace {

// The open log file; once open it stays open for the life of the process.
std::atomic<FILE*> fileout{nullptr};
// Whether the previous write to the file ended a line. Guarded by LogFileMutex.
bool fStartedNewLine = true;

// A mutex whose waiter spins a little before it sleeps: the log's mutex is held for a few
// appends at a time, but taken by every thread that logs, often at once (each RPC call logs a
// line), and a waiter put to sleep costs both threads a system call.
class CLogFileMutex
{
public:
    CLogFileMutex()
    {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ADAPTIVE_NP);
        pthread_mutex_init(&mutex, &attr);
        pthread_mutexattr_destroy(&attr);
    }
    CLogFileMutex(const CLogFileMutex&) = delete;
    CLogFileMutex& operator=(const CLogFileMutex&) = delete;

    void lock() { pthread_mutex_lock(&mutex); }
    void unlock() { pthread_mutex_unlock(&mutex); }
    bool try_lock() { return pthread_mutex_trylock(&mutex) == 0; }

private:
    pthread_mutex_t mutex;
};
using CLogFileLock = std::unique_lock<CLogFileMutex>;

// Guards the writes to the log file. Built on first use, so that a write from the static
// initialisation of another file finds it; never destroyed, so that a write during exit does too.
CLogFileMutex& LogFileMutex()
{
    static CLogFileMutex* pmutex = new CLogFileMutex();
    return *pmutex;
}

// Held while the file is written to, opened again or closed. Taken under LogFileMutex, which the
// flusher thread then lets go while it writes, so that the writers of deferred text need not wait
// for the file; every other write to the file still comes after the flusher's. Built and kept as
// LogFileMutex.
std::mutex& LogFileWriteMutex()
{
    static std::mutex* pmutex = new std::mutex();
    return *pmutex;
}

CRecursiveMutex& DebuggerBufferMutex()
{
    static CRecursiveMutex* pmutex = new CRecursiveMutex();
    return *pmutex;
}

std::string& DebuggerBuffer()
{
    static std::string* pstr = new std::string();
    return *pstr;
}

CRecursiveMutex cs_strWarningText;
std::string strWarningText;

// Set while this thread works out the log file's path. Finding the data directory may log; such a
// write finds the file not open yet and skips it instead of starting the search over.
thread_local bool fFindingLogPath = false;

// The path of debug.log, or false when it cannot be worked out now.
bool FindLogFilePath(boost::filesystem::path& pathRet)
{
    if (fFindingLogPath) return false;
    fFindingLogPath = true;
    bool fOk = true;
    try {
        // Without a data directory there is no log file: the name alone would land in the working
        // directory.
        const boost::filesystem::path& pathDataDir = GetDataDirectory(true);
        if (pathDataDir.empty())
            fOk = false;
        else
            pathRet = pathDataDir / "debug.log";
    } catch (...) {
        fOk = false;
    }
    fFindingLogPath = false;
    return fOk;
}

// Text given to WriteDebugLogText that is not in the file yet, in the order written, time stamps
// included. Every other write to the file, the close and the process's exit write it out first, so
// that each line keeps its place; the flusher thread writes it within LOG_PENDING_DELAY otherwise.
// Guarded by LogFileMutex; built on first use and never destroyed, as the mutex.
std::string& PendingText()
{
    static std::string* pstr = new std::string();
    return *pstr;
}
// Signalled when text joins the pending text. A forked child gets a fresh one (see
// StartFlusherLocked): its copy of the parent's still names the parent's waiting flusher, and a
// signal to it would wait for that thread, which the child does not have.
std::condition_variable_any*& PendingTextAddedSlot()
{
    static std::condition_variable_any* pcond = new std::condition_variable_any();
    return pcond;
}
std::condition_variable_any& PendingTextAdded()
{
    return *PendingTextAddedSlot();
}
constexpr auto LOG_PENDING_DELAY = std::chrono::milliseconds(10);
// More pending text than this has the flusher write it at once, without waiting out the delay.
constexpr size_t MAX_LOG_PENDING_BYTES = 65536;
// More than this, when the flusher falls behind (a slow disk), is written by the writer itself:
// the pending text stays bounded. Below it no writer waits for the file, which a busy RPC server's
// threads, each logging every call, would otherwise all do behind the one that writes.
constexpr size_t MAX_LOG_PENDING_BYTES_UNWRITTEN = 16 * MAX_LOG_PENDING_BYTES;
// Whether this process runs the flusher thread (a forked child does not). Guarded by LogFileMutex.
bool fFlusherRunning = false;

// Writes the pending text to the file. Under LogFileMutex and LogFileWriteMutex.
void WritePendingLocked()
{
    std::string& strPending = PendingText();
    if (strPending.empty()) return;
    FILE* file = fileout.load();
    if (file) fwrite(strPending.data(), 1, strPending.size(), file);
    strPending.clear();
}

void WritePendingAtExit()
{
    CLogFileLock lock(LogFileMutex());
    std::lock_guard<std::mutex> lockWrite(LogFileWriteMutex());
    WritePendingLocked();
}

[[noreturn]] void ThreadFlushPendingText()
{
    CLogFileLock lock(LogFileMutex());
    // Kept where a forked child still finds it (the thread's stack is gone there), as the pending
    // text is: the buffers change places below.
    static std::string* const pstrOut = new std::string();
    std::string& strOut = *pstrOut;
    for (;;) {
        while (PendingText().empty())
            PendingTextAdded().wait(lock);
        // Lets the lines of a busy moment gather into one write, unless they are many already.
        const auto timeWrite = std::chrono::steady_clock::now() + LOG_PENDING_DELAY;
        while (PendingText().size() <= MAX_LOG_PENDING_BYTES &&
               PendingTextAdded().wait_until(lock, timeWrite) == std::cv_status::no_timeout) {
        }
        // Another write to the file may have taken it meanwhile.
        if (PendingText().empty()) continue;
        // The text is taken out (the buffers change places, so neither is allocated again) and
        // written without LogFileMutex: new text can be added meanwhile.
        strOut.clear();
        strOut.swap(PendingText());
        std::unique_lock<std::mutex> lockWrite(LogFileWriteMutex());
        FILE* file = fileout.load();
        lock.unlock();
        if (file) fwrite(strOut.data(), 1, strOut.size(), file);
        lockWrite.unlock();
        lock.lock();
    }
}

// Starts the flusher thread unless it runs. False when it cannot run: the caller then writes at
// once. Under LogFileMutex.
bool StartFlusherLocked()
{
    if (fFlusherRunning) return true;
    static std::once_flag onceRegistered;
    std::call_once(onceRegistered, [] {
        std::atexit(WritePendingAtExit);
        // The fork happens with both of the log's mutexes held by the forking thread, so that the
        // child's copies are not held by a thread it does not have (the flusher, in the middle of
        // a write). A forked child has no flusher thread until its first deferred write starts
        // one; its copy of the pending text is the parent's to write.
        pthread_atfork(
            [] {
                LogFileMutex().lock();
                LogFileWriteMutex().lock();
            },
            [] {
                LogFileWriteMutex().unlock();
                LogFileMutex().unlock();
            },
            [] {
                fFlusherRunning = false;
                PendingText().clear();
                // The copy is left as it is, and kept reachable: it is not destroyed, only unused.
                struct CLeftCopy
                {
                    std::condition_variable_any* pcond;
                    CLeftCopy* pnext;
                };
                static CLeftCopy* pleft = nullptr;
                pleft = new CLeftCopy{PendingTextAddedSlot(), pleft};
                PendingTextAddedSlot() = new std::condition_variable_any();
                LogFileWriteMutex().unlock();
                LogFileMutex().unlock();
            });
    });
    try {
        std::thread(ThreadFlushPendingText).detach();
    } catch (const std::system_error&) {
        return false;
    }
    fFlusherRunning = true;
    return true;
}

// Writes to the log file through write(file), under LogFileMutex: the file is opened on first use
// and reopened when asked (0 when it cannot be opened now), the pending text goes first, and a line
// starts with its time stamp when they are on. pszText/nTextLen, the format or the text to be
// written, tell whether it ends its line. With fDeferred the stamp and the text join the pending
// text instead (write is not called), unless the flusher cannot run.
template <typename Write>
int WriteToLogFileWith(const char* pszText, size_t nTextLen, Write write, bool fDeferred = false)
{
    // The path is worked out before the file mutex is taken: the data directory has a lock of its
    // own, under which it may log.
    if (!fileout.load()) {
        boost::filesystem::path pathLog;
        if (!FindLogFilePath(pathLog)) return 0;
        CLogFileLock lock(LogFileMutex());
        if (!fileout.load()) {
            FILE* file = fopen(pathLog.string().c_str(), "a");
            if (!file) return 0;
            setbuf(file, nullptr); // unbuffered: every write reaches the file at once
            fileout = file;
        }
    }

    // The path is found before the mutex is taken (as above); whether the request still stands is
    // decided under it, so that of two writers that saw it only one reopens.
    boost::filesystem::path pathReopen;
    bool fReopen = fLogReopenRequested.load() && FindLogFilePath(pathReopen);

    CLogFileLock lock(LogFileMutex());
    // Taken for whatever reaches the file; text that only joins the pending text goes without it.
    std::unique_lock<std::mutex> lockWrite(LogFileWriteMutex(), std::defer_lock);
    if (fReopen && fLogReopenRequested.exchange(false)) {
        lockWrite.lock();
        // What was written before the request belongs to the file as it was.
        WritePendingLocked();
        FILE* file = freopen(pathReopen.string().c_str(), "a", fileout.load());
        // A failed reopen has closed the old stream: forget it, so that the next write opens again.
        fileout = file;
        if (!file) return 0;
        setbuf(file, nullptr);
        // The file opened again begins with a new line (and its time stamp).
        fStartedNewLine = true;
    }
    FILE* file = fileout.load();
    if (!file) return 0;

    std::string& strPending = PendingText();
    if (fDeferred && !StartFlusherLocked()) fDeferred = false;
    if (!fDeferred) {
        if (!lockWrite.owns_lock()) lockWrite.lock();
        WritePendingLocked();
    }
    const bool fWasEmpty = strPending.empty();
    if (fLogWithTimestamps && fStartedNewLine) {
        const CClassicLocaleScope classic; // the same date in every locale, also for a plain text
        const std::string strStamp = FormatDateTime("%x %H:%M:%S", GetUnixTime()) + " ";
        if (fDeferred)
            strPending += strStamp;
        else
            fputs(strStamp.c_str(), file);
    }
    if (nTextLen > 0) {
        // Stored only when it changes: every writer passes here, and a store of the same value
        // would still take the flag's cache line away from the other cores that log.
        const bool fEndsLine = pszText[nTextLen - 1] == '\n';
        if (fStartedNewLine != fEndsLine) fStartedNewLine = fEndsLine;
    }
    if (!fDeferred) return write(file);

    const size_t nBefore = strPending.size();
    strPending.append(pszText, nTextLen);
    if (strPending.size() > MAX_LOG_PENDING_BYTES_UNWRITTEN) {
        if (!lockWrite.owns_lock()) lockWrite.lock();
        WritePendingLocked();
    } else if (fWasEmpty || (nBefore <= MAX_LOG_PENDING_BYTES && strPending.size() > MAX_LOG_PENDING_BYTES)) {
        lock.unlock();
        PendingTextAdded().notify_one();
    }
    return static_cast<int>(nTextLen);
}

// The open CDebugLogGathering scopes of this thread.
thread_local int nGatheringScopes = 0;

int WriteToLogFile(const char* pszFormat, va_list args)
{
    if (nGatheringScopes > 0) {
        const std::string strText = FormatStringV(pszFormat, args);
        if (strText.empty()) return 0;
        return WriteToLogFileWith(
            strText.data(), strText.size(),
            [&](FILE* file) {
                const size_t nWritten = fwrite(strText.data(), 1, strText.size(), file);
                return nWritten == strText.size() ? static_cast<int>(nWritten) : -1;
            },
            true);
    }
    return WriteToLogFileWith(pszFormat, strlen(pszFormat),
                              [&](FILE* file) { return vfprintf(file, pszFormat, args); });
}

void WriteToDebugger(const char* pszFormat, va_list args)
{
    CScopedLock lock(DebuggerBufferMutex(), "cs_debuggerBuffer", __FILE__, __LINE__);
    std::string& strBuffer = DebuggerBuffer();
    strBuffer += FormatStringV(pszFormat, args);

    std::string::size_type nLineStart = 0;
    std::string::size_type nLineEnd;
    while ((nLineEnd = strBuffer.find('\n', nLineStart)) != std::string::npos) {
        OutputDebuggerLine(strBuffer.substr(nLineStart, nLineEnd - nLineStart).c_str());
        nLineStart = nLineEnd + 1;
    }
    strBuffer.erase(0, nLineStart);
}

// WriteToDebugger with its arguments in place.
void WriteToDebuggerText(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
void WriteToDebuggerText(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    WriteToDebugger(pszFormat, args);
    va_end(args);
}

} // namespace

CDebugLogGathering::CDebugLogGathering()
{
    nGatheringScopes++;
}

CDebugLogGathering::~CDebugLogGathering()
{
    nGatheringScopes--;
}

int WriteDebugLogV(const char* pszFormat, va_list args)
{
    const CClassicLocaleScope classic; // the same line in every locale
    int nRet = 0;
    va_list argsCopy;
    va_copy(argsCopy, args);
    if (fLogToConsole)
        nRet = vprintf(pszFormat, argsCopy);
    else
        nRet = WriteToLogFile(pszFormat, argsCopy);
    va_end(argsCopy);

    if (fLogToDebugger) {
        va_copy(argsCopy, args);
        WriteToDebugger(pszFormat, argsCopy);
        va_end(argsCopy);
    }
    return nRet;
}

int WriteDebugLogText(std::string_view strText)
{
    if (strText.empty()) return 0; // not even a time stamp
    int nRet = 0;
    if (fLogToConsole)
        nRet = static_cast<int>(fwrite(strText.data(), 1, strText.size(), stdout));
    else
        nRet = WriteToLogFileWith(
            strText.data(), strText.size(),
            [&](FILE* file) {
                // One write of the whole text (the file is unbuffered); a failed one counts negative.
                const size_t nWritten = fwrite(strText.data(), 1, strText.size(), file);
                return nWritten == strText.size() ? static_cast<int>(nWritten) : -1;
            },
            true);
    if (fLogToDebugger) {
        const std::string str(strText);
        WriteToDebuggerText("%s", str.c_str());
    }
    return nRet;
}

int WriteDebugLog(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    int nRet = WriteDebugLogV(pszFormat, args);
    va_end(args);
    return nRet;
}

bool LogError(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    std::string strMessage = FormatStringV(pszFormat, args);
    va_end(args);
    WriteDebugLog("ERROR: %s\n", strMessage.c_str());
    return false;
}

void CloseDebugLogFile()
{
    CLogFileLock lock(LogFileMutex());
    std::lock_guard<std::mutex> lockWrite(LogFileWriteMutex());
    WritePendingLocked();
    FILE* file = fileout.exchange(nullptr);
    if (file) fclose(file);
    fStartedNewLine = true;
    fLogReopenRequested = false;
}

void TrimDebugLog()
{
    static const int64_t nTrimAbove = 10000000;
    static const int64_t nKeep = 200000;

    const boost::filesystem::path& pathDataDir = GetDataDirectory(true);
    if (pathDataDir.empty()) return;
    boost::filesystem::path pathLog = pathDataDir / "debug.log";
    FILE* file = fopen(pathLog.string().c_str(), "r");
    if (!file) return;
    int64_t nLength = GetFileLength(file);
    if (nLength <= nTrimAbove) {
        fclose(file);
        return;
    }
    std::vector<char> vch(nKeep, 0);
    size_t nRead = 0;
    if (fseeko(file, -(off_t)nKeep, SEEK_END) == 0) nRead = fread(vch.data(), 1, vch.size(), file);
    fclose(file);
    if (nRead == 0) return;

    file = fopen(pathLog.string().c_str(), "w");
    if (file) {
        fwrite(vch.data(), 1, nRead, file);
        fclose(file);
    }
}

std::string FormatExceptionReport(const std::exception* pex, const char* pszThread)
{
    std::string strModule = GetExecutablePath();
    if (pex)
        return FormatString("EXCEPTION: %s       \n%s       \n%s in %s       \n", typeid(*pex).name(),
                            pex->what(), strModule.c_str(), pszThread);
    return FormatString("UNKNOWN EXCEPTION       \n%s in %s       \n", strModule.c_str(), pszThread);
}

void LogExceptionReport(const std::exception* pex, const char* pszThread)
{
    std::string strMessage = FormatExceptionReport(pex, pszThread);
    WriteDebugLog("\n%s", strMessage.c_str());
}

void ReportException(const std::exception* pex, const char* pszThread)
{
    std::string strMessage = FormatExceptionReport(pex, pszThread);
    WriteDebugLog("\n\n************************\n%s\n", strMessage.c_str());
    fprintf(stderr, "\n\n************************\n%s\n", strMessage.c_str());
    SetWarningText(strMessage);
}

void ReportExceptionAndRethrow(const std::exception* pex, const char* pszThread)
{
    ReportException(pex, pszThread);
    throw;
}

std::string GetWarningText()
{
    LOCK(cs_strWarningText);
    return strWarningText;
}

void SetWarningText(const std::string& strText)
{
    LOCK(cs_strWarningText);
    strWarningText = strText;
}
