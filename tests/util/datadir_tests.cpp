/*
 * Checks how the data directory is chosen, created and cached, and the file helpers that work in
 * or beside it. The options stored by ParseArguments, together with the environment, decide the
 * base directory; GetDataDirectory(false) returns that base and GetDataDirectory(true) the
 * directory for the network in use. The pid file path and the debug log are then derived from the
 * result. An empty path is the sign of an unusable -datadir, while a failure to create the network
 * directory comes out as an exception.
 */
#include "util/datadir.h"

#include "common/commandline.h"
#include "common/tempdir.h"
#include "util/args.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

class DataDirTest : public ::testing::Test
{
protected:
    CTempDirectory home;
    // Must be declared after home, because members are initialised in order of declaration and
    // this one uses its path. It keeps the default data directory inside the temporary one.
    CScopedEnv envDataHome{"XDG_DATA_HOME", (home / "data").c_str()};
};

} // namespace

TEST_F(DataDirTest, DefaultIsApplicationDataFolderJoinedWithSolvenar)
{
    ParseArguments({});
    // Held by reference on purpose: its address is compared further down to show that later calls
    // return the same object.
    const fs::path& path = GetDataDirectory(false);
    EXPECT_EQ(path.string(), home / "data/Solvenar");
    EXPECT_TRUE(fs::is_directory(path));
    // On the main network the network-specific directory is the base itself.
    EXPECT_EQ(GetDataDirectory(true).string(), home / "data/Solvenar");
    // Cached: the same object, whatever the environment says now.
    CScopedEnv envOther("XDG_DATA_HOME", (home / "elsewhere").c_str());
    EXPECT_EQ(&GetDataDirectory(false), &path);
    EXPECT_EQ(GetDataDirectory(false).string(), home / "data/Solvenar");
    EXPECT_EQ(GetDataDirectory(true).string(), home / "data/Solvenar");
}

TEST_F(DataDirTest, DefaultFallsBackToHomeLocalShare)
{
    // The fixture has pointed XDG_DATA_HOME to home/data, which would otherwise be chosen before
    // HOME.
    CScopedEnv noDataHome("XDG_DATA_HOME", nullptr);
    CScopedEnv envHome("HOME", home.Path().c_str());
    ParseArguments({});
    EXPECT_EQ(GetDataDirectory(false).string(), home / ".local/share/Solvenar");
    EXPECT_TRUE(fs::is_directory(home / ".local/share/Solvenar"));
}

TEST_F(DataDirTest, TestNetworkUsesTestnet3BelowTheUnchangedBase)
{
    ParseArguments({"-testnet"});
    EXPECT_EQ(GetDataDirectory(false).string(), home / "data/Solvenar");
    EXPECT_EQ(GetDataDirectory(true).string(), home / "data/Solvenar/testnet3");
    EXPECT_TRUE(fs::is_directory(home / "data/Solvenar/testnet3"));
    // The default pid file lies in the network-specific directory.
    EXPECT_EQ(GetPidFilePath().string(), home / "data/Solvenar/testnet3/solvenard.pid");
}

TEST_F(DataDirTest, DataDirOptionWithTestNetworkCreatesTestnet3Inside)
{
    CTempDirectory data;
    ParseArguments({"-datadir=" + data.Path(), "-testnet"});
    EXPECT_EQ(GetDataDirectory(true).string(), data / "testnet3");
    EXPECT_TRUE(fs::is_directory(data / "testnet3"));
    // Giving -datadir must not create the default directory as a side effect.
    EXPECT_FALSE(PathExists(home / "data/Solvenar"));
}

TEST_F(DataDirTest, DataDirNamingAFileIsNotCached)
{
    WriteWholeFile(home / "file", "");
    ParseArguments({"-datadir=" + (home / "file")});
    // The path exists but is a file, so it is refused, and the result is empty rather than an
    // exception.
    EXPECT_TRUE(GetDataDirectory(false).empty());
    EXPECT_TRUE(GetDataDirectory(true).empty());
    ParseArguments({"-datadir=" + (home / "missing")});
    EXPECT_TRUE(GetDataDirectory(false).empty());
    // A directory named by -datadir is not created when missing, unlike the default one.
    EXPECT_FALSE(PathExists(home / "missing"));

    // A later call with a usable directory computes again.
    CTempDirectory data;
    ParseArguments({"-datadir=" + data.Path()});
    EXPECT_EQ(GetDataDirectory(false).string(), data.Path());
    EXPECT_EQ(GetDataDirectory(true).string(), data.Path());
}

TEST_F(DataDirTest, EmptyDataDirIsUnusableNotTheWorkingDirectory)
{
    // An empty -datadir names no directory: the node must not settle in whatever directory it
    // was started from.
    fs::create_directories(home / "work");
    CScopedWorkingDirectory inWork(home / "work");
    ParseArguments({"-datadir="});
    EXPECT_TRUE(GetDataDirectory(false).empty());
    EXPECT_TRUE(GetDataDirectory(true).empty());
    // Nor does a relative pid file name come to point there; an absolute one stays.
    EXPECT_TRUE(GetPidFilePath().empty());
    // An absolute pid path does not need the data directory, so it works even while that is
    // unusable.
    ParseArguments({"-datadir=", "-pid=/var/run/x.pid"});
    EXPECT_EQ(GetPidFilePath().string(), "/var/run/x.pid");

    CTempDirectory data;
    ParseArguments({"-datadir=" + data.Path()});
    EXPECT_EQ(GetDataDirectory(false).string(), data.Path());
}

