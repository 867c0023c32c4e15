#include "util/log.h"

#include "common/commalocale.h"
#include "common/commandline.h"
#include "common/tempdir.h"
#include "compat/debugger.h"
#include "util/args.h"
#include "util/datadir.h"
#include "util/time.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each test runs in its own process; this gives it a data directory of its own.
class LogTest : public ::testing::Test
{
protected:
    CTempDirectory dir;
    CScopedEnv envDataHome{"XDG_DATA_HOME", dir.Path().c_str()};

    std::string LogPath() const { return dir / "Solvenar/debug.log"; }
    std::string LogText() const { return ReadWholeFile(LogPath()); }
    // The log's text once it holds nSize bytes, or as it is after 30 s: deferred text has no
    // signal of its arrival, so the file is looked at again and again.
    std::string LogTextOnceItHolds(size_t nSize) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::string strText;
        while ((strText = LogText()).size() < nSize && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return strText;
    }
};

std::vector<std::string> vDebuggerLines;
void RecordDebuggerLine(const char* pszLine)
{
    vDebuggerLines.push_back(pszLine);
}

} // namespace

TEST_F(LogTest, TimestampsOnlyWhereTheFormatEndedTheLastLine)
{
    // A local zone far from UTC shows that the stamps are UTC.
    CScopedEnv envZone("TZ", "EST5");
    tzset();
    fLogWithTimestamps = true;
    SetTimeOverride(1000000000); // 2001-09-09 01:46:40 UTC
    WriteDebugLog("a");
    WriteDebugLog("b\n");
    WriteDebugLog("c\n");
    // A format whose argument ends the line does not count as ending it.
    WriteDebugLog("%s", "d\n");
    WriteDebugLog("e\n");
    WriteDebugLog("f\n");
    EXPECT_EQ(LogText(), "09/09/01 01:46:40 ab\n"
                         "09/09/01 01:46:40 c\n"
                         "09/09/01 01:46:40 d\n"
                         "e\n"
                         "09/09/01 01:46:40 f\n");
}

TEST_F(LogTest, WithoutTimestampsTheTextIsWrittenExactly)
{
    int nRet = WriteDebugLog("x=%d %s\n", 7, "y");
    EXPECT_EQ(nRet, 6);
    EXPECT_EQ(LogText(), "x=7 y\n");
}

TEST_F(LogTest, LinesAreTheSameInEveryLocale)
{
    CCommaLocale comma;
    ASSERT_TRUE(comma.fSet);
    fLogWithTimestamps = true;
    SetTimeOverride(1000000000);
    WriteDebugLog("lastseen=%.1fhrs %g\n", 1.5, 0.5);
    EXPECT_EQ(LogText(), "09/09/01 01:46:40 lastseen=1.5hrs 0.5\n");
    fLogWithTimestamps = false;
    SetTimeOverride(0);
}

