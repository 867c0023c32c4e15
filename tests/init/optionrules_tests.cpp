/*
 * Drives ApplyOptionRules through parsed argument lists and checks what it leaves in process-wide
 * state: the option map, the settings' globals, the coinbase flags script and the message boxes.
 * In each step ParseArguments comes first and ApplyOptionRules second, since the rules work on the
 * parsed options. The fixture clears the coinbase flags and records boxes through a signal
 * connection. Globals outlive a test, so tests whose cases depend on a starting value set it
 * themselves.
 */
#include "init/optionrules.h"

#include "chain/chainparams.h"
#include "common/commandline.h"
#include "db/dbenv.h"
#include "net/netstate.h"
#include "wallet/walletsettings.h"
#include "net/proxy.h"
#include "util/args.h"
#include "util/log.h"
#include "util/network.h"
#include "util/uisignals.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// One row of a table. Options that mapExpected does not name go unchecked in that row.
struct COptionCase
{
    std::vector<std::string> vArgs;
    // The options after the rules: a value, or "" for absent.
    std::map<std::string, std::string> mapExpected;
};

// Uses find, because operator[] would insert an empty entry and change the map under test. An
// absent option and one present with an empty value both read as "".
std::string ValueOf(const std::string& strName)
{
    auto it = mapArgValues.find(strName);
    return it == mapArgValues.end() ? "" : it->second;
}

class OptionRulesTest : public ::testing::Test
{
protected:
    // vBoxes and vStyles are filled together by the handler, so the same index in both means the
    // same box.
    std::vector<std::string> vBoxes;
    std::vector<int> vStyles;
    // Declared after the vectors and so destroyed before them: the handler, which captures this,
    // is disconnected while they still exist.
    boost::signals2::scoped_connection conn;

    void SetUp() override
    {
        // The rules add the flags the node puts in its coinbase; start without any, as a new
        // process does.
        scriptCoinbaseFlags = CScript();
        conn = coreUISignals.ShowMessageBox.connect(
            [this](const std::string& strMessage, const std::string&, int nStyle) {
                vBoxes.push_back(strMessage);
                vStyles.push_back(nStyle);
            });
    }
};

} // namespace

// The rows show rules feeding each other. With -connect alone, -listen becomes 0, and that in turn
// turns off -upnp and -discover. Adding -bind makes -listen 1, so those two stay absent, while
// -dnsseed is still 0 because of -connect.
TEST_F(OptionRulesTest, SoftSetRulesFillOnlyWhatTheUserDidNotGive)
{
    // "" = absent after the rules.
    const std::vector<COptionCase> vCases = {
        {{}, {{"-irc", "1"}, {"-listen", ""}, {"-upnp", ""}, {"-discover", ""}, {"-dnsseed", ""}}},
        {{"-irc=0"}, {{"-irc", "0"}}},
        {{"-testnet"}, {{"-irc", "1"}}},
        {{"-bind=127.0.0.2", "-connect=127.0.0.3"},
         {{"-listen", "1"}, {"-dnsseed", "0"}, {"-upnp", ""}, {"-discover", ""}}},
        {{"-connect=127.0.0.3"}, {{"-listen", "0"}, {"-dnsseed", "0"}, {"-upnp", "0"}, {"-discover", "0"}}},
        {{"-proxy=127.0.0.1:9050"}, {{"-listen", "0"}, {"-dnsseed", ""}, {"-upnp", "0"}, {"-discover", "0"}}},
        {{"-listen=0", "-bind=127.0.0.2"}, {{"-listen", "0"}, {"-upnp", "0"}, {"-discover", "0"}}},
        {{"-listen=1", "-proxy=127.0.0.1"}, {{"-listen", "1"}, {"-upnp", ""}, {"-discover", ""}}},
        {{"-externalip=127.0.0.5"}, {{"-discover", "0"}, {"-listen", ""}}},
        {{"-externalip=127.0.0.5", "-discover=1"}, {{"-discover", "1"}}},
        {{"-connect=127.0.0.3", "-upnp=1", "-dnsseed=1"}, {{"-upnp", "1"}, {"-dnsseed", "1"}, {"-discover", "0"}}},
        {{"-nolisten"}, {{"-listen", "0"}, {"-upnp", "0"}, {"-discover", "0"}}},
    };
    for (const COptionCase& c : vCases) {
        std::string strCase;
        for (const std::string& str : c.vArgs)
            strCase += str + " ";
        SCOPED_TRACE(strCase);
        // The rows rely on parsing to drop the options of the row before: after "-irc=0" the
        // "-testnet" row expects "-irc" to be 1 again.
        ParseArguments(c.vArgs);
        ASSERT_TRUE(ApplyOptionRules());
        for (const auto& [strName, strValue] : c.mapExpected)
            EXPECT_EQ(ValueOf(strName), strValue) << strName;
    }
    // Boxes pile up over the whole loop, so one check at the end covers all rows.
    EXPECT_TRUE(vBoxes.empty());
}

