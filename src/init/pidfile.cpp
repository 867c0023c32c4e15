/*
 * Writes the process's pid file and takes it away at the end, both calls sharing the remembered
 * path under one mutex. The removal reads the file back first, so one since rewritten by another
 * process stays.
 */
#include "init/pidfile.h"

#include "util/datadir.h"
#include "util/log.h"

#include <boost/filesystem/operations.hpp>

#include <cstdio>
#include <mutex>

#include <unistd.h>

namespace {

std::mutex mutexPidFile;
boost::filesystem::path pathWrittenPidFile;

} // namespace

void WriteOwnPidFile()
{
    std::lock_guard<std::mutex> guard(mutexPidFile);
    boost::filesystem::path path = GetPidFilePath();
    WritePidFile(path, static_cast<int>(getpid()));
    pathWrittenPidFile = path;
}

void RemoveOwnPidFile()
{
    std::lock_guard<std::mutex> guard(mutexPidFile);
    if (pathWrittenPidFile.empty()) return;
    int nPid = 0;
    FILE* file = fopen(pathWrittenPidFile.string().c_str(), "r");
    if (file) {
        // Zero stands for unreadable content and never equals getpid().
        if (fscanf(file, "%d", &nPid) != 1) nPid = 0;
        fclose(file);
    }
    if (nPid == static_cast<int>(getpid())) {
        // The overload with an error code reports a failure instead of throwing.
        boost::system::error_code ec;
        boost::filesystem::remove(pathWrittenPidFile, ec);
        if (ec) WriteDebugLog("could not remove %s: %s\n", pathWrittenPidFile.string().c_str(), ec.message().c_str());
    }
    pathWrittenPidFile.clear();
}
