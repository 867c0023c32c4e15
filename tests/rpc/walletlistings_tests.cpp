// The listing commands on the scenario wallet: golden replies, paging, the equal-time order and
// the errors.

#include "common/chainread.h"
#include "rpc/walletlistings.h"

#include "chain/chainstate.h"
#include "rpc/walletscenario.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace walletrpctest;

namespace {

// Runs the listing commands on the wallet that the scenario fixture prepares, and compares
// complete replies first and short summaries afterwards. The wallet holds eight transactions and
// one move between accounts; the move is listed once for each side, so a full listing has ten
// entries. The best height is 90, so a transaction with n confirmations stands at height 91 - n,
// which explains the results by block. The last test builds a small wallet of its own to show the
// order of entries within one transaction.
class WalletListingsTest : public WalletScenarioTest
{
protected:
    // The "category" and "txid" (or "account" for a move) of each entry.
    static std::vector<std::string> Summary(const CJsonValue& entries)
    {
        // A move carries no txid, so its account tells the two sides apart; the default account's
        // side becomes "move " with a trailing blank. Other entries are named by the first four
        // digits of the txid, which differ among the eight scenario transactions.
        std::vector<std::string> v;
        for (const CJsonValue& entry : entries.GetArray()) {
            const std::string strCategory = entry["category"].GetStr();
            v.push_back(strCategory + " " +
                        (strCategory == "move" ? entry["account"].GetStr() : entry["txid"].GetStr().substr(0, 4)));
        }
        return v;
    }
};

} // namespace

