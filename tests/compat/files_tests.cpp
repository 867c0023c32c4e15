#include "compat/files.h"
#include "compat/shell.h"

#include "common/tempdir.h"

#include <gtest/gtest.h>

TEST(CompatFilesTest, RenameReplacesExistingDestination)
{
    CTempDirectory dir;
    WriteWholeFile(dir / "a", "new");
    WriteWholeFile(dir / "b", "old");
    EXPECT_TRUE(RenameReplacing((dir / "a").c_str(), (dir / "b").c_str()));
    EXPECT_EQ(ReadWholeFile(dir / "b"), "new");
    EXPECT_FALSE(PathExists(dir / "a"));
    EXPECT_FALSE(RenameReplacing((dir / "a").c_str(), (dir / "b").c_str()));
}

TEST(CompatFilesTest, CommitWritesBufferedData)
{
    CTempDirectory dir;
    FILE* file = fopen((dir / "f").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fputs("abc", file);
    CommitFileToDisk(file);
    EXPECT_EQ(ReadWholeFile(dir / "f"), "abc");
    fclose(file);
}

TEST(CompatFilesTest, ExecutablePathIsThisProgram)
{
    std::string strPath = GetExecutablePath();
    ASSERT_FALSE(strPath.empty());
    EXPECT_EQ(strPath[0], '/');
    EXPECT_EQ(strPath.substr(strPath.rfind('/') + 1), "test_compat");
}

TEST(CompatShellTest, ExitStatusIsDecoded)
{
    struct Case
    {
        const char* pszCommand;
        int nStatus;
    };
    for (const Case& c : {Case{"true", 0}, Case{"exit 3", 3}, Case{"exit 255", 255},
                          Case{"kill -9 $$", 128 + 9}, Case{"no-such-command-here 2>/dev/null", 127}}) {
        SCOPED_TRACE(c.pszCommand);
        EXPECT_EQ(RunShellCommand(c.pszCommand), c.nStatus);
    }
}
