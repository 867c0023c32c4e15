/*
 * Checks how the data and config folders are derived from XDG_DATA_HOME, XDG_CONFIG_HOME and HOME.
 * Both lookups take a flag that says whether the folder is also created. The tests set the
 * variables through scoped objects around the lookups and keep the folders they make below a
 * temporary directory.
 */
#include "compat/appdata.h"

#include "common/tempdir.h"

#include <gtest/gtest.h>

TEST(AppDataTest, FolderFromEnvironment)
{
    CTempDirectory dir;
    // A null pointer stands for a variable that is not set, a different case from one set to empty
    // text.
    struct Case
    {
        const char* pszDataHome;
        const char* pszHome;
        std::string strFolder;
    };
    const std::string strData = dir / "data";
    // Held in a named string because the table keeps just its c_str() pointer, which must stay
    // valid through the loop.
    const std::string strDataSlash = strData + "/";
    const Case cases[] = {
        {strData.c_str(), dir.Path().c_str(), strData},
        {strDataSlash.c_str(), nullptr, strData},
        // A relative XDG_DATA_HOME is not used.
        {"relative/data", dir.Path().c_str(), dir / ".local/share"},
        {"", dir.Path().c_str(), dir / ".local/share"},
        {nullptr, dir.Path().c_str(), dir / ".local/share"},
        {nullptr, nullptr, ""},
        {nullptr, "relative-home", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strFolder);
        CScopedEnv envDataHome("XDG_DATA_HOME", c.pszDataHome);
        CScopedEnv envHome("HOME", c.pszHome);
        EXPECT_EQ(GetApplicationDataFolder(false), c.strFolder);
    }
}

TEST(AppDataTest, CreateFlagMakesTheFolderWithItsParents)
{
    CTempDirectory dir;
    CScopedEnv envDataHome("XDG_DATA_HOME", nullptr);
    CScopedEnv envHome("HOME", dir.Path().c_str());
    // Asking without the flag must leave the disk alone; with it, both .local and share are made.
    EXPECT_EQ(GetApplicationDataFolder(false), dir / ".local/share");
    EXPECT_FALSE(PathExists(dir / ".local/share"));
    EXPECT_EQ(GetApplicationDataFolder(true), dir / ".local/share");
    EXPECT_TRUE(PathExists(dir / ".local/share"));
}

TEST(AppDataTest, FolderThatCannotBeCreatedGivesEmptyText)
{
    CTempDirectory dir;
    // A regular file where a parent folder is needed makes the creation fail whatever rights the
    // user has.
    WriteWholeFile(dir / "file", "");
    CScopedEnv envDataHome("XDG_DATA_HOME", (dir / "file/below").c_str());
    EXPECT_EQ(GetApplicationDataFolder(true), "");
}

TEST(AppDataTest, ConfigFolderFromEnvironment)
{
    CTempDirectory dir;
    struct Case
    {
        const char* pszConfigHome;
        const char* pszHome;
        std::string strFolder;
    };
    const std::string strConfig = dir / "config";
    // Two slashes here, so trimming a single one would leave "config/" and fail.
    const std::string strConfigSlash = strConfig + "//";
    const Case cases[] = {
        {strConfig.c_str(), dir.Path().c_str(), strConfig},
        {strConfigSlash.c_str(), nullptr, strConfig},
        {"relative/config", dir.Path().c_str(), dir / ".config"},
        {"", dir.Path().c_str(), dir / ".config"},
        {nullptr, dir.Path().c_str(), dir / ".config"},
        // Without either variable there is no folder: nothing falls back to the working directory.
        {nullptr, nullptr, ""},
        {"relative", "relative-home", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strFolder);
        CScopedEnv envConfigHome("XDG_CONFIG_HOME", c.pszConfigHome);
        CScopedEnv envHome("HOME", c.pszHome);
        EXPECT_EQ(GetUserConfigFolder(false), c.strFolder);
    }
    // An absolute XDG_CONFIG_HOME is enough, so HOME is not set again for this part.
    CScopedEnv envConfigHome("XDG_CONFIG_HOME", (dir / "a/b").c_str());
    EXPECT_FALSE(PathExists(dir / "a/b"));
    EXPECT_EQ(GetUserConfigFolder(true), dir / "a/b");
    EXPECT_TRUE(PathExists(dir / "a/b"));
}
