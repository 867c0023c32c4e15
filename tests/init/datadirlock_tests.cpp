#include "init/datadirlock.h"

#include "common/tempdir.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// LockDataDirectory in a child process (twice when fTwice: the holder's second call); its exit
// status: 0 locked, 1 refused, 2 threw. The lock lives as long as its process, so the test
// process itself never takes one: every test sees the locks as a fresh process does.
int LockInChild(const std::string& strDir, bool fTwice = false)
{
    pid_t pid = fork();
    if (pid == 0) {
        int nResult = 2;
        try {
            nResult = LockDataDirectory(strDir) ? 0 : 1;
            if (nResult == 0 && fTwice) nResult = LockDataDirectory(strDir) ? 0 : 1;
        } catch (...) {
        }
        _exit(nResult);
    }
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

// A child that takes the lock and holds it until it is killed; returns once it holds it.
pid_t HoldInChild(const std::string& strDir)
{
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        char c = 'n';
        try {
            c = LockDataDirectory(strDir) ? 'y' : 'n';
        } catch (...) {
        }
        if (write(fds[1], &c, 1) != 1 || c != 'y') _exit(3);
        for (;;)
            pause();
    }
    close(fds[1]);
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c != 'y') c = 0;
    close(fds[0]);
    if (!c) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

} // namespace

TEST(DataDirectoryLock, TheFileIsMadeAndTheLockEndsWithItsHolder)
{
    CTempDirectory dir;
    ASSERT_EQ(LockInChild(dir.Path()), 0); // creates the file; the lock ends with the child
    EXPECT_EQ(access((dir / ".lock").c_str(), F_OK), 0);
    EXPECT_EQ(LockInChild(dir.Path(), true), 0); // a second call of the holder
}

TEST(DataDirectoryLock, ALockHeldElsewhereRefusesThisProcessUntilItsHolderEnds)
{
    CTempDirectory dir;
    pid_t pid = HoldInChild(dir.Path());
    ASSERT_GT(pid, 0);
    EXPECT_EQ(LockInChild(dir.Path()), 1);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(LockInChild(dir.Path()), 0);
}

TEST(DataDirectoryLock, AMissingDirectoryThrows)
{
    CTempDirectory dir;
    EXPECT_EQ(LockInChild(dir / "missing"), 2);
}
