/*
 * Runs the node commands through Call and compares their JSON results, and their errors through
 * ErrorOf, with fixed expectations. The commands take no input from the tests directly: they read
 * process-wide state, namely the node list in NetState(), the wallet view pointer, the unlock
 * time, the proxy, the test network flag and the clock. Each test sets the parts it needs before
 * the call, and the fixture's TearDown puts them back so that one test does not leak into the
 * next. Chain options are outside TearDown, so the test that changes them restores them itself.
 */
#include "common/chainread.h"
#include "rpc/nodecommands.h"

#include "chain/blockindex.h"
#include "chain/chainoptions.h"
#include "chain/chainstate.h"
#include "compat/socket.h"
#include "net/netaddress.h"
#include "net/netstate.h"
#include "net/peernode.h"
#include "net/protocol.h"
#include "net/proxy.h"
#include "rpc/messages.h"
#include "rpc/methodtable.h"
#include "rpc/walletunlocktime.h"
#include "rpc/walletview.h"
#include "util/args.h"
#include "util/network.h"
#include "util/time.h"
#include "util/version.h"

#include "rpc/jsonprint.h"
#include "rpc/rpccalls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using rpctest::Call;
using rpctest::ErrorOf;
using rpctest::MemberNames;

namespace {

// A wallet of fixed figures; the key pool grows to its target when the oldest key is looked up
// while the wallet is unlocked.
class CFixedWallet : public CRPCWalletView
{
public:
    CRecursiveMutex cs_wallet;
    bool fEncrypted = false;
    bool fLocked = false;
    // Starts below the refill target of 101, so a refill is visible in the reported size.
    int64_t nPoolSize = 3;

    CRecursiveMutex& WalletLock() override { return cs_wallet; }
    int WalletVersion() override { return 60000; }
    // In base units: at 100000000 to the coin this prints as 1.23456789.
    int64_t Balance() override { return 123456789; }
    // Changes nPoolSize as a side effect, so the caller's order matters: asking for the size first
    // would report 3, asking for the oldest time first reports 101.
    int64_t KeyPoolOldestTime() override
    {
        if (!fLocked) nPoolSize = 101;
        // An empty pool has no oldest key, so the current time stands in; with a time override in
        // place the result is predictable.
        return nPoolSize == 0 ? GetUnixTime() : 1388322142;
    }
    int64_t KeyPoolSize() override { return nPoolSize; }
    bool IsEncrypted() override { return fEncrypted; }
    int64_t TransactionFee() override { return 0; }
    int64_t MinimumInput() override { return 1000000; }
};

// Builds peers without real connections and clears the global state after each test.
class NodeCommandsTest : public ::testing::Test
{
protected:
    // Owns the peers; NetState().vNodes holds only raw pointers to them, so it must be emptied
    // before this vector is.
    std::vector<std::unique_ptr<CPeerNode>> vPeers;

    // The returned pointer stays valid until TearDown. Later calls may reallocate vPeers, but that
    // moves the owning pointers and not the nodes.
    CPeerNode* AddPeer(const char* pszAddress, uint16_t nPort, bool fInbound, const std::string& strName = "")
    {
        CService service(CNetAddr(pszAddress), nPort);
        vPeers.push_back(
            std::make_unique<CPeerNode>(INVALID_SOCKET, CPeerAddress(service, 0), strName, fInbound));
        LOCK(NetState().cs_vNodes);
        NetState().vNodes.push_back(vPeers.back().get());
        return vPeers.back().get();
    }

    void TearDown() override
    {
        {
            // The inner scope releases the lock before the nodes are destroyed. By then the shared
            // list no longer points to them.
            LOCK(NetState().cs_vNodes);
            NetState().vNodes.clear();
        }
        vPeers.clear();
        // The wallet is a local of the test body and is already gone here, so the pointer must not
        // outlive it into the next test.
        pRPCWalletView = nullptr;
        nWalletUnlockTime = 0;
        SetNetworkProxy(NET_IPV4, CService(), 0);
        fTestNetwork = false;
        SetTimeOverride(0);
    }
};

} // namespace

TEST_F(NodeCommandsTest, PeersAsTheyStandBeforeAndAfterTheirVersion)
{
    EXPECT_EQ(Call("getconnectioncount"), CJsonValue(0));
    EXPECT_EQ(Call("getpeerinfo"), CJsonValue::EmptyArray());

    // The clock is fixed before the peers are made, so both report a conntime of 1400000000.
    SetTimeOverride(1400000000);
    AddPeer("127.0.0.2", 32112, true);
    CPeerNode* pnode = AddPeer("127.0.0.3", 32113, false, "seed.local:32113");
    pnode->nVersion = 60003;
    // Needs more than 32 bits, which shows that the hex text is not cut to eight digits.
    pnode->nServices = 0x1234567890ULL;
    pnode->SetSubVersion("/Solvenar:0.7.1/");
    pnode->nStartingHeight = 88;
    // The time fields get different values, so a mix-up between them would fail the comparison.
    pnode->nLastSend = 1400000005;
    pnode->nLastRecv = 1400000006;
    pnode->nReleaseTime = 1400000100;
    pnode->nBanScore = 10;

    EXPECT_EQ(Call("getconnectioncount"), CJsonValue(2));
    CJsonValue peers = Call("getpeerinfo");
    ASSERT_EQ(peers.GetArray().size(), 2u);
    // A peer whose fields were left alone shows the defaults: version 0, starting height -1, and
    // services padded with zeros to eight digits.
    EXPECT_EQ(peers.GetArray()[0], CJsonValue(CJsonObject{{"addr", "127.0.0.2:32112"},
                                                          {"services", "00000000"},
                                                          {"lastsend", 0},
                                                          {"lastrecv", 0},
                                                          {"conntime", 1400000000},
                                                          {"version", 0},
                                                          {"subver", ""},
                                                          {"inbound", true},
                                                          {"releasetime", 0},
                                                          {"startingheight", -1},
                                                          {"banscore", 0}}));
    EXPECT_EQ(peers.GetArray()[1], CJsonValue(CJsonObject{{"addr", "seed.local:32113"},
                                                          {"services", "1234567890"},
                                                          {"lastsend", 1400000005},
                                                          {"lastrecv", 1400000006},
                                                          {"conntime", 1400000000},
                                                          {"version", 60003},
                                                          {"subver", "/Solvenar:0.7.1/"},
                                                          {"inbound", false},
                                                          {"releasetime", 1400000100},
                                                          {"startingheight", 88},
                                                          {"banscore", 10}}));
}

