/*
 * Finds the per-user data and configuration folders from the environment, falling back to a fixed
 * path below HOME. Both public functions differ only in the variable and fallback they hand to
 * GetBaseDirectory.
 */
#include "compat/appdata.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace {

bool IsDirectory(const std::string& strPath)
{
    // stat follows symbolic links, so a link to a directory counts as one.
    struct stat st;
    return stat(strPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p; true when the directory exists afterwards.
bool CreateDirectories(const std::string& strPath)
{
    if (strPath.empty()) return false;
    // Starts at 1 to step over the leading slash, and runs to size() so that the last part is made
    // too: "/a/b" creates "/a", then "/a/b".
    for (size_t pos = 1; pos <= strPath.size(); ++pos) {
        if (pos != strPath.size() && strPath[pos] != '/') continue;
        std::string strPart = strPath.substr(0, pos);
        // EEXIST is also reported for a plain file of that name, which is why the final
        // IsDirectory decides.
        if (mkdir(strPart.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return IsDirectory(strPath);
}

// The folder an XDG base-directory variable names when it is absolute, else the one below $HOME.
std::string GetBaseDirectory(const char* pszVariable, const char* pszBelowHome, bool fCreate)
{
    std::string strFolder;
    const char* pszValue = getenv(pszVariable);
    if (pszValue && pszValue[0] == '/')
        strFolder = pszValue;
    else {
        const char* pszHome = getenv("HOME");
        if (!pszHome || pszHome[0] != '/') return std::string();
        strFolder = std::string(pszHome) + pszBelowHome;
    }
    // "/data//" becomes "/data", while "/" alone is kept.
    while (strFolder.size() > 1 && strFolder.back() == '/')
        strFolder.pop_back();
    if (fCreate && !IsDirectory(strFolder) && !CreateDirectories(strFolder)) return std::string();
    return strFolder;
}

} // namespace

std::string GetApplicationDataFolder(bool fCreate)
{
    return GetBaseDirectory("XDG_DATA_HOME", "/.local/share", fCreate);
}

std::string GetUserConfigFolder(bool fCreate)
{
    return GetBaseDirectory("XDG_CONFIG_HOME", "/.config", fCreate);
}
