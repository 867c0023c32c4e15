#ifndef SOLVENAR_COMPAT_DEBUGGER_H
#define SOLVENAR_COMPAT_DEBUGGER_H

// Linux has no debugger output channel: lines sent here are dropped unless a sink is installed
// (tests install one to see what the log sends).
typedef void (*DebuggerOutputSink)(const char* pszLine);

void SetDebuggerOutputSink(DebuggerOutputSink sink);
void OutputDebuggerLine(const char* pszLine);

#endif // SOLVENAR_COMPAT_DEBUGGER_H
