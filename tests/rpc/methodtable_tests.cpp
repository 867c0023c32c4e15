/*
 * Exercises the command table: finding a method by name, refusing it in safe mode, taking the
 * locks, running the handler and turning its failure into an error object. The tests use the real
 * rpcMethodTable and small tables of handlers that fail, give help or record which locks are held.
 * Chain state, chain options, program arguments and the wallet view are global, so tests that
 * change them put them back themselves or leave that to the fixture. The last test sends a batch
 * through the whole path and compares the reply text.
 */
#include "common/chainread.h"
#include "rpc/methodtable.h"

#include "chain/blockindex.h"
#include "chain/chainoptions.h"
#include "chain/chainstate.h"
#include "chain/status.h"
#include "rpc/jsonread.h"
#include "rpc/messages.h"
#include "rpc/walletview.h"
#include "util/args.h"
#include "util/uisignals.h"

#include "common/logcapture.h"
#include "rpc/jsonprint.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

CJsonValue Parse(const std::string& str)
{
    CJsonValue value;
    EXPECT_TRUE(ParseJsonValue(str, value)) << str;
    return value;
}

// The error object that Execute throws, as {"code", "message"}; null when it returns.
CJsonValue ErrorOf(const CRPCMethodTable& table, const std::string& strMethod, const CJsonArray& params)
{
    // Only thrown JSON values are caught; another exception type leaves this helper and fails the
    // calling test.
    try {
        table.Execute(strMethod, params);
    } catch (const CJsonValue& error) {
        return error;
    }
    return CJsonValue();
}

CJsonValue ErrorOf(const std::string& strMethod, const CJsonArray& params)
{
    return ErrorOf(rpcMethodTable, strMethod, params);
}

class MethodTableTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        mapArgValues.erase("-testsafemode");
        SetChainOptions(ReadChainOptions());
        mapArgValues.erase("-disablesafemode");
        // The lock test points this at an object on its own stack, which is gone by the time the
        // fixture is torn down.
        pRPCWalletView = nullptr;
    }
};

} // namespace

TEST_F(MethodTableTest, HelpListsTheUsageLinesInNameOrder)
{
    std::string strHelp = rpcMethodTable.Execute("help", {}).GetStr();
    ASSERT_FALSE(strHelp.empty());
    EXPECT_NE(strHelp.back(), '\n');
    std::vector<std::string> vLines;
    size_t nStart = 0;
    // Splits at the line breaks. The text does not end with one, so the last line is still left
    // over after the loop and is added separately.
    for (size_t nPos; (nPos = strHelp.find('\n', nStart)) != std::string::npos; nStart = nPos + 1)
        vLines.push_back(strHelp.substr(nStart, nPos - nStart));
    vLines.push_back(strHelp.substr(nStart));

    std::vector<std::string> vExpected;
    for (const auto& item : rpcMethodTable) {
        std::string strOne = rpcMethodTable.Help(item.first);
        // The commands bound to the other encryption state keep out of the listing.
        if (strOne == "help: unknown command: " + item.first) continue;
        // The listing shows the first line of a command's help, and that line must begin with the
        // command's name.
        vExpected.push_back(strOne.substr(0, strOne.find('\n')));
        EXPECT_EQ(vExpected.back().compare(0, item.first.size(), item.first), 0) << vExpected.back();
    }
    EXPECT_EQ(vLines, vExpected);
    EXPECT_EQ(rpcMethodTable.Execute("help", {CJsonValue("")}), CJsonValue(strHelp));
}

