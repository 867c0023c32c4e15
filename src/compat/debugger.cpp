/*
 * Forwards each line to one replaceable callback.
 */
#include "compat/debugger.h"

#include <atomic>

namespace {
std::atomic<DebuggerOutputSink> debuggerSink{nullptr};
}

void SetDebuggerOutputSink(DebuggerOutputSink sink)
{
    debuggerSink = sink;
}

void OutputDebuggerLine(const char* pszLine)
{
    // Read once, so the pointer tested is the pointer called even if another thread replaces the
    // sink.
    DebuggerOutputSink sink = debuggerSink;
    if (sink) sink(pszLine);
}