// The amounts in gettransaction need care. For an immature or orphan coinbase the total is
// 0.00000000 while the detail still gives the full value, 998304.00000000 for c4d1. A send keeps
// the fee apart from the amount: 9b2e shows -0.50000000 and a fee of -0.01000000, not their sum.
// Entries with confirmations carry blockhash and blockindex, and those with 0 confirmations have
// neither.
TEST_F(WalletListingsTest, GoldenReplies)
{
    // When an account is named, listtransactions leaves out the entries of the others, so a move
    // shows one side only. The listsinceblock case has a target of 3 and gets block b675 as
    // lastblock, the one in which 1ff3 has 3 confirmations. Its transactions come in ascending
    // txid order, 1ff3, 20c5, 9b2e, c4d1, dfd1, whereas listtransactions goes by time.
    ExpectGoldenReplies({
        {"listtransactions", R"([])",
         R"([{"account":"","category":"generate","amount":4813.00000000,"confirmations":90,"blockhash":"5bd4aaaf89559abe2ec50f2a0c39372fc857e755e8e2ab47cf0803310fc928ad","blockindex":0,"txid":"f9f33f0ea4f781cb2f2f57ba1639247a8659d39a077b4cc54413040534ce550e","time":1000},)"
         R"({"account":"","address":"2N96N9s3fcFxdXp2W39KzNWiLLs1zq9pGVi","category":"send","amount":-2406.00000000,"fee":-1.00000000,"confirmations":60,"blockhash":"db19385c449fae7fa24649b1168287252775dfecb9d306ed34e92525ddd4f0eb","blockindex":1,"txid":"c9a8bb14778449e93e7da6821476da1f95cee129145426a6ce3db3d5886fe8ce","time":3100},)"
         R"({"account":"savings","address":"nUNTdLG5VALz8N7xFNxxdFnUXPhbW6CD27","category":"receive","amount":774720.50000000,"confirmations":40,"blockhash":"4cbc35d3168e213ac91a97137143f4eec16f24be25c107074f8e28eb78b6b205","blockindex":2,"txid":"b0183629fda5e755fe414deabe8ae5073c3a26994441c9335ff04361c03876d0","time":5100},)"
         R"({"account":"","category":"immature","amount":998304.00000000,"confirmations":5,"blockhash":"cf94f4c10cf27fdb4b90f5bf65a8a9b2c22bec2b4b875beb2965463cc2cbcdc4","blockindex":0,"txid":"c4d19e6bc6a31955faee37688932591c4e2d4707d630cff92e1f5f7be225f775","time":8600},)"
         R"({"account":"","address":"noxQzD8UkMKrXgV2afTEzGLoSLqHmCVWdA","category":"receive","amount":761702.00000000,"confirmations":3,"blockhash":"b675e6d6adcaf19d86fbf2dfe47e6218a80de51941aa74f75dd898415f5b97f6","blockindex":1,"txid":"1ff3a7416f530192197f1de935bca1fbea55c792d533a61740c5b59805bed2e2","time":8800},)"
         R"({"account":"","category":"orphan","amount":346034.00000000,"confirmations":0,"txid":"dfd1f69cadf336831506647ff5f532845efbe1c00cc24ee1deff5cf178f86a7d","time":8800},)"
         R"({"account":"savings","address":"ns7XGsPvG4E3hMrkWWue6FH2Wh8W1t4fxW","category":"send","amount":-0.50000000,"fee":-0.01000000,"confirmations":0,"txid":"9b2e8f9986e22b2770af689fe89366a5565295e9a40e894ffc053e7880f4dbd9","time":9000,"comment":"rent","to":"landlord"},)"
         R"({"account":"","category":"move","time":9000,"amount":1.00000000,"otheraccount":"savings","comment":"to default"},)"
         R"({"account":"savings","category":"move","time":9000,"amount":-1.00000000,"otheraccount":"","comment":"to default"},)"
         R"({"account":"savings","address":"nUNTdLG5VALz8N7xFNxxdFnUXPhbW6CD27","category":"receive","amount":2.00000000,"confirmations":0,"txid":"20c5856cb791e577d00a8fede174ebbae9fe8d9ee4011754f4525f7bd8186f3d","time":9500}])"},
        {"listtransactions", R"(["savings",100])",
         R"([{"account":"savings","address":"nUNTdLG5VALz8N7xFNxxdFnUXPhbW6CD27","category":"receive","amount":774720.50000000,"confirmations":40,"blockhash":"4cbc35d3168e213ac91a97137143f4eec16f24be25c107074f8e28eb78b6b205","blockindex":2,"txid":"b0183629fda5e755fe414deabe8ae5073c3a26994441c9335ff04361c03876d0","time":5100},)"
         R"({"account":"savings","address":"ns7XGsPvG4E3hMrkWWue6FH2Wh8W1t4fxW","category":"send","amount":-0.50000000,"fee":-0.01000000,"confirmations":0,"txid":"9b2e8f9986e22b2770af689fe89366a5565295e9a40e894ffc053e7880f4dbd9","time":9000,"comment":"rent","to":"landlord"},)"
         R"({"account":"savings","category":"move","time":9000,"amount":-1.00000000,"otheraccount":"","comment":"to default"},)"
         R"({"account":"savings","address":"nUNTdLG5VALz8N7xFNxxdFnUXPhbW6CD27","category":"receive","amount":2.00000000,"confirmations":0,"txid":"20c5856cb791e577d00a8fede174ebbae9fe8d9ee4011754f4525f7bd8186f3d","time":9500}])"},
        {"listtransactions", R"(["",100])",
         R"([{"account":"","category":"generate","amount":4813.00000000,"confirmations":90,"blockhash":"5bd4aaaf89559abe2ec50f2a0c39372fc857e755e8e2ab47cf0803310fc928ad","blockindex":0,"txid":"f9f33f0ea4f781cb2f2f57ba1639247a8659d39a077b4cc54413040534ce550e","time":1000},)"
         R"({"account":"","address":"2N96N9s3fcFxdXp2W39KzNWiLLs1zq9pGVi","category":"send","amount":-2406.00000000,"fee":-1.00000000,"confirmations":60,"blockhash":"db19385c449fae7fa24649b1168287252775dfecb9d306ed34e92525ddd4f0eb","blockindex":1,"txid":"c9a8bb14778449e93e7da6821476da1f95cee129145426a6ce3db3d5886fe8ce","time":3100},)"
         R"({"account":"","category":"immature","amount":998304.00000000,"confirmations":5,"blockhash":"cf94f4c10cf27fdb4b90f5bf65a8a9b2c22bec2b4b875beb2965463cc2cbcdc4","blockindex":0,"txid":"c4d19e6bc6a31955faee37688932591c4e2d4707d630cff92e1f5f7be225f775","time":8600},)"
         R"({"account":"","address":"noxQzD8UkMKrXgV2afTEzGLoSLqHmCVWdA","category":"receive","amount":761702.00000000,"confirmations":3,"blockhash":"b675e6d6adcaf19d86fbf2dfe47e6218a80de51941aa74f75dd898415f5b97f6","blockindex":1,"txid":"1ff3a7416f530192197f1de935bca1fbea55c792d533a61740c5b59805bed2e2","time":8800},)"
         R"({"account":"","category":"orphan","amount":346034.00000000,"confirmations":0,"txid":"dfd1f69cadf336831506647ff5f532845efbe1c00cc24ee1deff5cf178f86a7d","time":8800},)"
         R"({"account":"","category":"move","time":9000,"amount":1.00000000,"otheraccount":"savings","comment":"to default"}])"},
        {"gettransaction", R"(["f9f33f0ea4f781cb2f2f57ba1639247a8659d39a077b4cc54413040534ce550e"])",
         R"({"amount":4813.00000000,"confirmations":90,"blockhash":"5bd4aaaf89559abe2ec50f2a0c39372fc857e755e8e2ab47cf0803310fc928ad","blockindex":0,"txid":"f9f33f0ea4f781cb2f2f57ba1639247a8659d39a077b4cc54413040534ce550e","time":1000,"details":[{"account":"","category":"generate","amount":4813.00000000}]})"},
        {"gettransaction", R"(["c9a8bb14778449e93e7da6821476da1f95cee129145426a6ce3db3d5886fe8ce"])",
         R"({"amount":-2406.00000000,"fee":-1.00000000,"confirmations":60,"blockhash":"db19385c449fae7fa24649b1168287252775dfecb9d306ed34e92525ddd4f0eb","blockindex":1,"txid":"c9a8bb14778449e93e7da6821476da1f95cee129145426a6ce3db3d5886fe8ce","time":3100,"details":[{"account":"","address":"2N96N9s3fcFxdXp2W39KzNWiLLs1zq9pGVi","category":"send","amount":-2406.00000000,"fee":-1.00000000}]})"},
        {"gettransaction", R"(["b0183629fda5e755fe414deabe8ae5073c3a26994441c9335ff04361c03876d0"])",
         R"({"amount":774720.50000000,"confirmations":40,"blockhash":"4cbc35d3168e213ac91a97137143f4eec16f24be25c107074f8e28eb78b6b205","blockindex":2,"txid":"b0183629fda5e755fe414deabe8ae5073c3a26994441c9335ff04361c03876d0","time":5100,"details":[{"account":"savings","address":"nUNTdLG5VALz8N7xFNxxdFnUXPhbW6CD27","category":"receive","amount":774720.50000000}]})"},
        {"gettransaction", R"(["c4d19e6bc6a31955faee37688932591c4e2d4707d630cff92e1f5f7be225f775"])",
         R"({"amount":0.00000000,"confirmations":5,"blockhash":"cf94f4c10cf27fdb4b90f5bf65a8a9b2c22bec2b4b875beb2965463cc2cbcdc4","blockindex":0,"txid":"c4d19e6bc6a31955faee37688932591c4e2d4707d630cff92e1f5f7be225f775","time":8600,"details":[{"account":"","category":"immature","amount":998304.00000000}]})"},
        {"gettransaction", R"(["1ff3a7416f530192197f1de935bca1fbea55c792d533a61740c5b59805bed2e2"])",
         R"({"amount":761702.00000000,"confirmations":3,"blockhash":"b675e6d6adcaf19d86fbf2dfe47e6218a80de51941aa74f75dd898415f5b97f6","blockindex":1,"txid":"1ff3a7416f530192197f1de935bca1fbea55c792d533a61740c5b59805bed2e2","time":8800,"details":[{"account":"","address":"noxQzD8UkMKrXgV2afTEzGLoSLqHmCVWdA","category":"receive","amount":761702.00000000}]})"},
        {"gettransaction", R"(["dfd1f69cadf336831506647ff5f532845efbe1c00cc24ee1deff5cf178f86a7d"])",
         R"({"amount":0.00000000,"confirmations":0,"txid":"dfd1f69cadf336831506647ff5f532845efbe1c00cc24ee1deff5cf178f86a7d","time":8800,"details":[{"account":"","category":"orphan","amount":346034.00000000}]})"},
        {"gettransaction", R"(["9b2e8f9986e22b2770af689fe89366a5565295e9a40e894ffc053e7880f4dbd9"])",
         R"({"amount":-0.50000000,"fee":-0.01000000,"confirmations":0,"txid":"9b2e8f9986e22b2770af689fe89366a5565295e9a40e894ffc053e7880f4dbd9","time":9000,"comment":"rent","to":"landlord","details":[{"account":"savings","address":"ns7XGsPvG4E3hMrkWWue6FH2Wh8W1t4fxW","category":"send","amount":-0.50000000,"fee":-0.01000000}]})"},
        {"gettransaction", R"(["20c5856cb791e577d00a8fede174ebbae9fe8d9ee4011754f4525f7bd8186f3d"])",
         R"({"amount":2.00000000,"confirmations":0,"txid":"20c5856cb791e577d00a8fede174ebbae9fe8d9ee4011754f4525f7bd8186f3d","time":9500,"details":[{"account":"savings","address":"nUNTdLG5VALz8N7xFNxxdFnUXPhbW6CD27","category":"receive","amount":2.00000000}]})"},
        {"listsinceblock", R"(["ffde6fa0336e065d099d3509184cf60890d95f3f45c1491ea67f1c23c9507a98",3])",
         R"({"transactions":[{"account":"","address":"noxQzD8UkMKrXgV2afTEzGLoSLqHmCVWdA","category":"receive","amount":761702.00000000,"confirmations":3,"blockhash":"b675e6d6adcaf19d86fbf2dfe47e6218a80de51941aa74f75dd898415f5b97f6","blockindex":1,"txid":"1ff3a7416f530192197f1de935bca1fbea55c792d533a61740c5b59805bed2e2","time":8800},)"
         R"({"account":"savings","address":"nUNTdLG5VALz8N7xFNxxdFnUXPhbW6CD27","category":"receive","amount":2.00000000,"confirmations":0,"txid":"20c5856cb791e577d00a8fede174ebbae9fe8d9ee4011754f4525f7bd8186f3d","time":9500},)"
         R"({"account":"savings","address":"ns7XGsPvG4E3hMrkWWue6FH2Wh8W1t4fxW","category":"send","amount":-0.50000000,"fee":-0.01000000,"confirmations":0,"txid":"9b2e8f9986e22b2770af689fe89366a5565295e9a40e894ffc053e7880f4dbd9","time":9000,"comment":"rent","to":"landlord"},)"
         R"({"account":"","category":"immature","amount":998304.00000000,"confirmations":5,"blockhash":"cf94f4c10cf27fdb4b90f5bf65a8a9b2c22bec2b4b875beb2965463cc2cbcdc4","blockindex":0,"txid":"c4d19e6bc6a31955faee37688932591c4e2d4707d630cff92e1f5f7be225f775","time":8600},)"
         R"({"account":"","category":"orphan","amount":346034.00000000,"confirmations":0,"txid":"dfd1f69cadf336831506647ff5f532845efbe1c00cc24ee1deff5cf178f86a7d","time":8800}],"lastblock":"b675e6d6adcaf19d86fbf2dfe47e6218a80de51941aa74f75dd898415f5b97f6"})"},
    });
}

