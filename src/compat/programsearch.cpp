/*
 * Turns a bare program name into an absolute path by testing one directory after another, the
 * application's own first. The first match wins, and FindProgramOnPath merely supplies the list
 * from the environment.
 */
#include "compat/programsearch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// An absolute directory and the name joined, when that is an executable regular file.
bool IsExecutableIn(const std::string& directory, const std::string& name, std::string& pathOut)
{
    if (directory.empty() || directory[0] != '/') return false;
    std::string path = directory;
    if (path.back() != '/') path += '/';
    path += name;
    struct stat st;
    // Directories can carry the execute permission too, so the file type is tested before access.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (access(path.c_str(), X_OK) != 0) return false;
    pathOut = path;
    return true;
}

} // namespace

std::string FindProgram(const std::string& name, const std::string& appDirectory,
                        const std::string& searchPath)
{
    // A slash in the name could lead out of the directory being searched.
    if (name.empty() || name.find('/') != std::string::npos) return {};
    std::string found;
    if (IsExecutableIn(appDirectory, name, found)) return found;
    std::string::size_type begin = 0;
    // For "/bin:/usr/bin" begin is 0, then 5, then 14, which is past the size of 13 and ends the
    // loop. An empty list gives one empty entry, which IsExecutableIn refuses.
    while (begin <= searchPath.size()) {
        std::string::size_type end = searchPath.find(':', begin);
        if (end == std::string::npos) end = searchPath.size();
        if (IsExecutableIn(searchPath.substr(begin, end - begin), name, found)) return found;
        begin = end + 1;
    }
    return {};
}

std::string FindProgramOnPath(const std::string& name, const std::string& appDirectory)
{
    const char* path = std::getenv("PATH");
    return FindProgram(name, appDirectory, path ? path : "");
}
