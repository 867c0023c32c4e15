#include "compat/files.h"

#include <climits>
#include <cstdio>
#include <unistd.h>

bool RenameReplacing(const char* pszSrc, const char* pszDest)
{
    return rename(pszSrc, pszDest) == 0;
}

bool CommitFileToDisk(FILE* file)
{
    if (fflush(file) != 0) return false;
    return fsync(fileno(file)) == 0;
}

std::string GetExecutablePath()
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf));
    if (n <= 0 || n >= (ssize_t)sizeof(buf)) return std::string();
    return std::string(buf, n);
}