TEST_F(LogTest, PlainTextIsWrittenAsItIsAndEndsItsLine)
{
    // A '%' is no format; the stamp is the same in every locale; a text that ends in a line feed
    // ends its line, so the next one is stamped.
    CCommaLocale comma;
    ASSERT_TRUE(comma.fSet);
    fLogWithTimestamps = true;
    SetTimeOverride(1000000000);
    EXPECT_EQ(WriteDebugLogText("rate 100%s %d\n"), 14);
    WriteDebugLog("part ");
    WriteDebugLogText("rest\n");
    WriteDebugLogText("");
    WriteDebugLog("%.1f\n", 1.5);
    EXPECT_EQ(LogText(), "09/09/01 01:46:40 rate 100%s %d\n"
                         "09/09/01 01:46:40 part rest\n"
                         "09/09/01 01:46:40 1.5\n");
    fLogWithTimestamps = false;
    SetTimeOverride(0);

    fLogToConsole = true;
    testing::internal::CaptureStdout();
    WriteDebugLogText("to the console\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "to the console\n");
    fLogToConsole = false;
    EXPECT_EQ(LogText().find("to the console"), std::string::npos);
}

TEST_F(LogTest, PlainTextKeepsItsPlaceAndReachesTheFileUnasked)
{
    // Any other write, and the close, bring it in first.
    WriteDebugLogText("first\n");
    WriteDebugLog("second\n");
    EXPECT_EQ(LogText(), "first\nsecond\n");
    WriteDebugLogText("third\n");
    CloseDebugLogFile();
    EXPECT_EQ(LogText(), "first\nsecond\nthird\n");

    // Alone, it arrives soon.
    WriteDebugLogText("fourth\n");
    EXPECT_EQ(LogTextOnceItHolds(26), "first\nsecond\nthird\nfourth\n");

    // The process's exit brings it in too, also in a forked child. The close first waits until
    // the flusher holds no lock that the child would inherit taken.
    CloseDebugLogFile();
    EXPECT_EXIT(
        {
            WriteDebugLogText("at exit\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(LogText(), "first\nsecond\nthird\nfourth\nat exit\n");
}

TEST_F(LogTest, AChildForkedWhileTheFlusherIsBusyWritesItsLinesAndEnds)
{
    // Each fork comes just after a line was handed to the flusher, which may be waking, waiting
    // or writing then, as in a process that logs busily and starts a child that logs too.
    for (int nRound = 0; nRound < 40; nRound++) {
        for (int i = 0; i < 20; i++)
            WriteDebugLogText("parent\n");
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0; i < 20; i++) {
                WriteDebugLogText("child text\n");
                WriteDebugLog("child line\n");
            }
            std::exit(0);
        }
        // The child ends within the deadline, or the test fails and the child is stopped.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int nStatus = 0;
        pid_t nDone = 0;
        while ((nDone = waitpid(pid, &nStatus, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (nDone == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &nStatus, 0);
            FAIL() << "the child forked in round " << nRound << " hung writing to the log";
        }
        ASSERT_TRUE(WIFEXITED(nStatus)) << nRound;
        ASSERT_EQ(WEXITSTATUS(nStatus), 0) << nRound;
    }
    CloseDebugLogFile();
    const std::string strText = LogText();
    size_t nParent = 0, nChildText = 0, nChildLine = 0;
    std::istringstream in(strText);
    for (std::string strLine; std::getline(in, strLine);) {
        if (strLine == "parent") nParent++;
        if (strLine == "child text") nChildText++;
        if (strLine == "child line") nChildLine++;
    }
    EXPECT_EQ(nParent, 40u * 20u);
    EXPECT_EQ(nChildText, 40u * 20u);
    EXPECT_EQ(nChildLine, 40u * 20u);
}

TEST_F(LogTest, GatheredLinesAreFormattedAsAlwaysAndKeepTheirPlaceBeforeTheNextPlainLine)
{
    // Inside the scope a line is formatted as ever and joins the pending text; the first line
    // written outside brings it in first, and another thread's line outside a scope does too.
    {
        CDebugLogGathering gathering;
        WriteDebugLog("height %d, %s\n", 7, "retarget V1");
        {
            CDebugLogGathering nested;
            WriteDebugLog("nested %.1f\n", 1.5);
        }
        WriteDebugLog("still %s\n", "gathered");
        std::thread([] { WriteDebugLog("other thread\n"); }).join();
        EXPECT_EQ(LogText(), "height 7, retarget V1\nnested 1.5\nstill gathered\nother thread\n");
        WriteDebugLog("after\n");
    }
    WriteDebugLog("Loaded %d blocks\n", 2);
    EXPECT_EQ(LogText(), "height 7, retarget V1\nnested 1.5\nstill gathered\nother thread\nafter\nLoaded 2 blocks\n");
}

TEST_F(LogTest, PlainTextOfManyThreadsArrivesWholeAndInEachThreadsOrder)
{
    // Megabytes of lines from threads at once: more than the flusher lets gather, and more than
    // the writers let wait for it when it falls behind.
    const int nThreads = 4;
    const int nLinesEach = 40000;
    auto Line = [](int t, int i) {
        return "thread " + std::to_string(t) + " line " + std::to_string(i) + " of text\n";
    };
    std::vector<std::thread> vThreads;
    for (int t = 0; t < nThreads; t++)
        vThreads.emplace_back([t, &Line] {
            for (int i = 0; i < nLinesEach; i++)
                WriteDebugLogText(Line(t, i));
        });
    for (std::thread& thread : vThreads)
        thread.join();
    size_t nExpected = 0;
    for (int t = 0; t < nThreads; t++)
        for (int i = 0; i < nLinesEach; i++)
            nExpected += Line(t, i).size();
    // Nothing else writes: the flusher brings the rest in unasked.
    const std::string strText = LogTextOnceItHolds(nExpected);
    ASSERT_EQ(strText.size(), nExpected);
    std::istringstream lines(strText);
    std::string strLine;
    std::vector<int> vNext(nThreads, 0);
    while (std::getline(lines, strLine)) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(strLine.c_str(), "thread %d line %d of text", &t, &i), 2) << strLine;
        ASSERT_TRUE(t >= 0 && t < nThreads) << strLine;
        ASSERT_EQ(i, vNext[t]) << strLine;
        vNext[t]++;
    }
    for (int t = 0; t < nThreads; t++)
        EXPECT_EQ(vNext[t], nLinesEach);
}

TEST_F(LogTest, WritesReachTheFileAtOnce)
{
    WriteDebugLog("first\n");
    EXPECT_EQ(LogText(), "first\n");
    WriteDebugLog("second");
    EXPECT_EQ(LogText(), "first\nsecond");
}

TEST_F(LogTest, LogErrorWritesErrorLineAndGivesFalse)
{
    EXPECT_FALSE(LogError("x %d", 5));
    EXPECT_FALSE(LogError("CheckBlock() : size limits failed"));
    EXPECT_EQ(LogText(), "ERROR: x 5\nERROR: CheckBlock() : size limits failed\n");
}

TEST_F(LogTest, ConsoleOutputCreatesNoLogFile)
{
    fLogToConsole = true;
    testing::internal::CaptureStdout();
    WriteDebugLog("to the console %d\n", 1);
    std::string strOut = testing::internal::GetCapturedStdout();
    EXPECT_EQ(strOut, "to the console 1\n");
    EXPECT_FALSE(PathExists(LogPath()));
}

TEST_F(LogTest, DebuggerGetsCompleteLinesOnly)
{
    vDebuggerLines.clear();
    fLogToDebugger = true;
    SetDebuggerOutputSink(RecordDebuggerLine);
    WriteDebugLog("ab");
    EXPECT_TRUE(vDebuggerLines.empty());
    WriteDebugLog("c\nd");
    EXPECT_EQ(vDebuggerLines, std::vector<std::string>({"abc"}));
    WriteDebugLog("\n\ne\n");
    EXPECT_EQ(vDebuggerLines, std::vector<std::string>({"abc", "d", "", "e"}));
    SetDebuggerOutputSink(nullptr);
    // The file gets the same text.
    EXPECT_EQ(LogText(), "abc\nd\n\ne\n");
}

TEST_F(LogTest, TestNetworkLogsInsideTestnet3)
{
    ParseArguments({"-testnet"});
    GetDataDirectory(false); // the program entry makes the base directory first
    WriteDebugLog("on the test network\n");
    EXPECT_EQ(ReadWholeFile(dir / "Solvenar/testnet3/debug.log"), "on the test network\n");
    EXPECT_FALSE(PathExists(LogPath()));
}

// An unusable -datadir is no data directory, never the working directory: nothing is logged to a
// file (nor trimmed) until a usable one is given, and then the log goes there.
TEST_F(LogTest, UnusableDataDirectoryLogsNowhereUntilAUsableOneIsGiven)
{
    CTempDirectory cwd;
    CScopedWorkingDirectory inCwd(cwd.Path());
    std::string strFile = dir / "not-a-dir";
    WriteWholeFile(strFile, "");
    WriteWholeFile(cwd / "debug.log", std::string(10000001, 'x'));
    ParseArguments({"-datadir=" + strFile});
    EXPECT_EQ(WriteDebugLog("lost\n"), 0);
    TrimDebugLog();
    EXPECT_EQ(ReadWholeFile(cwd / "debug.log").size(), 10000001u);

    CTempDirectory data;
    ParseArguments({"-datadir=" + data.Path()});
    WriteDebugLog("here\n");
    EXPECT_EQ(ReadWholeFile(data / "debug.log"), "here\n");
    EXPECT_EQ(ReadWholeFile(cwd / "debug.log").size(), 10000001u);
}

TEST_F(LogTest, MissingApplicationDataFolderDoesNotLoopAndLogsBelowWorkingDirectory)
{
    // Finding the default directory fails and logs that; the log must not try to find its own
    // file again while it is finding it.
    CTempDirectory cwd;
    CScopedWorkingDirectory inCwd(cwd.Path());
    CScopedEnv noDataHome("XDG_DATA_HOME", nullptr);
    CScopedEnv noHome("HOME", nullptr);
    WriteDebugLog("hello\n");
    WriteDebugLog("again\n");
    EXPECT_EQ(ReadWholeFile(cwd / "Solvenar/debug.log"), "hello\nagain\n");
}

TEST_F(LogTest, ReopenRequestStartsANewFile)
{
    WriteDebugLog("before\n");
    ASSERT_EQ(rename(LogPath().c_str(), (dir / "Solvenar/debug.log.1").c_str()), 0);
    fLogReopenRequested = true;
    WriteDebugLog("after\n");
    EXPECT_FALSE(fLogReopenRequested);
    EXPECT_EQ(LogText(), "after\n");
    EXPECT_EQ(ReadWholeFile(dir / "Solvenar/debug.log.1"), "before\n");
}

TEST_F(LogTest, ReopenRequestsWhileThreadsWriteLoseNoLine)
{
    const int nThreads = 4;
    const int nLinesEach = 300;
    WriteDebugLog("start\n");
    std::atomic<int> nRunning{nThreads};
    std::vector<std::thread> vThreads;
    for (int t = 0; t < nThreads; t++)
        vThreads.emplace_back([t, &nRunning] {
            for (int i = 0; i < nLinesEach; i++)
                WriteDebugLog("thread %d line %d\n", t, i);
            nRunning--;
        });
    // Reopen requests (as the hang-up signal makes them) while the threads write; every reopen
    // opens the same file again, so nothing may be lost or written twice.
    while (nRunning > 0) {
        fLogReopenRequested = true;
        std::this_thread::yield();
    }
    for (std::thread& thread : vThreads)
        thread.join();
    WriteDebugLog("end\n");

    std::istringstream lines(LogText());
    std::string strLine;
    std::set<std::string> setLines;
    int nLines = 0;
    while (std::getline(lines, strLine)) {
        setLines.insert(strLine);
        nLines++;
    }
    EXPECT_EQ(nLines, nThreads * nLinesEach + 2);
    EXPECT_EQ(setLines.size(), static_cast<size_t>(nThreads * nLinesEach + 2));
    for (int t = 0; t < nThreads; t++)
        EXPECT_EQ(setLines.count("thread " + std::to_string(t) + " line " + std::to_string(nLinesEach - 1)), 1u);
}

TEST_F(LogTest, TrimKeepsLastBytesOnlyOfFileAboveTenMillionBytes)
{
    struct Case
    {
        size_t nSize;
        bool fTrimmed;
    };
    for (const Case& c : {Case{10000000, false}, Case{10000001, true}, Case{25000000, true}}) {
        SCOPED_TRACE(c.nSize);
        std::string strContent(c.nSize, 'x');
        // Mark the positions that tell whether the right tail was kept.
        for (size_t i = 0; i < strContent.size(); i += 1000)
            strContent[i] = (char)('a' + (i / 1000) % 26);
        GetDataDirectory(true); // creates the directory
        WriteWholeFile(LogPath(), strContent);
        TrimDebugLog();
        std::string strAfter = LogText();
        if (c.fTrimmed)
            EXPECT_TRUE(strAfter == strContent.substr(c.nSize - 200000));
        else
            EXPECT_EQ(strAfter.size(), c.nSize);
    }
}

TEST_F(LogTest, TrimLeavesMissingFileMissing)
{
    TrimDebugLog();
    EXPECT_FALSE(PathExists(LogPath()));
}

TEST_F(LogTest, ReportWithoutExceptionSetsWarningText)
{
    testing::internal::CaptureStderr();
    ReportException(nullptr, "ThreadMessageHandler()");
    std::string strErr = testing::internal::GetCapturedStderr();

    std::string strWarning = GetWarningText();
    EXPECT_EQ(strWarning.rfind("UNKNOWN EXCEPTION       \n", 0), 0u);
    EXPECT_NE(strWarning.find(" in ThreadMessageHandler()       \n"), std::string::npos);
    std::string strFramed = "\n\n************************\n" + strWarning + "\n";
    EXPECT_EQ(strErr, strFramed);
    EXPECT_EQ(LogText(), strFramed);
}

TEST_F(LogTest, ReportOfStandardExceptionNamesTypeMessageAndProgram)
{
    std::runtime_error e("end of data");
    std::string strReport = FormatExceptionReport(&e, "ProcessMessages()");
    EXPECT_EQ(strReport.rfind("EXCEPTION: ", 0), 0u);
    EXPECT_NE(strReport.find("runtime_error"), std::string::npos);
    EXPECT_NE(strReport.find("       \nend of data       \n"), std::string::npos);
    // The program is this test binary.
    EXPECT_NE(strReport.find("test_util in ProcessMessages()       \n"), std::string::npos);
}

TEST_F(LogTest, ReportAndRethrowPassesTheExceptionOn)
{
    testing::internal::CaptureStderr();
    bool fCaughtAgain = false;
    try {
        try {
            throw std::runtime_error("boom");
        } catch (std::exception& e) {
            ReportExceptionAndRethrow(&e, "ThreadRPCServer()");
        }
    } catch (std::runtime_error& e) {
        fCaughtAgain = std::string(e.what()) == "boom";
    }
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fCaughtAgain);
    EXPECT_NE(GetWarningText().find("boom"), std::string::npos);
}

TEST_F(LogTest, LogExceptionReportOnlyLogs)
{
    LogExceptionReport(nullptr, "x()");
    EXPECT_EQ(LogText(), "\n" + FormatExceptionReport(nullptr, "x()"));
    EXPECT_EQ(GetWarningText(), "");
}