TEST_F(MethodTableTest, HelpAndStopFollowTheirRules)
{
    EXPECT_EQ(rpcMethodTable.Execute("help", {CJsonValue("stop")}),
              CJsonValue("stop\nStop Solvenar server."));
    EXPECT_EQ(rpcMethodTable.Execute("help", {CJsonValue("nosuch")}),
              CJsonValue("help: unknown command: nosuch"));
    // A wrong parameter count answers with the command's own help text as an error of code -1. The
    // wrong type below, with a count that is right, gives the type message instead.
    EXPECT_EQ(ErrorOf("help", {CJsonValue("a"), CJsonValue("b")}),
              MakeRPCError(-1, "help [command]\nList commands, or get help for a command."));
    EXPECT_EQ(ErrorOf("help", {CJsonValue(5)}), MakeRPCError(-1, "value is type int, expected str"));
    EXPECT_EQ(ErrorOf("stop", {CJsonValue(1)}), MakeRPCError(-1, "stop\nStop Solvenar server."));

    int nQuitRequests = 0;
    // The scoped connection ends with the test, so the handler never outlives the counter it
    // refers to.
    boost::signals2::scoped_connection conn = coreUISignals.RequestQuit.connect([&] { nQuitRequests++; });
    EXPECT_EQ(rpcMethodTable.Execute("stop", {}), CJsonValue("Solvenar server has now stopped running!"));
    EXPECT_EQ(nQuitRequests, 1);
}

TEST_F(MethodTableTest, NamesMatchExactly)
{
    EXPECT_EQ(ErrorOf("GETBLOCKCOUNT", {}), MakeRPCError(-32601, "Method not found"));
    EXPECT_EQ(ErrorOf("getblockcount ", {}), MakeRPCError(-32601, "Method not found"));
    // The exact name is found, while one changed letter case gives a null pointer, which Execute
    // reports as -32601.
    EXPECT_EQ(rpcMethodTable.Find("getblockcount")->name, std::string("getblockcount"));
    EXPECT_EQ(rpcMethodTable.Find("getblockCount"), nullptr);
}

TEST_F(MethodTableTest, SafeModeRefusesOnlyTheUnsafeMethods)
{
    mapArgValues["-testsafemode"] = "";
    // The argument map alone is not enough: the chain options are read from it again and installed
    // here.
    SetChainOptions(ReadChainOptions());
    // Without parameters getblock would fail with its help text and code -1; getting -2 shows that
    // the handler was not reached.
    EXPECT_EQ(ErrorOf("getblock", {}), MakeRPCError(-2, "Safe mode: test"));
    EXPECT_EQ(ErrorOf("getblockhash", {CJsonValue(0)}), MakeRPCError(-2, "Safe mode: test"));
    // The lookup comes first.
    EXPECT_EQ(ErrorOf("nosuch", {}), MakeRPCError(-32601, "Method not found"));
    EXPECT_EQ(rpcMethodTable.Execute("getblockcount", {}),
              CJsonValue(UNDER_CS_MAIN(ChainState().nBestHeight)));
    // Set in the argument map without installing the chain options again, so the next call must
    // notice it there.
    mapArgValues["-disablesafemode"] = "";
    // getblock runs, and fails with its help text for want of a parameter.
    EXPECT_EQ(ErrorOf("getblock", {})["code"], CJsonValue(-1));
}

// The safe-mode answer is kept between calls, and made again when the chain notes a change of its
// tip or best invalid work.
TEST_F(MethodTableTest, SafeModeFollowsTheChainsInvalidWork)
{
    const std::string strUpgrade = "Safe mode: WARNING: Displayed transactions may not be correct!  You may "
                                   "need to upgrade, or other nodes may need to upgrade.";
    // Stands in as the tip through a raw pointer, so the chain must let go of it before this
    // function returns.
    CBlockIndexEntry entry;
    entry.nBits = 0x1e0fffff;
    {
        LOCK(ChainState().cs_main);
        ChainState().pindexTip = &entry;
        // The tip holds the work of one block and the invalid chain none, so there is nothing to
        // warn about.
        ChainState().bnTipWork = entry.GetBlockWork();
        ChainState().bnBestInvalidWork = CBigNum(0);
    }
    NoteTipOrInvalidWorkChanged();
    EXPECT_EQ(ErrorOf("getblock", {})["code"], CJsonValue(-1));
    {
        LOCK(ChainState().cs_main);
        // The invalid work is now 1 + 7 = 8 blocks' worth against 1 for the tip, far enough ahead
        // to bring up the warning.
        ChainState().bnBestInvalidWork = ChainState().bnTipWork + entry.GetBlockWork() * 7;
    }
    NoteTipOrInvalidWorkChanged();
    EXPECT_EQ(ErrorOf("getblock", {}), MakeRPCError(-2, strUpgrade));
    // Asked again with no change noted in between, so the kept answer must be the same as the
    // fresh one.
    EXPECT_EQ(ErrorOf("getblock", {}), MakeRPCError(-2, strUpgrade));
    {
        LOCK(ChainState().cs_main);
        ChainState().bnTipWork = ChainState().bnBestInvalidWork; // a heavier tip: the invalid chain is no longer ahead
    }
    NoteTipOrInvalidWorkChanged();
    EXPECT_EQ(ErrorOf("getblock", {})["code"], CJsonValue(-1));
    {
        LOCK(ChainState().cs_main);
        ChainState().pindexTip = nullptr;
        ChainState().bnTipWork = CBigNum(0);
        ChainState().bnBestInvalidWork = CBigNum(0);
    }
    // Noted once more after the reset, so that no answer made from this test's figures is kept for
    // later tests.
    NoteTipOrInvalidWorkChanged();
}

