/*
 * Exercises option handling through two shared maps: mapArgValues, with one value per name, and
 * mapArgMultiValues, with a list of the values given for a name. ParseArguments empties and
 * refills both, then LoadConfigFile adds what the configuration file says without replacing single
 * values already there. Order matters: parsing must come first, since -datadir and -conf decide
 * which file is read. The getters and setters are then checked against the state left in the maps,
 * and a last test runs them from several threads at once.
 */
#include "util/args.h"

#include "common/commandline.h"
#include "common/tempdir.h"

#include <boost/program_options/errors.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

typedef std::map<std::string, std::string> Values;
typedef std::map<std::string, std::vector<std::string>> MultiValues;

// A data directory with a configuration file in it.
class ConfigFileTest : public ::testing::Test
{
protected:
    CTempDirectory dir;

    // Takes vArgs by value because -datadir is put in front of the caller's arguments. The file is
    // written and the arguments are parsed before the load, which finds solvenar.conf through
    // -datadir.
    void ParseAndLoad(std::vector<std::string> vArgs, const std::string& strConfig)
    {
        WriteWholeFile(dir / "solvenar.conf", strConfig);
        vArgs.insert(vArgs.begin(), "-datadir=" + dir.Path());
        ParseArguments(vArgs);
        LoadConfigFile(mapArgValues, mapArgMultiValues);
    }
};

} // namespace

TEST(ArgsTest, CommandLineTables)
{
    struct Case
    {
        std::vector<std::string> vArgs;
        Values values;
        MultiValues multi;
    };
    // Names derived from another name, by the double-dash rule or by negation, show up only in the
    // single values. The lists hold just the names as given, so -nolisten yields -listen "0" in
    // values and no -listen entry in multi.
    const Case cases[] = {
        // The name is lower-cased, the value keeps its case.
        {{"-DataDir=C:\\Dir"}, {{"-datadir", "C:\\Dir"}}, {{"-datadir", {"C:\\Dir"}}}},
        // Parsing stops at the first argument that is not an option.
        {{"-a", "file", "-b"}, {{"-a", ""}}, {{"-a", {""}}}},
        // A leading '/' is a path here, never an option.
        {{"/testnet", "-a"}, {}, {}},
        // The last occurrence wins; the list keeps them all.
        {{"-x=1", "-x=2"}, {{"-x", "2"}}, {{"-x", {"1", "2"}}}},
        {{"-x=a=b"}, {{"-x", "a=b"}}, {{"-x", {"a=b"}}}},
        {{"-x="}, {{"-x", ""}}, {{"-x", {""}}}},
        // Double dash: the single-dash name is added unless given.
        {{"--rpcport=5"}, {{"--rpcport", "5"}, {"-rpcport", "5"}}, {{"--rpcport", {"5"}}}},
        {{"--rpcport=5", "-rpcport=7"},
         {{"--rpcport", "5"}, {"-rpcport", "7"}},
         {{"--rpcport", {"5"}}, {"-rpcport", {"7"}}}},
        // Negation.
        {{"-nolisten"}, {{"-nolisten", ""}, {"-listen", "0"}}, {{"-nolisten", {""}}}},
        {{"-nolisten=1"}, {{"-nolisten", "1"}, {"-listen", "0"}}, {{"-nolisten", {"1"}}}},
        {{"-nolisten=0"}, {{"-nolisten", "0"}, {"-listen", "1"}}, {{"-nolisten", {"0"}}}},
        {{"-nolisten", "-listen=1"},
         {{"-nolisten", ""}, {"-listen", "1"}},
         {{"-nolisten", {""}}, {"-listen", {"1"}}}},
        {{"--nolisten"}, {{"--nolisten", ""}, {"-nolisten", ""}, {"-listen", "0"}}, {{"--nolisten", {""}}}},
        // Every name beginning with -no counts, whatever follows; the value x reads as false.
        {{"-node=x"}, {{"-node", "x"}, {"-de", "1"}}, {{"-node", {"x"}}}},
        {{"-node=2"}, {{"-node", "2"}, {"-de", "0"}}, {{"-node", {"2"}}}},
    };
    // Whole maps are compared, so an entry too many fails as well as a missing one. No clearing is
    // needed between cases, as each parse starts from empty maps.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.vArgs));
        ParseArguments(c.vArgs);
        EXPECT_EQ(mapArgValues, c.values);
        EXPECT_EQ(mapArgMultiValues, c.multi);
    }
}

