// Errors of the database library, in both of its error modes: returned as codes (the library's own
// codes are negative) or thrown as DbException. Either way an operation fails and says so; none
// passes an exception on or takes a failed open for a success.

#include "common/dbtestenv.h"

#include "db/db.h"
#include "db/dbenv.h"

#include <gtest/gtest.h>

#include <db_cxx.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

using namespace dbtest;

namespace {

// The parameter: whether the environment throws its errors.
class DbLibraryErrorTest : public DbEnvTest, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        DbEnvTest::SetUp();
        ASSERT_FALSE(bitdb.fStarted);
        bitdb.dbenv.reset(new DbEnv(GetParam() ? 0 : DB_CXX_NO_EXCEPTIONS));
    }

    // A file of one record, closed and detached from the environment.
    void MakeFile(const std::string& strFile)
    {
        {
            CDB db(strFile.c_str(), "cr+");
            ASSERT_TRUE(db.Write(std::string("key"), 1));
        }
        bitdb.Flush(false);
        ASSERT_EQ(bitdb.mapOpenDb[strFile], nullptr);
    }
};

// The checkpoint of a handle's release that the full disk refuses is no failure of the handle's
// user: the release returns, and the user hears of the full disk through the warning.
TEST_P(DbLibraryErrorTest, AReleaseWhoseCheckpointTheFullDiskRefusesReturns)
{
    CDB db("full.dat", "cr+");
    ASSERT_TRUE(db.Write(std::string("key"), std::string(5000, 'x')));
    db_env_set_func_write(FailWrite);
    db_env_set_func_pwrite(FailPwrite);
    EXPECT_NO_THROW(db.Release());
    db_env_set_func_write(nullptr);
    db_env_set_func_pwrite(nullptr);
    EXPECT_EQ(GetWarningText(), "Warning: Disk space is low");
}

// A btree whose header claims version 7 (of an older library) is refused with DB_OLD_VERSION, a
// negative code; the handle is not made and the file's use count goes back to zero.
TEST_P(DbLibraryErrorTest, AFileOfAnOlderFormatIsNotOpened)
{
    MakeFile("old.dat");
    PatchFile(pathData / "old.dat", 16, {7, 0, 0, 0});
    EXPECT_ANY_THROW(CDB("old.dat", "r"));
    EXPECT_EQ(bitdb.mapFileRefCount["old.dat"], 0);
    EXPECT_EQ(bitdb.mapOpenDb["old.dat"], nullptr);
}

// Writes and erases on a database that refuses them fail with false, whether the library returned
// its code or threw it; reads still work.
TEST_P(DbLibraryErrorTest, RefusedRecordOperationsReturnFalse)
{
    MakeFile("ro.dat");
    ASSERT_TRUE(bitdb.Open(pathData));
    const u_int32_t nDbFlags = GetParam() ? 0 : DB_CXX_NO_EXCEPTIONS;
    Db* pdb = new Db(bitdb.dbenv.get(), nDbFlags);
    ASSERT_EQ(pdb->open(nullptr, "ro.dat", "main", DB_BTREE, DB_RDONLY | DB_THREAD, 0), 0);
    bitdb.mapOpenDb["ro.dat"] = pdb;

    CDB db("ro.dat", "r+");
    int nValue = 0;
    EXPECT_TRUE(db.Read(std::string("key"), nValue));
    EXPECT_EQ(nValue, 1);
    EXPECT_FALSE(db.Write(std::string("key"), 2));
    EXPECT_FALSE(db.Erase(std::string("key")));
    EXPECT_TRUE(db.Read(std::string("key"), nValue));
    EXPECT_EQ(nValue, 1);
}

// An environment whose log cannot be recovered fails to open with the library's DB_RUNRECOVERY,
// and no handle is made on it.
TEST_P(DbLibraryErrorTest, AnEnvironmentThatCannotRecoverIsNotOpened)
{
    MakeFile("a.dat");
    bitdb.CloseEnvironment();
    bitdb.dbenv.reset(new DbEnv(GetParam() ? 0 : DB_CXX_NO_EXCEPTIONS));
    std::vector<fs::path> vLogs;
    for (fs::directory_iterator it(pathData / "database"), end; it != end; ++it)
        vLogs.push_back(it->path());
    ASSERT_FALSE(vLogs.empty());
    for (const fs::path& path : vLogs)
        PatchFile(path, 0, std::vector<unsigned char>(4096, 0xA5));
    // Regions in files, not on the heap: the library's failed recovery does not free all of a private
    // region, which a leak check would take for ours.
    mapArgValues["-privdb"] = "0";
    bitdb.options = ReadDBOptions();
    EXPECT_FALSE(bitdb.Open(pathData));
    EXPECT_FALSE(bitdb.fStarted);
    EXPECT_NE(LogSinceStart().find("CDB() : error -30973 opening database environment"), std::string::npos);
    EXPECT_THROW(CDB("a.dat", "r"), std::runtime_error);
}

INSTANTIATE_TEST_SUITE_P(ErrorModes, DbLibraryErrorTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Throwing" : "ReturningCodes";
                         });

} // namespace
