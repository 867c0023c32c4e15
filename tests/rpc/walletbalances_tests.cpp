// The balance and received-amount commands on the scenario wallet: golden replies, how each
// command counts, and the errors.

#include "chain/chainstate.h"
#include "rpc/walletbalances.h"
#include "rpc/walletreceived.h"

#include "rpc/paramhelpers.h"
#include "rpc/walletentries.h"
#include "rpc/walletscenario.h"

#include <gtest/gtest.h>

#include <string>

using namespace walletrpctest;

namespace {

class WalletBalancesTest : public WalletScenarioTest
{
};

} // namespace

TEST_F(WalletBalancesTest, GoldenReplies)
{
    ExpectGoldenReplies({
        {"getbalance", R"([])",
         R"(764108.00000000)"},
        {"getbalance", R"(["*"])",
         R"(1538827.99000000)"},
        {"getbalance", R"(["*",0])",
         R"(1538827.99000000)"},
        {"getbalance", R"([""])",
         R"(764109.00000000)"},
        {"getbalance", R"(["savings"])",
         R"(774718.99000000)"},
        {"getbalance", R"(["savings",0])",
         R"(774718.99000000)"},
        {"listaccounts", R"([])",
         R"({"":764109.00000000,"savings":774718.99000000})"},
        {"listaccounts", R"([0])",
         R"({"":764109.00000000,"savings":774720.99000000})"},
        {"listreceivedbyaddress", R"([])",
         R"([{"address":"nUNTdLG5VALz8N7xFNxxdFnUXPhbW6CD27","account":"savings","amount":774720.50000000,"confirmations":40}])"},
        {"listreceivedbyaddress", R"([0,true])",
         R"([{"address":"nUNTdLG5VALz8N7xFNxxdFnUXPhbW6CD27","account":"savings","amount":774720.50000000,"confirmations":40},)"
         R"({"address":"ns7XGsPvG4E3hMrkWWue6FH2Wh8W1t4fxW","account":"landlord","amount":0.00000000,"confirmations":0}])"},
        {"listreceivedbyaccount", R"([])",
         R"([{"account":"savings","amount":774720.50000000,"confirmations":40}])"},
        {"listreceivedbyaccount", R"([0,true])",
         R"([{"account":"landlord","amount":0.00000000,"confirmations":0},)"
         R"({"account":"savings","amount":774720.50000000,"confirmations":40}])"},
        {"getreceivedbyaddress", R"(["noxQzD8UkMKrXgV2afTEzGLoSLqHmCVWdA"])",
         R"(761702.00000000)"},
        {"getreceivedbyaddress", R"(["nUNTdLG5VALz8N7xFNxxdFnUXPhbW6CD27"])",
         R"(774720.50000000)"},
        {"getreceivedbyaccount", R"(["savings"])",
         R"(774720.50000000)"},
        {"getreceivedbyaccount", R"([""])",
         R"(0.00000000)"},
    });
}

TEST_F(WalletBalancesTest, BalancesFollowTheManifestAmounts)
{
    // The same figures, from the fixture's amounts: what the wallet can spend now ...
    const int64_t nChange = ValueOf(31, 1, 1);
    const int64_t nReceived = ValueOf(88, 1, 0);
    EXPECT_EQ(Call("getbalance"), AmountToValue(nChange + nReceived));
    // ... and the default account: mined and received, less the payment of height 31 and its fee,
    // plus the move.
    const int64_t nSentAndFee = ValueOf(1, 0, 0) - nChange;
    EXPECT_EQ(Call("getbalance", {CJsonValue("")}), AmountToValue(ValueOf(1, 0, 0) - nSentAndFee + nReceived + COIN));
    const int64_t nSavings = ValueOf(51, 2, 0) - PENDING_PAID - PENDING_FEE - COIN;
    EXPECT_EQ(Call("getbalance", {CJsonValue("savings")}), AmountToValue(nSavings));
    LOCK2(ChainState().cs_main, pwallet->cs_wallet);
    AssertLockHeld(pwalletMain->cs_wallet); // the same wallet
    EXPECT_EQ(SumAccountBalance("savings", 1), nSavings);
    // An account nothing refers to.
    EXPECT_EQ(SumAccountBalance("nobody", 1), 0);
}