TEST_F(DataDirTest, RelativeDataDirIsMadeAbsoluteAgainstWorkingDirectory)
{
    fs::create_directories(home / "work/sub");
    CScopedWorkingDirectory inWork(home / "work");
    ParseArguments({"-datadir=sub"});
    fs::path path = GetDataDirectory(false);
    EXPECT_TRUE(path.is_absolute());
    // Compares the directories themselves, not their spelling, since the absolute path may be
    // written differently, for example through a symbolic link.
    EXPECT_TRUE(fs::equivalent(path, home / "work/sub"));
}

TEST_F(DataDirTest, MissingParentOfDefaultDirectoryIsCreatedButCreationFailureThrows)
{
    // The application-data folder is created with its parents; Solvenar below it one level.
    CScopedEnv envDeep("XDG_DATA_HOME", (home / "a/b/c").c_str());
    ParseArguments({});
    EXPECT_EQ(GetDataDirectory(false).string(), home / "a/b/c/Solvenar");

    // The test-network directory cannot be made below a file: the filesystem error leaves the call
    // and nothing is cached.
    ParseArguments({"-datadir=" + (home / "a/b/c/Solvenar"), "-testnet"});
    // The parent directory exists only because the call above created it. The plain file now
    // occupies the name that the network directory needs.
    WriteWholeFile(home / "a/b/c/Solvenar/testnet3", "");
    EXPECT_THROW(GetDataDirectory(true), fs::filesystem_error);
}

TEST_F(DataDirTest, PidFilePath)
{
    // An absolute path is returned unchanged, a relative one is joined to the data directory, and
    // without -pid the default name is used there.
    ParseArguments({"-pid=/var/run/x.pid"});
    EXPECT_EQ(GetPidFilePath().string(), "/var/run/x.pid");
    ParseArguments({"-pid=rel/x.pid"});
    EXPECT_EQ(GetPidFilePath().string(), home / "data/Solvenar/rel/x.pid");
    ParseArguments({});
    EXPECT_EQ(GetPidFilePath().string(), home / "data/Solvenar/solvenard.pid");
}

TEST_F(DataDirTest, WritePidFileWritesIdAndLineFeed)
{
    WritePidFile(home / "x.pid", 4321);
    EXPECT_EQ(ReadWholeFile(home / "x.pid"), "4321\n");
    // A path that cannot be opened does nothing.
    WritePidFile(home / "no/such/dir/x.pid", 1);
}

TEST_F(DataDirTest, FileLengthKeepsPosition)
{
    struct Case
    {
        std::string strContent;
        long nPos;
    };
    // The positions are chosen to expose a helper that moves them: in the six-byte file, 2 differs
    // both from the start and from the end, where seeking for the length would leave it.
    for (const Case& c : {Case{"", 0}, Case{"abcdef", 2}, Case{std::string(100000, 'z'), 99999}}) {
        WriteWholeFile(home / "f", c.strContent);
        FILE* file = fopen((home / "f").c_str(), "rb");
        ASSERT_NE(file, nullptr);
        fseek(file, c.nPos, SEEK_SET);
        EXPECT_EQ(GetFileLength(file), (int64_t)c.strContent.size());
        EXPECT_EQ(ftell(file), c.nPos);
        fclose(file);
    }
}

TEST_F(DataDirTest, FlushFileToDiskMakesDataVisibleToOtherReaders)
{
    FILE* file = fopen((home / "f").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fputs("block data", file);
    FlushFileToDisk(file);
    // Read while the stream is still open, because fclose would write out the buffered bytes
    // itself and hide a missing flush.
    EXPECT_EQ(ReadWholeFile(home / "f"), "block data");
    fclose(file);
}

TEST_F(DataDirTest, RenameFileReplacing)
{
    WriteWholeFile(home / "peers.dat.3f0a", "new");
    WriteWholeFile(home / "peers.dat", "old");
    EXPECT_TRUE(RenameFileReplacing(home / "peers.dat.3f0a", home / "peers.dat"));
    EXPECT_EQ(ReadWholeFile(home / "peers.dat"), "new");
    EXPECT_FALSE(PathExists(home / "peers.dat.3f0a"));
    // With a missing source the call reports false and the existing target keeps its content.
    EXPECT_FALSE(RenameFileReplacing(home / "missing", home / "peers.dat"));
    EXPECT_EQ(ReadWholeFile(home / "peers.dat"), "new");
}

TEST_F(DataDirTest, RunCommandLogsNonZeroExitStatus)
{
    // Fixes the data directory to the default one, where debug.log is expected.
    ParseArguments({});
    runCommand("exit 3");
    runCommand("true");
    runCommand("echo ran > " + (home / "out"));
    EXPECT_EQ(ReadWholeFile(home / "out"), "ran\n");
    // On Linux, system() returns 768 for exit status 3 (3 * 256), so the logged 3 is the decoded
    // status. Comparing the whole log also shows that the two commands that succeeded wrote
    // nothing to it.
    EXPECT_EQ(ReadWholeFile(home / "data/Solvenar/debug.log"),
              "runCommand error: system(exit 3) returned 3\n");
}
