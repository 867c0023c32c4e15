/*
 * Runs the network set-up over lists of arguments and looks at what it leaves behind: proxies,
 * limited networks, listening and the local address table. Each run starts from a fresh network
 * state, while a slot on the message box signal collects the errors shown. The tests judge a run
 * by its return value, its boxes and that state together. -listen=0 keeps cases about other
 * options from binding a port.
 */
#include "init/netsetup.h"

#include "common/commandline.h"
#include "common/freshnetstate.h"
#include "net/localaddress.h"
#include "net/netstate.h"
#include "net/proxy.h"
#include "util/args.h"
#include "util/uisignals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class NetSetupTest : public ::testing::Test
{
protected:
    std::vector<std::string> vBoxes;
    // Declared after vBoxes and so destroyed first, since the slot writes to that vector.
    boost::signals2::scoped_connection conn;

    void SetUp() override
    {
        conn = coreUISignals.ShowMessageBox.connect(
            [this](const std::string& strMessage, const std::string&, int) { vBoxes.push_back(strMessage); });
    }

    // A fresh process state, then the set-up over the arguments.
    bool Run(const std::vector<std::string>& vArgs)
    {
        vBoxes.clear();
        StartFreshNetState();
        ParseArguments(vArgs);
        return SetUpNetwork();
    }

    static std::string ProxyOf(NetworkKind net)
    {
        CProxyEntry entry = GetNetworkProxyEntry(net);
        if (entry.nSocksVersion == 0) return "none";
        return entry.addrProxy.ToText() + " v" + std::to_string(entry.nSocksVersion);
    }

    // The proxy for host names is an entry of its own: with -socks=4 IPv4 has a proxy and names
    // have none.
    static std::string HostnameProxy()
    {
        CProxyEntry entry = GetHostnameProxyEntry();
        if (entry.nSocksVersion == 0) return "none";
        return entry.addrProxy.ToText() + " v" + std::to_string(entry.nSocksVersion);
    }
};

} // namespace

TEST_F(NetSetupTest, ProxiesAndOnlyNetworks)
{
    struct CCase
    {
        std::vector<std::string> vArgs;
        std::string strIPv4, strHostname, strTor;
        std::vector<NetworkKind> vLimited;
    };
    // A -proxy without a port gets 9050, and version 5 unless -socks says otherwise. With -socks=4
    // IPv4 uses version 4, but Tor keeps version 5 at the same address. -tor=0 takes away the Tor
    // proxy alone, and -tor with an address needs no -proxy. Under -onlynet=tor IPv4 gets no
    // proxy, though names and Tor do. The last case shows that network names ignore case.
    const std::vector<CCase> vCases = {
        {{"-listen=0"}, "none", "none", "none", {}},
        {{"-listen=0", "-socks=4", "-proxy=127.0.0.9:9999"}, "127.0.0.9:9999 v4", "none", "127.0.0.9:9999 v5", {}},
        {{"-listen=0", "-proxy=127.0.0.9"}, "127.0.0.9:9050 v5", "127.0.0.9:9050 v5", "127.0.0.9:9050 v5", {}},
        {{"-listen=0", "-proxy=127.0.0.9", "-tor=0"}, "127.0.0.9:9050 v5", "127.0.0.9:9050 v5", "none", {}},
        {{"-listen=0", "-socks=4", "-tor=127.0.0.8:7000"}, "none", "none", "127.0.0.8:7000 v5", {}},
        {{"-listen=0", "-onlynet=ipv4", "-onlynet=tor"}, "none", "none", "none", {NET_IPV6, NET_I2P}},
        {{"-listen=0", "-onlynet=tor", "-proxy=127.0.0.9"},
         "none",
         "127.0.0.9:9050 v5",
         "127.0.0.9:9050 v5",
         {NET_IPV4, NET_IPV6, NET_I2P}},
        {{"-listen=0", "-onlynet=IPv4"}, "none", "none", "none", {NET_IPV6, NET_TOR, NET_I2P}},
    };
    for (const CCase& c : vCases) {
        std::string strTrace;
        for (const std::string& str : c.vArgs)
            strTrace += str + " ";
        SCOPED_TRACE(strTrace);
        ASSERT_TRUE(Run(c.vArgs));
        EXPECT_TRUE(vBoxes.empty());
        EXPECT_EQ(ProxyOf(NET_IPV4), c.strIPv4);
        EXPECT_EQ(ProxyOf(NET_IPV6), "none");
        EXPECT_EQ(HostnameProxy(), c.strHostname);
        EXPECT_EQ(ProxyOf(NET_TOR), c.strTor);
        // Starts at 1, so the network with value 0 is not asked about; the others must be limited
        // exactly when listed.
        for (int n = 1; n < NET_MAX; n++) {
            NetworkKind net = static_cast<NetworkKind>(n);
            bool fExpected = std::find(c.vLimited.begin(), c.vLimited.end(), net) != c.vLimited.end();
            EXPECT_EQ(IsNetworkLimited(net), fExpected) << "network " << n;
        }
    }
}

