/*
 * Replaces the free-space query with one that consults a file named once, at installation, by the
 * environment.
 */
#include "freespaceseam.h"

#include "chain/status.h"

#include <boost/filesystem/operations.hpp>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <string>

void InstallFreeSpaceSeam()
{
    const char* pszPath = std::getenv("SOLVENAR_QT_TEST_FREE_SPACE_FILE");
    if (!pszPath || !*pszPath) return;
    const std::string strPath = pszPath;
    SetFreeDiskSpaceQuery([strPath](const boost::filesystem::path& pathDir) -> uint64_t {
        // Opened again on each query, so the number can change while the program runs.
        std::ifstream file(strPath);
        std::string strText;
        if (file && std::getline(file, strText)) {
            uint64_t nBytes = 0;
            const auto result = std::from_chars(strText.data(), strText.data() + strText.size(), nBytes);
            // The whole line must be the number: "1000" is used, "1000 MB" is not.
            if (result.ec == std::errc() && result.ptr == strText.data() + strText.size() && !strText.empty())
                return nBytes;
        }
        return boost::filesystem::space(pathDir).available;
    });
}
