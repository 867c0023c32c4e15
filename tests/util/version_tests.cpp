/*
 * Checks how version numbers and client names become text, and pins the build's constants.
 */
#include "util/version.h"

#include <gtest/gtest.h>

TEST(VersionTest, FormatVersionNumberTable)
{
    struct Case
    {
        int n;
        const char* psz;
    };
    for (const Case& c : {Case{70100, "0.7.1"}, Case{70101, "0.7.1.1"}, Case{1020304, "1.2.3.4"},
                          Case{0, "0.0.0"}, Case{CLIENT_VERSION_NUMBER, "0.7.1"}}) {
        // Each of the last three parts takes two decimal digits: 1020304 splits into 1, 2, 3 and
        // 4. A fourth part of zero is left out, so 70100 gives "0.7.1".
        EXPECT_EQ(FormatVersionNumber(c.n), c.psz);
    }
}

TEST(VersionTest, SubVersionText)
{
    EXPECT_EQ(FormatSubVersionString(ClientNameText, CLIENT_VERSION_NUMBER, {}), "/Wendrel:0.7.1/");
    EXPECT_EQ(FormatSubVersionString("Wendrel", 70100, {"a", "b"}), "/Wendrel:0.7.1(a; b)/");
    EXPECT_EQ(FormatSubVersionString("Wendrel", 70100, {"a"}), "/Wendrel:0.7.1(a)/");
}

TEST(VersionTest, Constants)
{
    EXPECT_EQ(CLIENT_VERSION_NUMBER, 70100);
    EXPECT_EQ(PROTOCOL_VERSION_NUMBER, 60003);
    EXPECT_EQ(GetBuildVersionString(), "v0.7.1.0-unk-beta");
    EXPECT_EQ(ClientBuildDateText, "");
}
