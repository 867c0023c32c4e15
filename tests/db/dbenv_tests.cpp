#include "common/dbtestenv.h"

#include "db/db.h"
#include "db/dbenv.h"
#include "util/args.h"
#include "util/shutdown.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace dbtest;

namespace {

// The log-file number of the log sequence number in the header of the file's first page: 0 once
// the file is detached from the log, the number of a log file while it depends on one.
uint32_t FirstPageLogFile(const fs::path& path)
{
    std::string str = ReadWholeFile(path);
    if (str.size() < 8) throw std::runtime_error("file too short");
    uint32_t nFile;
    std::memcpy(&nFile, str.data(), 4);
    return nFile;
}

void WriteSample(const char* pszFile, int nValue)
{
    CTestDB db(pszFile, "cr+");
    ASSERT_TRUE(db.Write(std::make_pair(std::string("sample"), nValue), std::string("value")));
}

// Bytes of the open environment's cache, as the library sizes it.
uint64_t CacheBytes()
{
    u_int32_t nGBytes = 0;
    u_int32_t nBytes = 0;
    int nCaches = 0;
    bitdb.dbenv->get_cachesize(&nGBytes, &nBytes, &nCaches);
    return (uint64_t(nGBytes) << 30) + nBytes;
}

using DbEnvironmentTest = DbEnvTest;

TEST_F(DbEnvironmentTest, OpenCreatesLogDirectoryAndSecondOpenKeepsThePath)
{
    ASSERT_TRUE(bitdb.Open(pathData));
    EXPECT_TRUE(bitdb.fStarted);
    EXPECT_TRUE(fs::is_directory(pathData / "database"));
    EXPECT_NE(LogSinceStart().find("dbenv.open LogDir="), std::string::npos);

    fs::path pathOther = SideDirectory() / "other";
    fs::create_directory(pathOther);
    EXPECT_TRUE(bitdb.Open(pathOther));
    EXPECT_EQ(bitdb.pathEnv, pathData);
    EXPECT_FALSE(fs::exists(pathOther / "database"));
}

TEST_F(DbEnvironmentTest, OpenDuringShutdownDoesNothing)
{
    fs::path pathOther = SideDirectory() / "late";
    fs::create_directory(pathOther);
    fShuttingDown = true;
    EXPECT_FALSE(bitdb.Open(pathOther));
    EXPECT_FALSE(bitdb.fStarted);
    EXPECT_TRUE(bitdb.pathEnv.empty() || bitdb.pathEnv != pathOther);
    EXPECT_FALSE(fs::exists(pathOther / "database"));
    // Handles cannot be made once shutdown has begun.
    EXPECT_THROW(CDB("wallet.dat", "cr+"), std::runtime_error);
}

// Every file that the environment creates is readable and writable by its owner only, whatever
// the umask: the wallet lives in the same environment. (The error file db.log is opened once a
// process, so it is among the files checked when this test runs first in its process.)
TEST_F(DbEnvironmentTest, EveryCreatedFileIsOwnerOnly)
{
    for (bool fPrivate : {false, true}) {
        SCOPED_TRACE(fPrivate ? "private regions" : "region files");
        ResetEnvironment();
        EmptyDirectory(pathData, true);
        mapArgValues["-privdb"] = fPrivate ? "1" : "0";
        bitdb.options = ReadDBOptions();

        mode_t nOldMask = umask(0);
        {
            CTestDB db("wallet.dat", "cr+");
            for (int i = 0; i < 200; i++)
                ASSERT_TRUE(db.Write(std::make_pair(std::string("key"), i), std::string(500, 'k')));
        }
        {
            CTestDB db("blkindex.dat", "cr");
        }
        bitdb.Flush(false);
        ASSERT_TRUE(CDB::Rewrite("wallet.dat"));
        umask(nOldMask);

        std::vector<std::string> vSeen;
        for (const fs::path& dir : {pathData, pathData / "database"}) {
            for (fs::directory_iterator it(dir), end; it != end; ++it) {
                if (!fs::is_regular_file(it->path()) || it->path().filename() == "debug.log") continue;
                struct stat st;
                ASSERT_EQ(stat(it->path().string().c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, 0600u) << it->path().string();
                vSeen.push_back(it->path().filename().string());
            }
        }
        auto has = [&](const std::string& str) {
            for (const std::string& s : vSeen)
                if (s.compare(0, str.size(), str) == 0) return true;
            return false;
        };
        EXPECT_TRUE(has("wallet.dat"));
        EXPECT_TRUE(has("blkindex.dat"));
        EXPECT_TRUE(has("log."));
        EXPECT_EQ(has("__db."), !fPrivate);
    }
}

// Flush closes every idle file and detaches it from the log (its page LSNs reset), the block
// index only with the detach flag.
TEST_F(DbEnvironmentTest, FlushClosesIdleFilesAndDetachesByFlag)
{
    for (bool fDetach : {false, true}) {
        SCOPED_TRACE(fDetach ? "detach on" : "detach off");
        ResetEnvironment();
        EmptyDirectory(pathData, true);
        bitdb.fDetachDB = fDetach;

        WriteSample("blkindex.dat", 1);
        WriteSample("wallet.dat", 2);
        ASSERT_EQ(bitdb.mapFileRefCount.size(), 2u);
        EXPECT_EQ(bitdb.mapFileRefCount["blkindex.dat"], 0);
        ASSERT_NE(bitdb.mapOpenDb["wallet.dat"], nullptr);

        bitdb.Flush(false);
        EXPECT_TRUE(bitdb.mapFileRefCount.empty());
        EXPECT_EQ(bitdb.mapOpenDb["blkindex.dat"], nullptr);
        EXPECT_EQ(bitdb.mapOpenDb["wallet.dat"], nullptr);
        EXPECT_TRUE(bitdb.fStarted);

        EXPECT_EQ(FirstPageLogFile(pathData / "wallet.dat"), 0u);
        EXPECT_EQ(FirstPageLogFile(pathData / "blkindex.dat") == 0u, fDetach);

        std::string strLog = LogSinceStart();
        EXPECT_NE(strLog.find("wallet.dat detach\n"), std::string::npos);
        EXPECT_EQ(strLog.find("blkindex.dat detach\n") != std::string::npos, fDetach);

        // The files open again on the next handle.
        CTestDB db("wallet.dat", "r");
        std::string str;
        EXPECT_TRUE(db.Read(std::make_pair(std::string("sample"), 2), str));
        EXPECT_EQ(str, "value");
    }
}

// A flushed and detached file, copied alone, opens in a fresh environment that has never seen
// its log.
TEST_F(DbEnvironmentTest, DetachedFileCopiedAloneOpensInFreshEnvironment)
{
    {
        CTestDB db("wallet.dat", "cr+");
        ASSERT_TRUE(db.TxnBegin());
        for (int i = 0; i < 1000; i++)
            ASSERT_TRUE(db.Write(std::make_pair(std::string("key"), i), std::string(100, 'a' + i % 26)));
        ASSERT_TRUE(db.TxnCommit());
    }
    bitdb.Flush(false);
    fs::copy_file(pathData / "wallet.dat", SideDirectory() / "wallet.dat");

    StartFreshWith({"wallet.dat"});
    ASSERT_FALSE(fs::exists(pathData / "database"));
    CTestDB db("wallet.dat", "r+");
    for (int i = 0; i < 1000; i += 111) {
        std::string str;
        ASSERT_TRUE(db.Read(std::make_pair(std::string("key"), i), str)) << i;
        EXPECT_EQ(str, std::string(100, 'a' + i % 26));
    }
    EXPECT_TRUE(db.Write(std::string("after"), 1));
}

TEST_F(DbEnvironmentTest, ShutdownFlushKeepsEnvironmentWhileAFileIsInUse)
{
    mapArgValues["-privdb"] = "0";
    bitdb.options = ReadDBOptions();
    WriteSample("blkindex.dat", 1);
    {
        CTestDB db("wallet.dat", "cr+");
        bitdb.Flush(true);
        EXPECT_NE(LogSinceStart().find("wallet.dat refcount=1\n"), std::string::npos);
        EXPECT_EQ(bitdb.mapFileRefCount.count("blkindex.dat"), 0u);
        EXPECT_EQ(bitdb.mapFileRefCount["wallet.dat"], 1);
        EXPECT_TRUE(bitdb.fStarted);
        EXPECT_TRUE(db.Write(std::string("still"), 1));
    }
    bitdb.Flush(true);
    EXPECT_FALSE(bitdb.fStarted);
    EXPECT_TRUE(bitdb.mapFileRefCount.empty());
    // The region files are gone with the environment.
    for (fs::directory_iterator it(pathData), end; it != end; ++it)
        EXPECT_NE(it->path().filename().string().compare(0, 5, "__db."), 0) << it->path().string();

    // A later flush only says that the environment is not started.
    bitdb.Flush(false);
    EXPECT_NE(LogSinceStart().find("Flush(false) db not started\n"), std::string::npos);
    bitdb.CloseEnvironment();
}

TEST_F(DbEnvironmentTest, ReopensAfterCloseWithTheRecordsKept)
{
    WriteSample("wallet.dat", 7);
    bitdb.Flush(true);
    ASSERT_FALSE(bitdb.fStarted);
    bitdb.CloseEnvironment(); // a second close does nothing

    CTestDB db("wallet.dat", "r");
    EXPECT_TRUE(bitdb.fStarted);
    std::string str;
    EXPECT_TRUE(db.Read(std::make_pair(std::string("sample"), 7), str));
}

TEST(DbEnvironmentNames, IsBlockIndexFileIsExact)
{
    const struct
    {
        const char* psz;
        bool fExpected;
    } cases[] = {
        {"blkindex.dat", true},
        {"BLKINDEX.DAT", false},
        {"./blkindex.dat", false},
        {"data/blkindex.dat", false},
        {"blkindex.dat ", false},
        {"wallet.dat", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsBlockIndexFile(c.psz), c.fExpected) << "'" << c.psz << "'";
}

} // namespace

// An environment opened with a reduced cache gets the options' cache back once no handle is in
// use, with every record written before kept and its files usable; while a handle is in use it
// keeps the reduced cache and the handle works on. Only a closed environment is opened reduced, and
// a reduction that is none opens it as Open does.
TEST_F(DbEnvironmentTest, ReducedCacheIsRestoredOnceNoHandleIsInUse)
{
    bitdb.CloseEnvironment();
    const uint64_t nFullBytes = uint64_t(bitdb.options.nCacheMB) << 20;
    ASSERT_GT(bitdb.options.nCacheMB, 2);
    ASSERT_TRUE(bitdb.OpenWithReducedCache(pathData, 2));
    EXPECT_TRUE(bitdb.fStarted);
    EXPECT_LT(CacheBytes(), nFullBytes);
    EXPECT_FALSE(bitdb.OpenWithReducedCache(pathData, 2));
    WriteSample("blkindex.dat", 1);
    {
        CTestDB db("wallet.dat", "cr+");
        ASSERT_TRUE(db.Write(std::string("before"), 1));
        EXPECT_FALSE(bitdb.RestoreFullCache());
        EXPECT_LT(CacheBytes(), nFullBytes);
        EXPECT_TRUE(db.Write(std::string("during"), 2));
    }
    ASSERT_TRUE(bitdb.RestoreFullCache());
    EXPECT_TRUE(bitdb.fStarted);
    EXPECT_GE(CacheBytes(), nFullBytes);
    // Once restored, nothing more to do.
    EXPECT_TRUE(bitdb.RestoreFullCache());
    {
        CTestDB db("wallet.dat", "r+");
        int n = 0;
        EXPECT_TRUE(db.Read(std::string("before"), n));
        EXPECT_EQ(n, 1);
        EXPECT_TRUE(db.Read(std::string("during"), n));
        EXPECT_EQ(n, 2);
        EXPECT_TRUE(db.Write(std::string("after"), 3));
        CTestDB dbIndex("blkindex.dat", "r");
        std::string str;
        EXPECT_TRUE(dbIndex.Read(std::make_pair(std::string("sample"), 1), str));
        EXPECT_EQ(str, "value");
    }

    bitdb.CloseEnvironment();
    ASSERT_TRUE(bitdb.OpenWithReducedCache(pathData, bitdb.options.nCacheMB));
    EXPECT_GE(CacheBytes(), nFullBytes);
    EXPECT_TRUE(bitdb.RestoreFullCache());
    EXPECT_GE(CacheBytes(), nFullBytes);
}
