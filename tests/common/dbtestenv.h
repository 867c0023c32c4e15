// A test data directory for the database environment: every test of a process uses one temporary
// directory, which is emptied before and after each test (debug.log excepted, so that tests can
// read the lines they caused).
#ifndef SOLVENAR_TESTS_COMMON_DBTESTENV_H
#define SOLVENAR_TESTS_COMMON_DBTESTENV_H

#include "common/tempdir.h"
#include "db/db.h"
#include "db/dbenv.h"
#include "db/dboptions.h"
#include "util/args.h"
#include "util/datadir.h"
#include "util/log.h"
#include "util/shutdown.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <sys/types.h>

namespace dbtest {
namespace fs = boost::filesystem;

namespace detail {
struct CTestBase
{
    std::unique_ptr<CTempDirectory> pdir;
    fs::path path;
};
inline CTestBase& TestBase()
{
    static CTestBase base;
    return base;
}
inline void MakeTestBase(CTestBase& base)
{
    base.pdir = std::make_unique<CTempDirectory>("solvenar-db");
    base.path = fs::path(base.pdir->Path());
    fs::create_directory(base.path / "datadir");
    fs::create_directory(base.path / "side");
}
} // namespace detail

// The base of this process's temporary directories, made on first use and removed with its
// contents at exit.
inline const fs::path& TestBaseDirectory()
{
    detail::CTestBase& base = detail::TestBase();
    if (!base.pdir) detail::MakeTestBase(base);
    return base.path;
}

// In a child made by fork(): a base of the child's own, whether or not the parent had made one
// before the fork, so that the child never touches the parent's directories.
inline void UseOwnTestBaseDirectoryInChild()
{
    detail::CTestBase& base = detail::TestBase();
    // The parent's directory object stays the parent's to remove.
    static_cast<void>(base.pdir.release());
    detail::MakeTestBase(base);
}

// The data directory of the test: "datadir" under the base, worked out afresh.
inline fs::path TestDataDirectory()
{
    fs::path path = TestBaseDirectory() / "datadir";
    mapArgValues["-datadir"] = path.string();
    ForgetDataDirectory();
    const fs::path& pathData = GetDataDirectory(true);
    if (fs::canonical(pathData) != fs::canonical(path))
        throw std::runtime_error("the data directory was fixed elsewhere before the test");
    return pathData;
}

// A directory outside the data directory for copies; emptied by the fixture.
inline fs::path SideDirectory()
{
    return TestBaseDirectory() / "side";
}

inline void EmptyDirectory(const fs::path& path, bool fKeepLog)
{
    std::vector<fs::path> vRemove;
    for (fs::directory_iterator it(path), end; it != end; ++it) {
        if (fKeepLog && it->path().filename() == "debug.log") continue;
        vRemove.push_back(it->path());
    }
    for (const fs::path& p : vRemove)
        fs::remove_all(p);
}

inline std::string ReadWholeFile(const fs::path& path)
{
    return ::ReadWholeFile(path.string());
}

// The page size a database file gives in its first page (in the byte order of this machine).
inline uint32_t FilePageSize(const fs::path& path)
{
    const std::string strFile = ReadWholeFile(path);
    uint32_t nPageSize = 0;
    if (strFile.size() >= 24) std::memcpy(&nPageSize, strFile.data() + 20, sizeof(nPageSize));
    return nPageSize;
}

// Memory the process freed that held a pattern (as a process that has held plain keys frees their
// copies): blocks of every size a page buffer of the database library may take (a page and up to
// 512 bytes of header) are filled with the pattern and freed, each kept apart from the next by a
// small block held while this lives, so that the library's allocations meanwhile find the pattern
// in their memory. Under a sanitizer's allocator, which fills new blocks itself, it has no effect.
class CFreedPatternMemory
{
public:
    CFreedPatternMemory(const std::string& strPattern, size_t nPageSize, int nRounds)
    {
        std::vector<char*> vFreed;
        for (int nRound = 0; nRound < nRounds; nRound++) {
            for (size_t nExtra = 0; nExtra <= 512; nExtra += 16) {
                const size_t nSize = nPageSize + nExtra;
                char* pch = static_cast<char*>(std::malloc(nSize));
                if (!pch) throw std::bad_alloc();
                for (size_t n = 0; n < nSize; n++)
                    pch[n] = strPattern[n % strPattern.size()];
                vFreed.push_back(pch);
                vHeld.push_back(std::malloc(32));
            }
        }
        for (char* pch : vFreed)
            std::free(pch);
    }
    ~CFreedPatternMemory()
    {
        for (void* p : vHeld)
            std::free(p);
    }
    CFreedPatternMemory(const CFreedPatternMemory&) = delete;
    CFreedPatternMemory& operator=(const CFreedPatternMemory&) = delete;

private:
    std::vector<void*> vHeld;
};

inline void PatchFile(const fs::path& path, uint64_t nOffset, const std::vector<unsigned char>& vch)
{
    ::PatchFile(path.string(), nOffset, vch);
}

// Fixture: a closed environment and an empty data directory before and after each test.
class DbEnvTest : public ::testing::Test
{
protected:
    fs::path pathData;
    size_t nLogStart = 0;
    bool fLogToConsoleSaved = false;

