// What every wallet command of the listings and balances shares: its row in the table, the help
// text for the help flag, and the same text as error -1 for a parameter count out of range.

#include "rpc/walletrpctest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace walletrpctest;

// Looks each command up in the table, compares its safe-mode flag and usage line, then calls it
// with every listed bad count and expects its own help text back as error -1.
TEST_F(WalletRPCTest, HelpTextsAndParameterCounts)
{
    struct Case
    {
        const char* pszMethod;
        bool fSafeMode;
        const char* pszUsage;
        // Parameter counts the command must refuse, normally one below and one above the accepted
        // range: {0, 3} fits a command taking one or two. An empty list, as for listsinceblock,
        // skips the calls.
        std::vector<size_t> vBadCounts;
    } cases[] = {
        {"getnewaddress", true, "getnewaddress [account]", {2}},
        {"getaccountaddress", true, "getaccountaddress <account>", {0, 2}},
        {"setaccount", true, "setaccount <solvenaraddress> <account>", {0, 3}},
        {"getaccount", false, "getaccount <solvenaraddress>", {0, 2}},
        {"getaddressesbyaccount", true, "getaddressesbyaccount <account>", {0, 2}},
        {"getbalance", false, "getbalance [account] [minconf=1]", {3}},
        {"listaccounts", false, "listaccounts [minconf=1]", {2}},
        {"getreceivedbyaddress", false, "getreceivedbyaddress <solvenaraddress> [minconf=1]", {0, 3}},
        {"getreceivedbyaccount", false, "getreceivedbyaccount <account> [minconf=1]", {0, 3}},
        {"listreceivedbyaddress", false, "listreceivedbyaddress [minconf=1] [includeempty=false]", {3}},
        {"listreceivedbyaccount", false, "listreceivedbyaccount [minconf=1] [includeempty=false]", {3}},
        {"listtransactions", false, "listtransactions [account] [count=10] [from=0]", {4}},
        {"gettransaction", false, "gettransaction <txid>", {0, 2}},
        {"listsinceblock", false, "listsinceblock [blockhash] [target-confirmations]", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszMethod);
        const CRPCMethod* pmethod = rpcMethodTable.Find(c.pszMethod);
        // ASSERT and not EXPECT, because the next line dereferences the pointer.
        ASSERT_NE(pmethod, nullptr);
        EXPECT_EQ(pmethod->allowedInSafeMode, c.fSafeMode);
        const std::string strHelp = rpcMethodTable.Help(c.pszMethod);
        // Only the text before the first newline is compared; without a newline, find gives npos
        // and substr takes the whole text.
        EXPECT_EQ(strHelp.substr(0, strHelp.find('\n')), c.pszUsage);
        // The parameters are nCount copies of "*", which is a bad account name and no integer.
        // Getting the help text back, and not error -11 or a type error, shows that the count is
        // tested before any value is read.
        for (size_t nCount : c.vBadCounts)
            EXPECT_EQ(ErrorOf(c.pszMethod, CJsonArray(nCount, CJsonValue("*"))), MakeRPCError(-1, strHelp)) << nCount;
    }
}

// Uses no wallet fixture, since the help texts come from the table alone. They are compared whole,
// so a changed space or line break fails too.
TEST(WalletHelpTextTest, TheListsExplainTheirMembers)
{
    EXPECT_EQ(rpcMethodTable.Help("listreceivedbyaddress"),
              "listreceivedbyaddress [minconf=1] [includeempty=false]\n"
              "[minconf] is the minimum number of confirmations before payments are included.\n"
              "[includeempty] whether to include addresses that haven't received any payments.\n"
              "Returns an array of objects containing:\n"
              "  \"address\" : receiving address\n"
              "  \"account\" : the account of the receiving address\n"
              "  \"amount\" : total amount received by the address\n"
              "  \"confirmations\" : number of confirmations of the most recent transaction included");
    // Differs from the text above in having no "address" member, since the amounts are totalled by
    // account.
    EXPECT_EQ(rpcMethodTable.Help("listreceivedbyaccount"),
              "listreceivedbyaccount [minconf=1] [includeempty=false]\n"
              "[minconf] is the minimum number of confirmations before payments are included.\n"
              "[includeempty] whether to include accounts that haven't received any payments.\n"
              "Returns an array of objects containing:\n"
              "  \"account\" : the account of the receiving addresses\n"
              "  \"amount\" : total amount received by addresses with this account\n"
              "  \"confirmations\" : number of confirmations of the most recent transaction included");
    // The adjacent literals join into one long second line: there is no newline between "it is"
    // and "added".
    EXPECT_EQ(rpcMethodTable.Help("getnewaddress"),
              "getnewaddress [account]\n"
              "Returns a new Solvenar address for receiving payments.  If [account] is specified (recommended), it is "
              "added to the address book so payments received with the address will be credited to [account].");
}