TEST_F(WalletBalancesTest, AccountsOfMovesAloneAndOfForeignLabels)
{
    ASSERT_TRUE(WriteMove("drawer", -3 * COIN, 9100, "", "borrowed"));
    EXPECT_EQ(Call("getbalance", {CJsonValue("drawer")}), CJsonValue(-3.0));
    // "landlord" labels only an address of someone else: listed only once something touches it.
    EXPECT_EQ(Call("listaccounts")["landlord"], CJsonValue());
    EXPECT_EQ(Call("listaccounts")["drawer"], CJsonValue(-3.0));
    ASSERT_TRUE(WriteMove("landlord", COIN, 9200, "", ""));
    EXPECT_EQ(Call("listaccounts")["landlord"], CJsonValue(1.0));
}

TEST_F(WalletBalancesTest, MinconfHoldsBackOnlyReceivedAmounts)
{
    // The unconfirmed payment from "savings" already lowers it at any minconf; only what arrives
    // waits. A minconf beyond every depth leaves the sends and the move.
    const int64_t nSentAndFee = PENDING_PAID + PENDING_FEE;
    EXPECT_EQ(Call("getbalance", {CJsonValue("savings"), CJsonValue(41)}), AmountToValue(-nSentAndFee - COIN));
    EXPECT_EQ(Call("getbalance", {CJsonValue("savings"), CJsonValue(40)}),
              AmountToValue(ValueOf(51, 2, 0) - nSentAndFee - COIN));
    EXPECT_EQ(Call("listaccounts", {CJsonValue(1000)})["savings"], AmountToValue(-nSentAndFee - COIN));
    EXPECT_EQ(Call("getreceivedbyaddress", {CJsonValue(AddressOf(FixtureKeyId(2))), CJsonValue(41)}), CJsonValue(0.0));
    EXPECT_EQ(Call("getreceivedbyaccount", {CJsonValue("savings"), CJsonValue(-5)}), AmountToValue(ValueOf(51, 2, 0)));
}

TEST_F(WalletBalancesTest, ReceivedAmountsLeaveMinedCoinsOut)
{
    // K1 received one payment and many mined coins; only the payment counts.
    EXPECT_EQ(Call("getreceivedbyaddress", {CJsonValue(AddressOf(FixtureKeyId(1))), CJsonValue(0)}),
              AmountToValue(ValueOf(88, 1, 0)));
    // An address the wallet cannot spend: 0 before minconf is read, whatever its type.
    EXPECT_EQ(Call("getreceivedbyaddress", {CJsonValue(AddressOf(FixtureKeyId(3))), CJsonValue("x")}), CJsonValue(0.0));
    // With minconf 0, change is tallied (K0) but, having no address-book entry, never listed.
    EXPECT_EQ(Call("listreceivedbyaddress", {CJsonValue(0)}).GetArray().size(), 1u);
}

TEST_F(WalletBalancesTest, ParameterErrors)
{
    const std::string strMainAddress = [] {
        fTestNetwork = false;
        std::string str = CBase58Address(CDestination(CKeyID(uint160(5)))).ToString();
        fTestNetwork = true;
        return str;
    }();
    struct Case
    {
        const char* pszMethod;
        CJsonArray params;
        int nCode;
        std::string strMessage;
    } cases[] = {
        {"getbalance", {CJsonValue("savings"), CJsonValue("1")}, -1, "value is type str, expected int"},
        // minconf is read before the account.
        {"getbalance", {CJsonValue(3), CJsonValue("1")}, -1, "value is type str, expected int"},
        {"getbalance", {CJsonValue(3)}, -1, "value is type int, expected str"},
        {"listaccounts", {CJsonValue(true)}, -1, "value is type bool, expected int"},
        {"getreceivedbyaddress", {CJsonValue("nonsense")}, -5, "Invalid Solvenar address"},
        {"getreceivedbyaddress", {CJsonValue(strMainAddress)}, -5, "Invalid Solvenar address"},
        {"getreceivedbyaddress", {CJsonValue(AddressOf(FixtureKeyId(2))), CJsonValue(1.0)}, -1,
         "value is type real, expected int"},
        {"getreceivedbyaccount", {CJsonValue("*")}, -11, "Invalid account name"},
        {"getreceivedbyaccount", {CJsonValue("*"), CJsonValue("1")}, -1, "value is type str, expected int"},
        {"listreceivedbyaddress", {CJsonValue(1), CJsonValue(1)}, -1, "value is type int, expected bool"},
        {"listreceivedbyaccount", {CJsonValue("1")}, -1, "value is type str, expected int"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszMethod) + " " + WriteJson(CJsonValue(c.params)));
        EXPECT_EQ(ErrorOf(c.pszMethod, c.params), MakeRPCError(c.nCode, c.strMessage));
    }
    // "*" is no error for getbalance: it is every account.
    EXPECT_EQ(ErrorOf("getbalance", {CJsonValue("*")}), CJsonValue());
}