    static void ResetEnvironment()
    {
        bitdb.CloseEnvironment();
        bitdb.mapFileRefCount.clear();
        bitdb.mapOpenDb.clear();
        bitdb.fDetachDB = false;
        fShuttingDown = false;
        fShutdownRequested = false;
        mapArgValues.erase("-privdb");
        mapArgValues.erase("-dbcache");
        bitdb.options = ReadDBOptions();
    }

    void SetUp() override
    {
        pathData = TestDataDirectory();
        // The tests read the lines they cause from debug.log.
        fLogToConsoleSaved = fLogToConsole;
        fLogToConsole = false;
        ResetEnvironment();
        EmptyDirectory(pathData, true);
        EmptyDirectory(SideDirectory(), false);
        nLogStart = ReadWholeFile(pathData / "debug.log").size();
    }

    void TearDown() override
    {
        ResetEnvironment();
        EmptyDirectory(pathData, true);
        EmptyDirectory(SideDirectory(), false);
        fLogToConsole = fLogToConsoleSaved;
    }

    // What the debug log gained since the test began.
    std::string LogSinceStart() const
    {
        std::string str = ReadWholeFile(pathData / "debug.log");
        return str.size() > nLogStart ? str.substr(nLogStart) : std::string();
    }

    // Closes the environment and leaves in the data directory only the given files, taken from
    // the side directory: a fresh environment for files copied alone.
    void StartFreshWith(const std::vector<std::string>& vFiles)
    {
        ResetEnvironment();
        EmptyDirectory(pathData, true);
        for (const std::string& strFile : vFiles)
            fs::copy_file(SideDirectory() / strFile, pathData / strFile);
    }
};

// A handle whose protected parts the tests may look at.
class CTestDB : public CDB
{
public:
    using CDB::CDB;
    bool IsReadOnly() const { return fReadOnly; }
    const std::string& FileName() const { return strFileName; }
};

// Every record of the file in key order, as raw key and value bytes.
inline std::vector<std::pair<std::string, std::string>> DumpRecords(CDB& db)
{
    std::vector<std::pair<std::string, std::string>> vRecords;
    Dbc* pcursor = db.GetCursor();
    if (!pcursor) throw std::runtime_error("no cursor");
    while (true) {
        CDataStream ssKey(SERIAL_DISK, CLIENT_VERSION_NUMBER);
        CDataStream ssValue(SERIAL_DISK, CLIENT_VERSION_NUMBER);
        int ret = db.ReadAtCursor(pcursor, ssKey, ssValue);
        if (ret == DB_NOTFOUND) break;
        if (ret != 0) {
            pcursor->close();
            throw std::runtime_error("cursor read failed");
        }
        vRecords.emplace_back(ssKey.str(), ssValue.str());
    }
    pcursor->close();
    return vRecords;
}

// The database library's system writes, for db_env_set_func_write and db_env_set_func_pwrite:
// every one fails as on a full device while they are set.
inline ssize_t FailWrite(int, const void*, size_t)
{
    errno = ENOSPC;
    return -1;
}
inline ssize_t FailPwrite(int, const void*, size_t, off_t)
{
    errno = ENOSPC;
    return -1;
}

} // namespace dbtest

#endif // SOLVENAR_TESTS_COMMON_DBTESTENV_H
