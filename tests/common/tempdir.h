// File-system helpers shared by the tests: a temporary directory that removes itself, scoped
// changes of an environment variable and of the working directory, whole-file reads and writes, and
// patches in place.
#ifndef SOLVENAR_TESTS_COMMON_TEMPDIR_H
#define SOLVENAR_TESTS_COMMON_TEMPDIR_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <ftw.h>

// A fresh directory under the system temp dir ($TMPDIR, else /tmp), made with mkdtemp and removed
// with its contents when the object goes.
class CTempDirectory
{
public:
    explicit CTempDirectory(const char* pszPrefix = "solvenar-test")
    {
        const char* pszTmp = getenv("TMPDIR");
        std::string strTemplate =
            std::string(pszTmp && *pszTmp ? pszTmp : "/tmp") + "/" + pszPrefix + "-XXXXXX";
        if (!mkdtemp(&strTemplate[0])) throw std::runtime_error("mkdtemp failed");
        strPath = strTemplate;
    }
    ~CTempDirectory() { nftw(strPath.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }
    CTempDirectory(const CTempDirectory&) = delete;
    CTempDirectory& operator=(const CTempDirectory&) = delete;

    const std::string& Path() const { return strPath; }
    std::string operator/(const std::string& strName) const { return strPath + "/" + strName; }

private:
    static int RemoveEntry(const char* pszPath, const struct stat*, int, struct FTW*)
    {
        remove(pszPath);
        return 0;
    }

    std::string strPath;
};

// Sets (or, with a null value, unsets) an environment variable for the scope.
class CScopedEnv
{
public:
    CScopedEnv(const char* pszNameIn, const char* pszValue) : strName(pszNameIn)
    {
        const char* pszOld = getenv(pszNameIn);
        fHadOld = pszOld != nullptr;
        if (fHadOld) strOld = pszOld;
        if (pszValue)
            setenv(pszNameIn, pszValue, 1);
        else
            unsetenv(pszNameIn);
    }
    ~CScopedEnv()
    {
        if (fHadOld)
            setenv(strName.c_str(), strOld.c_str(), 1);
        else
            unsetenv(strName.c_str());
    }
    CScopedEnv(const CScopedEnv&) = delete;
    CScopedEnv& operator=(const CScopedEnv&) = delete;

private:
    std::string strName;
    std::string strOld;
    bool fHadOld;
};

// Runs the scope in another working directory.
class CScopedWorkingDirectory
{
public:
    explicit CScopedWorkingDirectory(const std::string& strDir)
    {
        char buf[4096];
        if (!getcwd(buf, sizeof(buf))) throw std::runtime_error("getcwd failed");
        strOld = buf;
        if (chdir(strDir.c_str()) != 0) throw std::runtime_error("chdir failed");
    }
    ~CScopedWorkingDirectory()
    {
        if (chdir(strOld.c_str()) != 0) std::abort();
    }

private:
    std::string strOld;
};

// The whole content of a file; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& strPath, const std::string& strContent)
{
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    file << strContent;
}

// Overwrites bytes of a file in place, from the offset on. Throws when the file cannot be opened or
// written there.
inline void PatchFile(const std::string& strPath, uint64_t nOffset, const std::vector<unsigned char>& vch)
{
    FILE* file = fopen(strPath.c_str(), "r+b");
    if (!file) throw std::runtime_error("cannot open " + strPath);
    if (fseeko(file, static_cast<off_t>(nOffset), SEEK_SET) != 0 ||
        fwrite(vch.data(), 1, vch.size(), file) != vch.size()) {
        fclose(file);
        throw std::runtime_error("cannot patch " + strPath);
    }
    fclose(file);
}

inline bool PathExists(const std::string& strPath)
{
    struct stat st;
    return stat(strPath.c_str(), &st) == 0;
}

#endif // SOLVENAR_TESTS_COMMON_TEMPDIR_H