TEST_F(WalletListingsTest, PagesAreCutByEntriesCountedFromTheNewest)
{
    // Oldest first; the move entries of one time come after the transaction of that time.
    const std::vector<std::string> vAll = {"generate f9f3", "send c9a8",    "receive b018",  "immature c4d1",
                                           "receive 1ff3",  "orphan dfd1",  "send 9b2e",     "move ",
                                           "move savings",  "receive 20c5"};
    // The full list is checked first because the cases below are slices of vAll. A count of 100
    // exceeds the ten entries and returns them all.
    EXPECT_EQ(Summary(Call("listtransactions", ParseParams(R"(["*",100])"))), vAll);
    struct Case
    {
        const char* pszParams;
        // With ten entries the end is 10 minus from, and the begin is that end minus count,
        // neither going below 0. Count 3 and from 2 give the end 8 and the begin 5. Count 4 and
        // from 8 give the end 2 and a begin of -2, which becomes 0. An empty page is written as 0,
        // 0.
        size_t nBegin, nEnd; // the slice of vAll
    } cases[] = {
        {R"(["*",3])", 7, 10},
        {R"(["*",3,2])", 5, 8},
        {R"(["*",4,8])", 0, 2},
        {R"(["*",0])", 0, 0},
        {R"(["*",5,10])", 0, 0},
        {R"(["*",5,2147483647])", 0, 0},
        // count + from beyond 32 bits is no overflow: everything but the newest entry.
        {R"(["*",2147483647,1])", 0, 9},
        {R"(["*",2147483647,2147483647])", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszParams);
        EXPECT_EQ(Summary(Call("listtransactions", ParseParams(c.pszParams))),
                  std::vector<std::string>(vAll.begin() + c.nBegin, vAll.begin() + c.nEnd));
    }
    // Any other text is one account, taken as it stands.
    EXPECT_EQ(Call("listtransactions", ParseParams(R"(["nobody"])")), CJsonValue::EmptyArray());
}

