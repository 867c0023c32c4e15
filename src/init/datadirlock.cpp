#include "init/datadirlock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The lock taken by this process: its file and the descriptor that holds it (-1 before the first
// lock). Never closed: the lock lives as long as the process.
struct CDataDirectoryLock
{
    std::mutex mutex;
    boost::filesystem::path pathLockFile;
    int fd = -1;
    bool fHeld = false;
};

CDataDirectoryLock dataDirectoryLock;

} // namespace

bool LockDataDirectory(const boost::filesystem::path& pathDataDir)
{
    const boost::filesystem::path pathLockFile = pathDataDir / ".lock";
    std::lock_guard<std::mutex> guard(dataDirectoryLock.mutex);
    if (dataDirectoryLock.fHeld) return dataDirectoryLock.pathLockFile == pathLockFile;

    if (dataDirectoryLock.fd < 0 || dataDirectoryLock.pathLockFile != pathLockFile) {
        int fd = open(pathLockFile.string().c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            throw std::runtime_error("cannot open lock file " + pathLockFile.string() + ": " + strerror(errno));
        if (dataDirectoryLock.fd >= 0) close(dataDirectoryLock.fd);
        dataDirectoryLock.fd = fd;
        dataDirectoryLock.pathLockFile = pathLockFile;
    }

    while (flock(dataDirectoryLock.fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return false;
        throw std::runtime_error("cannot lock " + pathLockFile.string() + ": " + strerror(errno));
    }
    dataDirectoryLock.fHeld = true;
    return true;
}

void UnlockDataDirectory()
{
    std::lock_guard<std::mutex> guard(dataDirectoryLock.mutex);
    // Closing the descriptor lets go of the lock.
    if (dataDirectoryLock.fd >= 0) close(dataDirectoryLock.fd);
    dataDirectoryLock.fd = -1;
    dataDirectoryLock.pathLockFile.clear();
    dataDirectoryLock.fHeld = false;
}

bool HoldsDataDirectoryLock()
{
    std::lock_guard<std::mutex> guard(dataDirectoryLock.mutex);
    return dataDirectoryLock.fHeld;
}

bool IsDataDirectoryLocked(const boost::filesystem::path& pathDataDir)
{
    const boost::filesystem::path pathLockFile = pathDataDir / ".lock";
    int fd = open(pathLockFile.string().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int nResult;
    while ((nResult = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    const bool fLocked = nResult != 0 && errno == EWOULDBLOCK;
    // Closing the descriptor lets go of a lock it took.
    close(fd);
    return fLocked;
}
