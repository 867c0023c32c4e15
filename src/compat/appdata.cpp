#include "compat/appdata.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace {

bool IsDirectory(const std::string& strPath)
{
    struct stat st;
    return stat(strPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p; true when the directory exists afterwards.
bool CreateDirectories(const std::string& strPath)
{
    if (strPath.empty()) return false;
    for (size_t pos = 1; pos <= strPath.size(); ++pos) {
        if (pos != strPath.size() && strPath[pos] != '/') continue;
        std::string strPart = strPath.substr(0, pos);
        if (mkdir(strPart.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return IsDirectory(strPath);
}

} // namespace

std::string GetApplicationDataFolder(bool fCreate)
{
    std::string strFolder;
    const char* pszDataHome = getenv("XDG_DATA_HOME");
    if (pszDataHome && pszDataHome[0] == '/')
        strFolder = pszDataHome;
    else {
        const char* pszHome = getenv("HOME");
        if (!pszHome || pszHome[0] != '/') return std::string();
        strFolder = std::string(pszHome) + "/.local/share";
    }
    while (strFolder.size() > 1 && strFolder.back() == '/')
        strFolder.pop_back();
    if (fCreate && !IsDirectory(strFolder) && !CreateDirectories(strFolder)) return std::string();
    return strFolder;
}
