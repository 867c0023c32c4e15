#ifndef SOLVENAR_UTIL_LOG_H
#define SOLVENAR_UTIL_LOG_H

#include <atomic>
#include <cstdarg>
#include <exception>
#include <string>
#include <string_view>

// Flags set by start-up from the options before the worker threads start; atomic, since any thread
// reads them and a signal handler sets the reopen request.
extern std::atomic<bool> fDebugMode;          // "-debug": extra log lines across the system
extern std::atomic<bool> fLogToConsole;       // "-printtoconsole": text goes to standard output
extern std::atomic<bool> fLogToDebugger;      // "-printtodebugger": text also goes to the debugger
extern std::atomic<bool> fLogWithTimestamps;  // "-logtimestamps": lines of debug.log start with UTC time
extern std::atomic<bool> fLogReopenRequested; // the next write to the file reopens it first

// Writes to standard output or to debug.log (see the flags above). Returns the character count of
// the console or file write, negative when that write failed, 0 when the log file cannot be opened.
int WriteDebugLog(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
int WriteDebugLogV(const char* pszFormat, va_list args) __attribute__((format(printf, 1, 0)));
// Writes the text as it is, without formatting or a switch of locale, for the lines of a busy path
// (a text that ends in a line feed ends its line). In the file it takes its place among the other
// lines at once, but reaches the disk with the next other write, the close of the file or the
// process's exit, and within 10 ms at the latest (a kill loses at most that much of such text).
// Returns the character count; an empty text writes nothing.
int WriteDebugLogText(std::string_view strText);

// While one is open on a thread, the lines that thread writes to the file with WriteDebugLog go as
// WriteDebugLogText's do: in their place among the other lines at once, on the disk with the next
// other write (a WriteDebugLog line of any thread outside such a scope writes them first), the
// close of the file or the exit, and within 10 ms at the latest. For a run of many lines under a
// lock that nobody outside the thread hears of before the run ends with a line of its own (an
// import's lines per block and then its count of blocks): a kill loses at most 10 ms of its lines.
// Standard output and the debugger are not affected. Scopes nest.
class CDebugLogGathering
{
public:
    CDebugLogGathering();
    ~CDebugLogGathering();
    CDebugLogGathering(const CDebugLogGathering&) = delete;
    CDebugLogGathering& operator=(const CDebugLogGathering&) = delete;
};

// Logs "ERROR: " and the formatted text followed by a line feed; always returns false.
bool LogError(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));

// Shrinks a debug.log larger than 10,000,000 bytes to its last 200,000 bytes.
void TrimDebugLog();

// Closes the log file; the next write opens it again, in the data directory of that moment, as
// the first write of a process does. For tests, each of which starts that way.
void CloseDebugLogFile();

// Exception reports of thread entry points; pex is the caught standard exception or null.
std::string FormatExceptionReport(const std::exception* pex, const char* pszThread);
void LogExceptionReport(const std::exception* pex, const char* pszThread);
void ReportException(const std::exception* pex, const char* pszThread);
// As ReportException, then rethrows the exception being handled. Call only inside a handler.
[[noreturn]] void ReportExceptionAndRethrow(const std::exception* pex, const char* pszThread);

// The latest warning for the user (strWarningText), read and written under its own lock
// "cs_strWarningText".
std::string GetWarningText();
void SetWarningText(const std::string& strText);

#endif // SOLVENAR_UTIL_LOG_H