TEST_F(NodeCommandsTest, GetInfoWithoutAWalletOrProxy)
{
    AddPeer("127.0.0.2", 32112, true);
    CJsonValue info = Call("getinfo");
    // Comparing the whole object also proves that no wallet member appears without a wallet. The
    // height is read from the chain state under its lock, so the test does not depend on a
    // particular chain.
    EXPECT_EQ(info, CJsonValue(CJsonObject{{"version", 70100},
                                           {"protocolversion", 60003},
                                           {"blocks", UNDER_CS_MAIN(ChainState().nBestHeight)},
                                           {"connections", 1},
                                           {"proxy", ""},
                                           {"difficulty", 1.0},
                                           {"testnet", false},
                                           {"errors", ""}}));
}

TEST_F(NodeCommandsTest, GetInfoWithAWallet)
{
    CFixedWallet wallet;
    pRPCWalletView = &wallet;
    fTestNetwork = true;
    ASSERT_TRUE(SetNetworkProxy(NET_IPV4, CService(CNetAddr("127.0.0.1"), 9050), 5));

    CJsonValue info = Call("getinfo");
    // Checks both presence and order. The wallet is not encrypted, so unlocked_until is absent.
    EXPECT_EQ(MemberNames(info),
              (std::vector<std::string>{"version", "protocolversion", "walletversion", "balance", "blocks",
                                        "connections", "proxy", "difficulty", "testnet", "keypoololdest",
                                        "keypoolsize", "paytxfee", "mininput", "errors"}));
    EXPECT_EQ(info["walletversion"], CJsonValue(60000));
    // Amounts are compared as printed text because the eight decimals matter: a fee of 0 must
    // print as 0.00000000, which a numeric comparison would not show.
    EXPECT_EQ(WriteJson(info["balance"]), "1.23456789");
    EXPECT_EQ(info["proxy"], CJsonValue("127.0.0.1:9050"));
    EXPECT_EQ(info["testnet"], CJsonValue(true));
    // The pool was refilled while its oldest key was looked up.
    EXPECT_EQ(info["keypoolsize"], CJsonValue(101));
    EXPECT_EQ(WriteJson(info["paytxfee"]), "0.00000000");
    EXPECT_EQ(WriteJson(info["mininput"]), "0.01000000");

    // Encrypted: the unlock deadline in seconds, 0 without a timed unlock.
    wallet.fEncrypted = true;
    // Locking keeps the pool at 0. Unlocked, the lookup would refill it to 101 and return the
    // fixed key time instead of the current time.
    wallet.fLocked = true;
    wallet.nPoolSize = 0;
    SetTimeOverride(1400000000);
    info = Call("getinfo");
    EXPECT_EQ(info["unlocked_until"], CJsonValue(0));
    EXPECT_EQ(info["keypoololdest"], CJsonValue(1400000000));
    // Counting from 0, position 13 held errors in the list above; the new member goes between
    // mininput and errors.
    EXPECT_EQ(MemberNames(info)[13], "unlocked_until");
    // Held in milliseconds and reported in whole seconds: 1400000060999 / 1000 gives 1400000060,
    // where rounding to nearest would give 1400000061.
    nWalletUnlockTime = 1400000060999;
    EXPECT_EQ(Call("getinfo")["unlocked_until"], CJsonValue(1400000060));
}

TEST_F(NodeCommandsTest, AnyParameterGivesTheHelpText)
{
    struct Case
    {
        const char* pszMethod;
        const char* pszHelp;
    } cases[] = {
        {"getinfo", "getinfo\nReturns an object containing various state info."},
        {"getconnectioncount", "getconnectioncount\nReturns the number of connections to other nodes."},
        {"getpeerinfo", "getpeerinfo\nReturns data about each connected network node."},
    };
    // Changing the argument map is not enough; the options have to be read again and set before
    // the commands see the change.
    mapArgValues["-testsafemode"] = "";
    SetChainOptions(ReadChainOptions());
    for (const Case& c : cases) {
        // One unexpected parameter is enough to get the help text, delivered as an error with code
        // -1.
        EXPECT_EQ(ErrorOf(c.pszMethod, {CJsonValue(1)}), MakeRPCError(-1, c.pszHelp));
        // All three run in safe mode.
        EXPECT_NO_THROW(Call(c.pszMethod));
    }
    // TearDown does not touch the arguments or chain options, so safe mode would otherwise carry
    // over into later tests.
    mapArgValues.erase("-testsafemode");
    SetChainOptions(ReadChainOptions());
}