namespace {

CJsonValue ThrowsCodedError(const CJsonArray&, bool)
{
    throw MakeRPCError(-5, "Block not found");
}
CJsonValue ThrowsRuntimeError(const CJsonArray&, bool)
{
    throw std::runtime_error("plain failure");
}
// std::out_of_range is a logic error and not a std::runtime_error, so it tests the kind of failure
// that Execute does not translate.
CJsonValue ThrowsLogicError(const CJsonArray&, bool)
{
    throw std::out_of_range("a bug");
}
// Fails inside GetInt64 when the parameter has another type, as handlers do that read their
// parameters without checking them first.
CJsonValue AccessorError(const CJsonArray& params, bool)
{
    return params.at(0).GetInt64();
}

// Recursive, so the thread that owns it could lock it again; whether it is held can be learned
// only from another thread.
CRecursiveMutex csTestWallet;

// A wallet view of which only the lock is used.
class CLockOnlyWallet : public CRPCWalletView
{
public:
    CRecursiveMutex& WalletLock() override { return csTestWallet; }
    int WalletVersion() override { return 0; }
    int64_t Balance() override { return 0; }
    int64_t KeyPoolOldestTime() override { return 0; }
    int64_t KeyPoolSize() override { return 0; }
    bool IsEncrypted() override { return false; }
    int64_t TransactionFee() override { return 0; }
    int64_t MinimumInput() override { return 0; }
};
// Filled by ObservesLocks with two entries a run, the main lock first and then the wallet's. Tests
// clear it before they start.
std::vector<std::string> vLockObservations;

// Whether another thread could take the mutex now.
bool FreeForOthers(CRecursiveMutex& cs)
{
    // The probe needs a thread of its own, because a try from the owner of a recursive mutex would
    // succeed. It never blocks, and get() waits for its answer.
    return std::async(std::launch::async,
                      [&cs] {
                          if (!TRY_LOCK(cs)) return false;
                          // Takes over the lock that the try obtained and releases it when the
                          // lambda returns, so probing leaves the mutex as it was.
                          ADOPT_LOCK(cs, lockTry);
                          return true;
                      })
        .get();
}

CJsonValue ObservesLocks(const CJsonArray&, bool)
{
    vLockObservations.push_back(FreeForOthers(ChainState().cs_main) ? "main free" : "main held");
    vLockObservations.push_back(FreeForOthers(csTestWallet) ? "wallet free" : "wallet held");
    return true;
}

// The last column tells whether a method may run in safe mode. "locks" has false, which the lock
// test uses for its refusal.
const CRPCMethod vTestRows[] = {
    {"coded", &ThrowsCodedError, true}, {"runtime", &ThrowsRuntimeError, true},
    {"logic", &ThrowsLogicError, true}, {"accessor", &AccessorError, true},
    {"locks", &ObservesLocks, false},
};

} // namespace

namespace {

// Returns normally even when asked for help, so the table gets no help text from it.
CJsonValue Quiet(const CJsonArray&, bool)
{
    return true;
}
CJsonValue Usage(const CJsonArray&, bool)
{
    throw std::runtime_error("usage <x>\nWhat it does.");
}

// Listed out of name order, with one handler under two names, to show what the listing does with a
// shared handler.
const CRPCMethod vHelpRows[] = {
    {"b-usage", &Usage, true},
    {"a-quiet", &Quiet, true},
    {"c-same-handler", &Usage, true},
};

} // namespace