TEST_F(OptionRulesTest, PlainSettingsReachTheirGlobals)
{
    ParseArguments({"-testnet", "-debug", "-detachdb", "-server", "-printtoconsole", "-logtimestamps"});
    ASSERT_TRUE(ApplyOptionRules());
    EXPECT_TRUE(fTestNetwork);
    EXPECT_TRUE(fDebugMode);
    EXPECT_TRUE(bitdb.fDetachDB);
    EXPECT_TRUE(fRunRPCServer);
    EXPECT_TRUE(fLogToConsole);
    EXPECT_FALSE(fLogToDebugger);
    EXPECT_TRUE(fLogWithTimestamps);

    // -detachdb is left out here, yet its global must be false again: an absent option sets its
    // default and does not keep the former value.
    ParseArguments({"-testnet=0", "-debug=0", "-server=0", "-printtoconsole=0"});
    ASSERT_TRUE(ApplyOptionRules());
    EXPECT_FALSE(fTestNetwork);
    EXPECT_FALSE(fDebugMode);
    EXPECT_FALSE(bitdb.fDetachDB);
    EXPECT_FALSE(fRunRPCServer);
    EXPECT_FALSE(fLogToConsole);
    // Put back by hand, as the global is shared with whatever runs later in the process.
    fLogWithTimestamps = false;
}

TEST_F(OptionRulesTest, TimeoutIsTakenOnlyFromOneTo599999)
{
    const std::vector<std::pair<std::string, int>> vCases = {
        {"-timeout=0", 5000},      {"-timeout=600000", 5000}, {"-timeout=-5", 5000},
        {"-timeout=599999", 599999}, {"-timeout=1", 1},         {"-timeout=abc", 5000},
    };
    for (const auto& [strArg, nExpected] : vCases) {
        SCOPED_TRACE(strArg);
        // Start from the default, so that a refused value shows as 5000 and not as what the case
        // before stored.
        NetState().nConnectTimeoutMillis = 5000;
        ParseArguments({strArg});
        ASSERT_TRUE(ApplyOptionRules());
        EXPECT_EQ(NetState().nConnectTimeoutMillis.load(), nExpected);
    }
    NetState().nConnectTimeoutMillis = 5000;
}

TEST_F(OptionRulesTest, CoinbaseFlagsGetOneP2SHPush)
{
    ParseArguments({});
    ASSERT_TRUE(ApplyOptionRules());
    // The leading 6 is the script opcode that pushes the next six bytes, the length of "/P2SH/".
    const std::vector<unsigned char> vchExpected = {6, '/', 'P', '2', 'S', 'H', '/'};
    EXPECT_EQ(std::vector<unsigned char>(scriptCoinbaseFlags.begin(), scriptCoinbaseFlags.end()), vchExpected);
}

TEST_F(OptionRulesTest, FeeAndMinimumInputAmounts)
{
    struct CAmountCase
    {
        std::vector<std::string> vArgs;
        bool fResult;
        int64_t nFee;
        // Amounts are in the smallest unit, 100000000 to the coin: 0.0001 becomes 10000.
        int64_t nMinInput;
        std::string strBox; // "" = no box
        int nStyle;
    };
    // The fee warning starts strictly above 25 coins: 2500000000 is silent and 2500000001 warns
    // but is still accepted. Nine decimals are finer than the smallest unit and are refused. A
    // refused amount leaves its global at the starting value.
    const std::vector<CAmountCase> vCases = {
        {{}, true, 0, 1000000, "", 0},
        {{"-paytxfee=25"}, true, 2500000000LL, 1000000, "", 0},
        {{"-paytxfee=25.00000001"},
         true,
         2500000001LL,
         1000000,
         "Warning: -paytxfee is set very high. This is the transaction fee you will pay if you send a transaction.",
         0x40104},
        {{"-paytxfee=abc"}, false, 0, 1000000, "Invalid amount for -paytxfee=<amount>: 'abc'", 0x40004},
        {{"-paytxfee=0.000000001"}, false, 0, 1000000, "Invalid amount for -paytxfee=<amount>: '0.000000001'", 0x40004},
        {{"-mininput=0"}, true, 0, 0, "", 0},
        {{"-mininput=0.0001"}, true, 0, 10000, "", 0},
        {{"-mininput=x1"}, false, 0, 1000000, "Invalid amount for -mininput=<amount>: 'x1'", 0x40004},
    };
    for (const CAmountCase& c : vCases) {
        SCOPED_TRACE(c.vArgs.empty() ? "(none)" : c.vArgs[0]);
        // A refused amount does not write its global, so without this reset the "abc" row would
        // see the fee of the row before.
        nTransactionFee = 0;
        nMinimumInput = DEFAULT_MINIMUM_INPUT;
        vBoxes.clear();
        vStyles.clear();
        ParseArguments(c.vArgs);
        EXPECT_EQ(ApplyOptionRules(), c.fResult);
        EXPECT_EQ(nTransactionFee.load(), c.nFee);
        EXPECT_EQ(nMinimumInput.load(), c.nMinInput);
        if (c.strBox.empty()) {
            EXPECT_TRUE(vBoxes.empty());
        } else {
            // Asserted, because the next lines index the first element.
            ASSERT_EQ(vBoxes.size(), 1u);
            EXPECT_EQ(vBoxes[0], c.strBox);
            EXPECT_EQ(vStyles[0], c.nStyle);
        }
    }
}
