/*
 * Folds a wait status into one shell-style code: exit 3 gives 3, SIGKILL gives 137.
 */
#include "compat/shell.h"

#include <cstdlib>
#include <sys/wait.h>

int RunShellCommand(const char* pszCommand)
{
    int nStatus = system(pszCommand);
    if (nStatus == -1) return -1;
    if (WIFEXITED(nStatus)) return WEXITSTATUS(nStatus);
    if (WIFSIGNALED(nStatus)) return 128 + WTERMSIG(nStatus);
    return -1;
}