TEST_F(MethodTableTest, HelpSkipsHandlersWithoutHelpAndAsksEachHandlerOnce)
{
    CRPCMethodTable table(vHelpRows, std::size(vHelpRows));
    // Three rows give a single line: a-quiet has no help text, and c-same-handler shares the
    // handler that b-usage has already been asked for.
    EXPECT_EQ(table.Help(""), "usage <x>");
    EXPECT_EQ(table.Help("b-usage"), "usage <x>\nWhat it does.");
    EXPECT_EQ(table.Help("a-quiet"), "help: unknown command: a-quiet");
}

TEST_F(MethodTableTest, ExecuteMapsHandlerFailures)
{
    CRPCMethodTable table(vTestRows, std::size(vTestRows));
    // A thrown error object keeps its own code, here -5, while a plain runtime error gets -1 and
    // its text as the message.
    EXPECT_EQ(ErrorOf(table, "coded", {}), MakeRPCError(-5, "Block not found"));
    EXPECT_EQ(ErrorOf(table, "runtime", {}), MakeRPCError(-1, "plain failure"));
    EXPECT_EQ(ErrorOf(table, "accessor", {CJsonValue("x")}),
              MakeRPCError(-1, "value is type str, expected int"));
    // Not a runtime error: it passes through Execute.
    EXPECT_THROW(table.Execute("logic", {}), std::out_of_range);
}

TEST_F(MethodTableTest, HandlersRunUnderTheMainAndWalletLocks)
{
    CRPCMethodTable table(vTestRows, std::size(vTestRows));
    vLockObservations.clear();
    // No wallet view is set yet, so the main lock alone is taken; the second run, with a view,
    // must hold both.
    table.Execute("locks", {});
    CLockOnlyWallet wallet;
    pRPCWalletView = &wallet;
    table.Execute("locks", {});
    EXPECT_EQ(vLockObservations,
              (std::vector<std::string>{"main held", "wallet free", "main held", "wallet held"}));
    // Released afterwards, also after a failure.
    EXPECT_EQ(ErrorOf(table, "runtime", {})["code"], CJsonValue(-1));
    // The failing call ran with the wallet view set, so both locks had been taken and must have
    // been given up as the exception left.
    EXPECT_TRUE(FreeForOthers(ChainState().cs_main));
    EXPECT_TRUE(FreeForOthers(csTestWallet));
    // A refusal in safe mode comes before any lock.
    mapArgValues["-testsafemode"] = "";
    SetChainOptions(ReadChainOptions());
    vLockObservations.clear();
    EXPECT_EQ(ErrorOf(table, "locks", {}), MakeRPCError(-2, "Safe mode: test"));
    // Still empty, so the handler never ran.
    EXPECT_TRUE(vLockObservations.empty());
}

TEST_F(MethodTableTest, BatchesAnswerEveryElementInOrder)
{
    std::string strReply;
    CaptureDebugLog([&] {
        // The elements are a good call, a value that is no request, an unknown method and a wrong
        // parameter count. A failure does not stop those after it, and the reply keeps their order
        // and ids, with null where no id could be read.
        strReply = ExecuteRequestBatch(
            Parse("[{\"method\":\"getblockcount\",\"params\":[],\"id\":1},5,{\"method\":\"nosuch\",\"id\":2},"
                  "{\"method\":\"help\",\"params\":[1,2],\"id\":3}]")
                .GetArray());
    });
    EXPECT_EQ(strReply,
              "[{\"result\":" + std::to_string(UNDER_CS_MAIN(ChainState().nBestHeight)) +
                  ",\"error\":null,\"id\":1},"
                  "{\"result\":null,\"error\":{\"code\":-32600,\"message\":\"Invalid Request object\"},"
                  "\"id\":null},"
                  "{\"result\":null,\"error\":{\"code\":-32601,\"message\":\"Method not found\"},\"id\":2},"
                  "{\"result\":null,\"error\":{\"code\":-1,\"message\":\"help [command]\\nList commands, "
                  "or get help for a command.\"},\"id\":3}]\n");
    // An empty batch still gets a reply, an empty array with the closing line break.
    EXPECT_EQ(ExecuteRequestBatch({}), "[]\n");
}
