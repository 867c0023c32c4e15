// Reading the debug log in tests: what it receives while some code runs, and how often a
// text stands in what was read.
#ifndef SOLVENAR_TESTS_COMMON_LOGCAPTURE_H
#define SOLVENAR_TESTS_COMMON_LOGCAPTURE_H

#include "util/log.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

// What the debug log receives while f runs: the log goes to standard output for that time, which
// is captured, and back where it went before afterwards (also when f throws). Output written
// before f runs is flushed first, so that it never counts as f's.
inline std::string CaptureDebugLog(const std::function<void()>& f)
{
    const bool fWasConsole = fLogToConsole;
    fflush(stdout);
    fLogToConsole = true;
    testing::internal::CaptureStdout();
    try {
        f();
    } catch (...) {
        fflush(stdout);
        testing::internal::GetCapturedStdout();
        fLogToConsole = fWasConsole;
        throw;
    }
    fflush(stdout);
    std::string str = testing::internal::GetCapturedStdout();
    fLogToConsole = fWasConsole;
    return str;
}

// How many times strPart starts in str (occurrences may overlap).
inline size_t CountOccurrences(const std::string& str, const std::string& strPart)
{
    size_t n = 0;
    for (size_t nPos = str.find(strPart); nPos != std::string::npos; nPos = str.find(strPart, nPos + 1))
        n++;
    return n;
}

#endif // SOLVENAR_TESTS_COMMON_LOGCAPTURE_H
