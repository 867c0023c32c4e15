// What the lower layers see of the options once start-up has applied its rules and read them.
#include "init/layeroptions.h"

#include "chain/chainoptions.h"
#include "chain/chainparams.h"
#include "common/commandline.h"
#include "db/dbenv.h"
#include "init/optionrules.h"
#include "net/netoptions.h"
#include "script/scriptoptions.h"
#include "util/network.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// The options live in process-wide objects, so what one test changes can reach the next. The
// fixture resets the coinbase flags, the network flag and the database options; the network and
// chain values are read anew by each Start.
class LayerOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override { scriptCoinbaseFlags = CScript(); }
    void TearDown() override
    {
        fTestNetwork = false;
        bitdb.options = CDBOptions();
    }

    // The order matters: the rules fill in options that follow from others, and the layers read
    // the result. Reading first would miss, for one, the -irc that the rules switch on. Returns
    // void because ASSERT_TRUE needs that.
    static void Start(const std::vector<std::string>& vArgs)
    {
        ParseArguments(vArgs);
        ASSERT_TRUE(ApplyOptionRules());
        ReadLayerOptions();
    }
};

} // namespace

TEST_F(LayerOptionsTest, WithoutOptionsEachLayerHasItsDefaultsAndTheRulesOnes)
{
    Start({});
    const CNetOptions& net = NetOptions();
    EXPECT_EQ(net.nMaxConnections, 125);
    EXPECT_EQ(net.nMaxReceiveBuffer, 5000);
    EXPECT_EQ(net.nMaxSendBuffer, 1000);
    // No value rather than a default number, so that the reader of the option can tell that no
    // port was given.
    EXPECT_EQ(net.nPort, std::nullopt);
    EXPECT_FALSE(net.fDebugNet);
    EXPECT_TRUE(net.fDnsSeed);
    EXPECT_EQ(net.nDropMessagesTest, std::nullopt);
    EXPECT_EQ(net.nBanScore, 100);
    EXPECT_EQ(net.nBanTimeSeconds, 86400);
    EXPECT_FALSE(net.fAllowReceiveByIP);
    EXPECT_TRUE(net.fIrc) << "the rules switch the IRC seed on";
    EXPECT_FALSE(net.fConnectGiven);
    EXPECT_FALSE(net.fAddNodeGiven);

    EXPECT_EQ(ChainOptions().nCheckLevel, 1);
    EXPECT_EQ(ChainOptions().nCheckBlocks, 2500);
    EXPECT_FALSE(ChainOptions().fTestSafeMode);
    EXPECT_EQ(ChainOptions().nLimitFreeRelay, 15);
    EXPECT_EQ(ChainOptions().strBlockNotify, "");
    EXPECT_TRUE(bitdb.options.fPrivate);
    EXPECT_EQ(bitdb.options.nCacheMB, 25);
    EXPECT_EQ(bitdb.options.nLogSizeMB, 100);
    EXPECT_EQ(ScriptOptions().nMaxSigCacheSize, 50000);
}

TEST_F(LayerOptionsTest, TheNetworkSeesTheOptionsAsTheRulesLeaveThem)
{
    // With -connect the DNS seed goes off unless -dnsseed is itself given, as in the second case.
    // -noconnect counts as given and also turns the seed off, but leaves the address list empty.
    // In the last case the explicit -irc=0 stands against the rules' default.
    struct Case
    {
        std::vector<std::string> vArgs;
        bool fDnsSeed;
        bool fIrc;
        bool fConnectGiven;
        std::vector<std::string> vConnect;
    } cases[] = {
        {{"-connect=127.0.0.3", "-connect=127.0.0.4"}, false, true, true, {"127.0.0.3", "127.0.0.4"}},
        {{"-connect=127.0.0.3", "-dnsseed=1"}, true, true, true, {"127.0.0.3"}},
        {{"-noconnect"}, false, true, true, {}},
        {{"-irc=0", "-nodnsseed"}, false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vArgs[0]);
        // Each start replaces the arguments before it: the second case must see one -connect
        // address, not three.
        Start(c.vArgs);
        EXPECT_EQ(NetOptions().fDnsSeed, c.fDnsSeed);
        EXPECT_EQ(NetOptions().fIrc, c.fIrc);
        EXPECT_EQ(NetOptions().fConnectGiven, c.fConnectGiven);
        EXPECT_EQ(NetOptions().vConnect, c.vConnect);
    }
}

TEST_F(LayerOptionsTest, GivenValuesReachTheirLayersAsTheOptionReaderReadsThem)
{
    // Odd values are passed on, not refused: -banscore=abc becomes 0 and not the default 100,
    // -checkblocks=-1 and -maxsigcachesize=-5 stay negative, and a bare -debugnet counts as true.
    Start({"-maxconnections=20", "-maxreceivebuffer=7", "-maxsendbuffer=3", "-port=70000", "-debugnet",
           "-dropmessagestest=0", "-banscore=abc", "-bantime=99999999999999999999", "-allowreceivebyip",
           "-addnode=127.0.0.5", "-addnode=127.0.0.6:4000", "-checklevel=6", "-checkblocks=-1", "-testsafemode",
           "-limitfreerelay=0", "-blocknotify=echo %s", "-privdb=0", "-dbcache=50", "-dblogsize=7",
           "-maxsigcachesize=-5"});
    const CNetOptions& net = NetOptions();
    EXPECT_EQ(net.nMaxConnections, 20);
    EXPECT_EQ(net.nMaxReceiveBuffer, 7);
    EXPECT_EQ(net.nMaxSendBuffer, 3);
    EXPECT_EQ(net.nPort, 70000) << "kept as given; the port's user narrows it";
    EXPECT_TRUE(net.fDebugNet);
    EXPECT_EQ(net.nDropMessagesTest, 0) << "given, also as 0";
    EXPECT_EQ(net.nBanScore, 0) << "not a number";
    EXPECT_EQ(net.nBanTimeSeconds, INT64_MAX) << "out of range: the largest value";
    EXPECT_TRUE(net.fAllowReceiveByIP);
    EXPECT_TRUE(net.fAddNodeGiven);
    // Repeated options keep their order, and a port stays part of the text.
    EXPECT_EQ(net.vAddNode, std::vector<std::string>({"127.0.0.5", "127.0.0.6:4000"}));

    EXPECT_EQ(ChainOptions().nCheckLevel, 6);
    EXPECT_EQ(ChainOptions().nCheckBlocks, -1);
    EXPECT_TRUE(ChainOptions().fTestSafeMode);
    EXPECT_EQ(ChainOptions().nLimitFreeRelay, 0);
    // The placeholder is still in the command at this stage.
    EXPECT_EQ(ChainOptions().strBlockNotify, "echo %s");
    EXPECT_FALSE(bitdb.options.fPrivate);
    EXPECT_EQ(bitdb.options.nCacheMB, 50);
    EXPECT_EQ(bitdb.options.nLogSizeMB, 7);
    EXPECT_EQ(ScriptOptions().nMaxSigCacheSize, -5);
}
