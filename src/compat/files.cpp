/*
 * Wraps the Linux calls for renaming files, forcing them to disk and locating the running
 * executable. After a rename, SyncDirectory on the parent folder makes the new name durable, which
 * CommitFileToDisk does not do for it.
 */
#include "compat/files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

bool RenameReplacing(const char* pszSrc, const char* pszDest)
{
    return rename(pszSrc, pszDest) == 0;
}

bool RenameNoReplace(const char* pszSrc, const char* pszDest)
{
    if (renameat2(AT_FDCWD, pszSrc, AT_FDCWD, pszDest, RENAME_NOREPLACE) == 0) return true;
    // File systems without the flag: a hard link never replaces an existing name either.
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (link(pszSrc, pszDest) != 0) return false;
    // Until this call the file has both names, so it is never without one.
    unlink(pszSrc);
    return true;
}

bool SyncDirectory(const char* pszDirectory)
{
    int fd = open(pszDirectory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool fOk = fsync(fd) == 0;
    close(fd);
    return fOk;
}

bool CommitFileToDisk(FILE* file)
{
    // fsync covers only what the kernel has received, so the C buffer must be emptied first.
    if (fflush(file) != 0) return false;
    return fsync(fileno(file)) == 0;
}

std::string GetExecutablePath()
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf));
    // readlink cuts a long path silently and adds no terminator, so a full buffer is treated as a
    // failure and the length is passed on explicitly.
    if (n <= 0 || n >= (ssize_t)sizeof(buf)) return std::string();
    return std::string(buf, n);
}
