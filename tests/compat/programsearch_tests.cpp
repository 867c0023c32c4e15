// Looking up a helper program by name: the application's folder first, then the absolute
// folders of the search path; never the working directory, also when the search path names it.
#include "compat/programsearch.h"

#include "common/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

void MakeFile(const std::string& path, mode_t mode)
{
    WriteWholeFile(path, "#!/bin/sh\nexit 0\n");
    chmod(path.c_str(), mode);
}

class ProgramSearchTest : public ::testing::Test
{
protected:
    CTempDirectory root;
    std::string app = root / "app";
    std::string first = root / "first";
    std::string second = root / "second";
    std::string cwd = root / "cwd";

    void SetUp() override
    {
        for (const std::string& dir : {app, first, second, cwd}) mkdir(dir.c_str(), 0700);
    }
};

TEST_F(ProgramSearchTest, TheApplicationFolderComesBeforeThePathInItsOrder)
{
    MakeFile(second + "/minerd", 0700);
    EXPECT_EQ(FindProgram("minerd", app, first + ":" + second), second + "/minerd");

    MakeFile(first + "/minerd", 0700);
    EXPECT_EQ(FindProgram("minerd", app, first + ":" + second), first + "/minerd");

    MakeFile(app + "/minerd", 0700);
    EXPECT_EQ(FindProgram("minerd", app, first + ":" + second), app + "/minerd");
    // A trailing slash on a folder changes nothing.
    EXPECT_EQ(FindProgram("minerd", app + "/", ""), app + "/minerd");
}

// A file dropped into the working directory is never picked: not through an empty or relative
// search-path entry, not through a relative application folder.
TEST_F(ProgramSearchTest, TheWorkingDirectoryIsNeverSearched)
{
    MakeFile(cwd + "/minerd", 0700);
    CScopedWorkingDirectory inCwd(cwd);
    for (const std::string& path : {std::string(), std::string(":"), std::string("."),
                                    std::string("./"), std::string("::" + first), first + ":",
                                    std::string("../cwd")}) {
        EXPECT_EQ(FindProgram("minerd", app, path), "") << "search path '" << path << "'";
    }
    EXPECT_EQ(FindProgram("minerd", ".", first), "");
    EXPECT_EQ(FindProgram("minerd", "", first), "");
}

TEST_F(ProgramSearchTest, OnlyExecutableRegularFilesCount)
{
    MakeFile(first + "/minerd", 0600);  // not executable
    mkdir((second + "/minerd").c_str(), 0700); // a folder of that name
    EXPECT_EQ(FindProgram("minerd", app, first + ":" + second), "");

    MakeFile(root / "minerd", 0700);
    EXPECT_EQ(FindProgram("minerd", app, first + ":" + second + ":" + root.Path()), root / "minerd");
}

TEST_F(ProgramSearchTest, ANameWithAFolderIsNoProgramName)
{
    MakeFile(first + "/minerd", 0700);
    EXPECT_EQ(FindProgram("", app, first), "");
    EXPECT_EQ(FindProgram("./minerd", app, first), "");
    EXPECT_EQ(FindProgram(first + "/minerd", app, first), "");
}

TEST_F(ProgramSearchTest, TheProcessPathIsSearched)
{
    MakeFile(second + "/minerd", 0700);
    {
        CScopedEnv path("PATH", (first + ":" + second).c_str());
        EXPECT_EQ(FindProgramOnPath("minerd", app), second + "/minerd");
    }
    CScopedEnv noPath("PATH", nullptr);
    EXPECT_EQ(FindProgramOnPath("minerd", app), "");
}

} // namespace