TEST_F(WalletListingsTest, ParameterErrors)
{
    // Two codes are kept apart: -1 for a value of the wrong JSON type, which is not converted even
    // if it reads as a number, like "10", and -8 for an integer out of range. With count and from
    // both negative the message names the count, so that check comes first. For listsinceblock the
    // targets 0 and -3 are refused, and 1 is the lowest that works.
    struct Case
    {
        const char* pszMethod;
        const char* pszParams;
        int nCode;
        const char* pszMessage;
    } cases[] = {
        {"listtransactions", R"(["*",-1])", -8, "Negative count"},
        {"listtransactions", R"(["*",1,-1])", -8, "Negative from"},
        {"listtransactions", R"(["*",-1,-1])", -8, "Negative count"},
        {"listtransactions", R"(["*","10"])", -1, "value is type str, expected int"},
        {"listtransactions", R"(["*",1.5])", -1, "value is type real, expected int"},
        {"listtransactions", R"([5])", -1, "value is type int, expected str"},
        {"gettransaction", R"([7])", -1, "value is type int, expected str"},
        {"listsinceblock", R"(["", 0])", -8, "Invalid parameter"},
        {"listsinceblock", R"(["", -3])", -8, "Invalid parameter"},
        {"listsinceblock", R"([1])", -1, "value is type int, expected str"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszMethod) + " " + c.pszParams);
        EXPECT_EQ(ErrorOf(c.pszMethod, ParseParams(c.pszParams)), MakeRPCError(c.nCode, c.pszMessage));
    }
}

