/*
 * Checks the file helpers and the shell runner against the real system: files in a temporary
 * directory, a full device, a pipe and short shell commands.
 */
#include "compat/files.h"
#include "compat/shell.h"

#include "common/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

TEST(CompatFilesTest, RenameReplacesExistingDestination)
{
    CTempDirectory dir;
    WriteWholeFile(dir / "a", "new");
    WriteWholeFile(dir / "b", "old");
    EXPECT_TRUE(RenameReplacing((dir / "a").c_str(), (dir / "b").c_str()));
    EXPECT_EQ(ReadWholeFile(dir / "b"), "new");
    EXPECT_FALSE(PathExists(dir / "a"));
    // The first rename consumed the source, so the same call must now fail.
    EXPECT_FALSE(RenameReplacing((dir / "a").c_str(), (dir / "b").c_str()));
}

TEST(CompatFilesTest, CommitWritesBufferedData)
{
    CTempDirectory dir;
    FILE* file = fopen((dir / "f").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fputs("abc", file);
    // The three bytes still sit in the stdio buffer. The file is read back before fclose, so only
    // the commit can have put them there.
    EXPECT_TRUE(CommitFileToDisk(file));
    EXPECT_EQ(ReadWholeFile(dir / "f"), "abc");
    fclose(file);
}

// Data that cannot reach the disk is reported: a flush onto a full device fails, and a pipe takes
// the bytes but cannot be synchronised.
TEST(CompatFilesTest, CommitReportsWhatDidNotReachTheDisk)
{
    FILE* full = fopen("/dev/full", "wb");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full";
    fputs("abc", full);
    EXPECT_FALSE(CommitFileToDisk(full));
    fclose(full);

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    FILE* pipeWrite = fdopen(fds[1], "wb");
    ASSERT_NE(pipeWrite, nullptr);
    fputs("abc", pipeWrite);
    // The read end stays open until after this call; otherwise the flush would raise SIGPIPE.
    EXPECT_FALSE(CommitFileToDisk(pipeWrite));
    fclose(pipeWrite);
    // fclose has already closed fds[1] through its FILE, so just the read end is left.
    close(fds[0]);
}

TEST(CompatFilesTest, ExecutablePathIsThisProgram)
{
    std::string strPath = GetExecutablePath();
    ASSERT_FALSE(strPath.empty());
    EXPECT_EQ(strPath[0], '/');
    // Tied to the name of the built test program; renaming that target breaks this line.
    EXPECT_EQ(strPath.substr(strPath.rfind('/') + 1), "test_compat");
}

TEST(CompatShellTest, ExitStatusIsDecoded)
{
    struct Case
    {
        const char* pszCommand;
        int nStatus;
    };
    // A death by signal reads as 128 plus the signal number, here 137, and 127 is the shell's own
    // status for an unknown command.
    for (const Case& c : {Case{"true", 0}, Case{"exit 3", 3}, Case{"exit 255", 255},
                          Case{"kill -9 $$", 128 + 9}, Case{"no-such-command-here 2>/dev/null", 127}}) {
        SCOPED_TRACE(c.pszCommand);
        EXPECT_EQ(RunShellCommand(c.pszCommand), c.nStatus);
    }
}