TEST_F(NetSetupTest, ValuesThatCannotBeUsedStopWithTheirMessage)
{
    // Set-up ends at the first value it cannot use: of 'ipx' and 'what' only 'ipx' is reported.
    // -bind refuses a host name even without -dns=0.
    const std::vector<std::pair<std::vector<std::string>, std::string>> vCases = {
        {{"-socks=6"}, "Unknown -socks proxy version requested: 6"},
        {{"-onlynet=ipv4", "-onlynet=ipx", "-onlynet=what"}, "Unknown network specified in -onlynet: 'ipx'"},
        {{"-proxy=not-an-address"}, "Invalid -proxy address: 'not-an-address'"},
        {{"-listen=0", "-tor=0.0.0.0"}, "Invalid -tor address: '0.0.0.0'"},
        {{"-onlynet=tor"}, "Failed to listen on any port. Use -listen=0 if you want this."},
        {{"-bind=localhost"}, "Cannot resolve -bind address: 'localhost'"},
        {{"-listen=0", "-dns=0", "-externalip=node.example"}, "Cannot resolve -externalip address: 'node.example'"},
    };
    for (const auto& [vArgs, strMessage] : vCases) {
        SCOPED_TRACE(strMessage);
        EXPECT_FALSE(Run(vArgs));
        ASSERT_EQ(vBoxes.size(), 1u);
        EXPECT_EQ(vBoxes[0], strMessage);
    }
}

TEST_F(NetSetupTest, AFailedBindIsShownAndTheOtherAddressStillListens)
{
    // 192.0.2.1 is no address of this host: its bind fails and nothing is sent anywhere.
    EXPECT_TRUE(Run({"-bind=127.0.0.2:0", "-bind=192.0.2.1:0", "-seednode=not checked"}));
    // Port 0 lets the system choose a free port. One successful bind is enough for a true result,
    // and the malformed -seednode value adds no box.
    ASSERT_EQ(vBoxes.size(), 1u);
    EXPECT_NE(vBoxes[0].find("192.0.2.1"), std::string::npos);
    EXPECT_FALSE(NetState().fListenDisabled);
}

TEST_F(NetSetupTest, ExternalAddressesEnterTheLocalTableWithTheManualScore)
{
    ASSERT_TRUE(Run({"-listen=0", "-externalip=8.8.4.4:33112", "-externalip=127.0.0.1"}));
    // The lookup is by address without the port; the -1 below means that there is no entry.
    EXPECT_EQ(GetLocalAddressScore(CNetAddr("8.8.4.4")), static_cast<int>(LOCAL_SCORE_MANUAL));
    // Not routable: not taken, and not an error.
    EXPECT_EQ(GetLocalAddressScore(CNetAddr("127.0.0.1")), -1);
    EXPECT_TRUE(vBoxes.empty());
}