TEST(ArgsTest, ParsingEmptiesEarlierValues)
{
    ParseArguments({"-a=1"});
    // A value stored by a setter has to vanish on the next parse just like a parsed one.
    EXPECT_TRUE(SetArgIfUnset("-b", "2"));
    ParseArguments({"-c"});
    EXPECT_EQ(mapArgValues, Values({{"-c", ""}}));
}

TEST(ArgsTest, OverlongArgumentIsCut)
{
    std::string strArg = "-x=" + std::string(20000, 'v');
    ParseArguments({strArg});
    // The cut is at 9999 characters for the whole argument, name included: "-x=" takes 3, which
    // leaves 9996 of the 20000 v's.
    EXPECT_EQ(GetArgString("-x", ""), std::string(9999 - 3, 'v'));
}

// The integer is read from the leading part of the text: spaces and a sign are accepted, trailing
// letters ignored, no digits give 0, and values out of range stop at the int64_t limits. The
// boolean is true for an empty value and otherwise when that integer is not 0, so the words "true"
// and "yes" read as false.
TEST(ArgsTest, GetterValueRules)
{
    struct Case
    {
        std::string strValue;
        int64_t nInt;
        bool fBool;
    };
    const Case cases[] = {
        {"", 0, true},
        {" 42abc", 42, true},
        {"+7", 7, true},
        {"-1", -1, true},
        {"abc", 0, false},
        {"0", 0, false},
        {"true", 0, false},
        {"yes", 0, false},
        {" 3", 3, true},
        {"2", 2, true},
        {"99999999999999999999", INT64_MAX, true},
        {"-99999999999999999999", INT64_MIN, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("value '" + c.strValue + "'");
        mapArgValues.clear();
        // Storing in the map directly leaves the parser out, so only the getters are under test.
        mapArgValues["-v"] = c.strValue;
        EXPECT_EQ(GetArgString("-v", "default"), c.strValue);
        EXPECT_EQ(GetArgInt64("-v", 99), c.nInt);
        // The default passed is the opposite of the expected result, so a getter that wrongly fell
        // back to it would fail. The 99 above serves the same end, as no case expects it.
        EXPECT_EQ(GetArgBool("-v", !c.fBool), c.fBool);
    }
}

TEST(ArgsTest, AbsentNamesGiveTheDefaultAndLookupIsExact)
{
    // The parser lower-cases names but the getters do not, so "-Server" misses the stored
    // "-server". The leading dash is part of the key too.
    ParseArguments({"-server=1"});
    EXPECT_EQ(GetArgString("-Server", "d"), "d");
    EXPECT_EQ(GetArgString("server", "d"), "d");
    EXPECT_EQ(GetArgInt64("-port", 33112), 33112);
    EXPECT_TRUE(GetArgBool("-missing", true));
    EXPECT_FALSE(GetArgBool("-missing", false));
}

TEST(ArgsTest, SetArgIfUnsetNeverOverwrites)
{
    ParseArguments({"-x=0"});
    // Presence decides, not truth: "-x" holds "0", which reads as false, yet it counts as set.
    EXPECT_FALSE(SetArgIfUnset("-x", "1"));
    EXPECT_EQ(GetArgString("-x", ""), "0");
    EXPECT_TRUE(SetBoolArgIfUnset("-y", true));
    EXPECT_TRUE(SetBoolArgIfUnset("-z", false));
    EXPECT_EQ(GetArgString("-y", ""), "1");
    EXPECT_EQ(GetArgString("-z", ""), "0");
    // Only the single-value map is written.
    EXPECT_EQ(mapArgMultiValues.count("-y"), 0u);
}

TEST_F(ConfigFileTest, FileWithSectionsCommentsAndRepeatsAgainstCommandLine)
{
    ParseAndLoad({"-server=0", "-rpcport=7"}, "# a comment line\n"
                                              "server=1\n"
                                              "addnode=a\n"
                                              "  addnode  =  b  \n"
                                              "dbcache=50#note\n"
                                              "\n"
                                              "   \t\n"
                                              "Server=1\n"
                                              "nolisten=1\n"
                                              "listen=1\n"
                                              "rpcport=8\n"
                                              "rpcuser=first\r\n"
                                              "rpcuser=second\n"
                                              "[main]\n"
                                              "key=1\n"
                                              "[test.]\n"
                                              "other=2\n");
    // The command line wins; the list holds the command line's value first.
    EXPECT_EQ(GetArgString("-server", ""), "0");
    // The file's value is appended to the list even though it lost as the single value.
    EXPECT_EQ(mapArgMultiValues["-server"], std::vector<std::string>({"0", "1"}));
    EXPECT_EQ(GetArgString("-rpcport", ""), "7");
    // Within the file the first occurrence wins.
    EXPECT_EQ(GetArgString("-addnode", ""), "a");
    EXPECT_EQ(mapArgMultiValues["-addnode"], std::vector<std::string>({"a", "b"}));
    EXPECT_EQ(GetArgString("-rpcuser", ""), "first");
    EXPECT_EQ(mapArgMultiValues["-rpcuser"], std::vector<std::string>({"first", "second"}));
    // A value cannot hold the comment character.
    EXPECT_EQ(GetArgString("-dbcache", ""), "50");
    // The file keeps the case of names.
    EXPECT_EQ(GetArgString("-Server", ""), "1");
    // Negation applies to file names too, and a later positive line does not change it.
    EXPECT_EQ(GetArgString("-listen", ""), "0");
    // The "0" that nolisten=1 gave to -listen is not in the list; only the explicit listen=1 is.
    EXPECT_EQ(mapArgMultiValues["-listen"], std::vector<std::string>({"1"}));
    // Section heads prefix the names.
    EXPECT_EQ(GetArgString("-main.key", ""), "1");
    // The head "[test.]" already ends in a dot and no second one is added, so its names have the
    // same form as those under "[main]".
    EXPECT_EQ(GetArgString("-test.other", ""), "2");
    EXPECT_EQ(mapArgValues.count("-key"), 0u);
}

TEST_F(ConfigFileTest, DoubleDashRuleIsNotAppliedToFileNames)
{
    // A dash is put before every name from the file, so "-rpcport" becomes "--rpcport". On the
    // command line that spelling would also have set "-rpcport".
    ParseAndLoad({}, "-rpcport=5\n");
    EXPECT_EQ(GetArgString("--rpcport", ""), "5");
    EXPECT_EQ(mapArgValues.count("-rpcport"), 0u);
}

TEST_F(ConfigFileTest, MalformedLineThrowsAndKeepsEarlierValues)
{
    // Lines are stored as they are read: a=1 is in the maps before the second line, which has no
    // "=", throws, and b=2 is never reached.
    EXPECT_THROW(ParseAndLoad({}, "a=1\nnot an option\nb=2\n"), boost::program_options::error);
    EXPECT_EQ(GetArgString("-a", ""), "1");
    EXPECT_EQ(mapArgValues.count("-b"), 0u);
}

TEST_F(ConfigFileTest, MissingFileIsNoError)
{
    ParseArguments({"-datadir=" + dir.Path(), "-x=1"});
    LoadConfigFile(mapArgValues, mapArgMultiValues);
    // The two entries are -datadir and -x; the load added nothing.
    EXPECT_EQ(mapArgValues.size(), 2u);
}

TEST_F(ConfigFileTest, ConfOptionRelativeToDataDirectoryOrAbsolute)
{
    WriteWholeFile(dir / "my.conf", "from=relative\n");
    ParseArguments({"-datadir=" + dir.Path(), "-conf=my.conf"});
    EXPECT_EQ(GetConfigFilePath().string(), dir / "my.conf");
    LoadConfigFile(mapArgValues, mapArgMultiValues);
    EXPECT_EQ(GetArgString("-from", ""), "relative");

    CTempDirectory other;
    WriteWholeFile(other / "cfg.conf", "from=absolute\n");
    // The second parse has to drop "-from", because a value already present would win over the one
    // in the new file. The data directory is still given, which shows that an absolute -conf is
    // not joined to it.
    ParseArguments({"-datadir=" + dir.Path(), "-conf=" + (other / "cfg.conf")});
    EXPECT_EQ(GetConfigFilePath().string(), other / "cfg.conf");
    LoadConfigFile(mapArgValues, mapArgMultiValues);
    EXPECT_EQ(GetArgString("-from", ""), "absolute");
}

// Without a usable data directory no configuration file is read from the working directory.
TEST_F(ConfigFileTest, UnusableDataDirectoryReadsNoFileFromTheWorkingDirectory)
{
    CTempDirectory cwd;
    CScopedWorkingDirectory inCwd(cwd.Path());
    // This file is bait: an empty directory joined with the file name would give a relative path
    // that resolves to it.
    WriteWholeFile(cwd / "solvenar.conf", "from=cwd\n");
    ParseArguments({"-datadir=" + (cwd / "missing")});
    EXPECT_TRUE(GetConfigFilePath().empty());
    LoadConfigFile(mapArgValues, mapArgMultiValues);
    EXPECT_EQ(GetArgString("-from", ""), "");
}

TEST_F(ConfigFileTest, TestNetworkReadsConfigurationFromTheBaseDirectory)
{
    // With -testnet the file still comes from the base, not from the network-specific directory
    // below it.
    ParseAndLoad({"-testnet"}, "where=base\n");
    EXPECT_EQ(GetConfigFilePath().string(), dir / "solvenar.conf");
    EXPECT_EQ(GetArgString("-where", ""), "base");
}

// A command may change an option (setgenerate sets -gen and -genproclimit) while other threads read
// options: every read sees one whole value that was stored, and adding new names meanwhile does not
// disturb a reader.
TEST(ArgsTest, SetArgWhileOtherThreadsRead)
{
    // -gen must exist before the readers start, or they would get the default "", which counts as
    // torn.
    ParseArguments({"-gen=0"});
    const std::string strShort = "0";
    // The two values differ in length and in every character, so a mix of them matches neither.
    const std::string strLong(200, '7');
    std::atomic<bool> fStop{false};
    std::atomic<int> nTorn{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        // The lambda captures the locals by reference, so the threads must be joined before this
        // test returns.
        readers.emplace_back([&] {
            while (!fStop.load()) {
                const std::string str = GetArgString("-gen", "");
                if (str != strShort && str != strLong) ++nTorn;
                GetArgInt64("-genproclimit", -1);
            }
        });
    }
    for (int i = 0; i < 20000; ++i) {
        SetArg("-gen", (i % 2) ? strLong : strShort);
        SetArg("-genproclimit", std::to_string(i));
        // Adds 1250 new names over the run, so the map grows while the readers search it.
        if (i % 16 == 0) SetArg("-added" + std::to_string(i), "1");
    }
    // Must be set before the joins, as the readers loop until they see it.
    fStop = true;
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(nTorn.load(), 0);
    // The last round is i = 19999, an odd number, so the long value is the one that stays.
    EXPECT_EQ(GetArgString("-gen", ""), strLong);
    EXPECT_EQ(GetArgInt64("-genproclimit", -1), 19999);
}