TEST_F(WalletListingsTest, GetTransactionKnowsOnlyTheWalletsTransactions)
{
    // In the chain but not in the wallet.
    const std::string strForeign = vMain[2].block.vtx[0].GetHash().ToHex();
    // The first transaction of block 2 exists on the chain, but the lookup goes by the wallet
    // alone.
    EXPECT_EQ(ErrorOf("gettransaction", {CJsonValue(strForeign)}),
              MakeRPCError(-5, "Invalid or non-wallet transaction id"));
    // Leading blanks and a "0x" are skipped; reading stops at the first character that is no hex digit.
    for (const std::string& str : {" 0x" + hashReceived.ToHex(), hashReceived.ToHex() + "zz"})
        EXPECT_EQ(Call("gettransaction", {CJsonValue(str)})["txid"], CJsonValue(hashReceived.ToHex())) << str;
}

TEST_F(WalletListingsTest, SinceBlockFromMainSideAndUnknownBlocks)
{
    auto Listed = [this](const CJsonArray& params) {
        std::vector<std::string> v;
        // The array gets a name of its own because a range-for over a reference into the temporary
        // reply would outlive that reply.
        const CJsonValue transactions = Call("listsinceblock", params)["transactions"];
        for (const CJsonValue& entry : transactions.GetArray())
            v.push_back(entry["txid"].GetStr().substr(0, 4));
        return v;
    };
    // These are the eight wallet transactions in ascending txid order. The move is in no block and
    // has no txid, and listsinceblock leaves it out, so the list is two shorter than the ten
    // entries of listtransactions.
    const std::vector<std::string> vEvery = {"1ff3", "20c5", "9b2e", "b018", "c4d1", "c9a8", "dfd1", "f9f3"};
    EXPECT_EQ(Listed({}), vEvery);
    // A hash that belongs to no known block counts as if none had been given: everything is listed
    // and no error is raised.
    EXPECT_EQ(Listed({CJsonValue(std::string(64, '7'))}), vEvery);
    // Starting from genesis leaves the list whole, because the oldest wallet transaction, f9f3,
    // has 90 confirmations and so stands at height 1.
    EXPECT_EQ(Listed({CJsonValue(vMain[0].block.GetHash().ToHex())}), vEvery);
    // The best block: only what is in no main-chain block.
    EXPECT_EQ(Listed({CJsonValue(UNDER_CS_MAIN(ChainState().hashBestChain.ToHex()))}),
              (std::vector<std::string>{"20c5", "9b2e", "dfd1"}));
    // A side block stands for the fork point (height 86), whose coinbase is then not listed.
    ASSERT_TRUE(ImportBlocks(Blocks(vSide, 0, 3), "side.dat"));
    // The side branch must not become the best chain, or vSide[2] would be a main-chain block and
    // the next call would not reach the fork case.
    ASSERT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 90);
    // Transactions up to height 86 drop out: c4d1 with 5 confirmations stands exactly there, b018
    // with 40 at 51, c9a8 with 60 at 31 and f9f3 at 1. 1ff3 with 3 confirmations stands at 88 and
    // stays, as do the three that are in no main-chain block.
    EXPECT_EQ(Listed({CJsonValue(vSide[2].block.GetHash().ToHex())}),
              (std::vector<std::string>{"1ff3", "20c5", "9b2e", "dfd1"}));

    struct Case
    {
        // The block in the reply has nTarget confirmations, so its height is 91 - nTarget: 1 gives
        // the tip at 90, 2 gives 89 and 91 gives genesis. From 92 on the chain is too short and
        // the reply is a hash of 64 zeros, even for INT_MAX.
        int nTarget;
        std::string strLastBlock;
    } cases[] = {
        {1, vMain[90].block.GetHash().ToHex()}, {2, vMain[89].block.GetHash().ToHex()},
        {91, vMain[0].block.GetHash().ToHex()}, {92, std::string(64, '0')},
        {INT_MAX, std::string(64, '0')},
    };
    // The starting block is the tip in each case, so only nTarget varies. The surplus third
    // parameter is accepted without an error.
    for (const Case& c : cases)
        EXPECT_EQ(Call("listsinceblock", {CJsonValue(UNDER_CS_MAIN(ChainState().hashBestChain.ToHex())),
                                          CJsonValue(c.nTarget), CJsonValue("extra")})["lastblock"],
                  CJsonValue(c.strLastBlock))
            << c.nTarget;
}

