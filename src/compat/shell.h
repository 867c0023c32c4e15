#ifndef SOLVENAR_COMPAT_SHELL_H
#define SOLVENAR_COMPAT_SHELL_H

// Runs the command through /bin/sh (system(3)) and waits for it. Gives the command's exit code
// (decoded from the wait status), 128 + the signal number when a signal ended it, or -1 when no
// shell could be started.
int RunShellCommand(const char* pszCommand);

#endif // SOLVENAR_COMPAT_SHELL_H