// The plain fixture is used here, not the scenario one, so that the whole listing is just three
// entries from two transactions.
TEST_F(WalletRPCTest, OneTransactionsEntriesMaySpanTwoPages)
{
    StartWithMainTo(1);
    AddFixtureKey(1);
    AddFixtureKey(2);
    // The label makes the payment to key 2 show up as a receive. Without it the output to an own
    // key would count as change and give no entry, and no transaction here would have two entries
    // to split.
    SetLabel(FixtureKeyId(2), "savings");
    CTransaction fund;
    fund.vin.resize(1);
    fund.vin[0].prevout = COutPoint(uint256(0x1234), 0);
    fund.vout.emplace_back(300000000, PayTo(FixtureKeyId(1)));
    const uint256 hashFund = StoreLoose(fund, 100).GetHash();
    // From the wallet's coins to its own labelled address: a send and a receive.
    CTransaction self;
    self.vin.resize(1);
    self.vin[0].prevout = COutPoint(hashFund, 0);
    self.vout.emplace_back(200000000, PayTo(FixtureKeyId(2)));
    StoreLoose(self, 200);

    // Each entry becomes its category, time and account, so one of the default account ends in a
    // blank. nFrom skips that many of the newest entries, then up to nCount are taken, and the
    // page still reads from oldest to newest.
    auto Page = [](int nCount, int nFrom) {
        std::vector<std::string> v;
        const CJsonValue entries = Call("listtransactions", {CJsonValue("*"), CJsonValue(nCount), CJsonValue(nFrom)});
        for (const CJsonValue& entry : entries.GetArray())
            v.push_back(entry["category"].GetStr() + " " + std::to_string(entry["time"].GetInt()) + " " +
                        entry["account"].GetStr());
        return v;
    };
    // Within one transaction the entries stand in the reverse of their making: receive, then send.
    EXPECT_EQ(Page(10, 0), (std::vector<std::string>{"receive 100 ", "receive 200 savings", "send 200 "}));
    // This page holds the send and the next one the receive of the same transaction: pages are cut
    // between entries, not between transactions.
    EXPECT_EQ(Page(1, 0), (std::vector<std::string>{"send 200 "}));
    EXPECT_EQ(Page(1, 1), (std::vector<std::string>{"receive 200 savings"}));
    EXPECT_EQ(Page(1, 2), (std::vector<std::string>{"receive 100 "}));
    // Three entries less a from of 1 give the end 2, and a count of 2 reaches back to 0, so the
    // page joins the older transaction with one half of the newer.
    EXPECT_EQ(Page(2, 1), (std::vector<std::string>{"receive 100 ", "receive 200 savings"}));
    // A from equal to the number of entries skips them all and gives an empty page, not an error.
    EXPECT_TRUE(Page(1, 3).empty());
}
