#include "common/chainread.h"
#include "rpc/describetx.h"

#include "chain/chainstate.h"
#include "rpc/jsonread.h"
#include "rpc/jsonwrite.h"

#include "common/blockfixtures.h"
#include "rpc/rawtxtestenv.h"

#include "script/script.h"
#include "util/network.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using rawtxtest::Call;
using rawtxtest::MemberNames;
using rawtxtest::RawTxTest;

namespace {

CJsonValue Described(const CTransaction& tx, const uint256& hashBlock = uint256())
{
    CJsonValue obj = CJsonValue::EmptyObject();
    UNDER_CS_MAIN(DescribeTransaction(tx, hashBlock, obj));
    return obj;
}

CJsonValue DescribedScript(const CScript& script)
{
    CJsonValue obj = CJsonValue::EmptyObject();
    DescribeScriptPubKey(script, obj);
    return obj;
}

std::string ReadGolden(const std::string& strName)
{
    std::ifstream file(std::string(SOLVENAR_TEST_DATA_DIR) + "/rawtx/" + strName);
    if (!file) throw std::runtime_error("cannot open golden file " + strName);
    std::stringstream ss;
    ss << file.rdbuf();
    std::string str = ss.str();
    while (!str.empty() && (str.back() == '\n' || str.back() == '\r'))
        str.pop_back();
    return str;
}

std::string Zeros64()
{
    return std::string(64, '0');
}

} // namespace

TEST(DescribeTransactionTest, InputsOutputsAndNumbers)
{
    // No inputs, no outputs, no block: five members and nothing after "vout".
    CTransaction txEmpty;
    EXPECT_EQ(WriteJson(Described(txEmpty)),
              "{\"txid\":\"" + txEmpty.GetHash().ToHex() + "\",\"version\":1,\"locktime\":0,\"vin\":[],\"vout\":[]}");

    // A coinbase with an empty script is described by "coinbase" and "sequence" alone.
    CTransaction txCoinbase;
    txCoinbase.vin.push_back(CTxIn(COutPoint()));
    EXPECT_EQ(WriteJson(Described(txCoinbase)["vin"]), "[{\"coinbase\":\"\",\"sequence\":4294967295}]");

    // Two inputs make no coinbase, even when the first has a null outpoint; all bits set in the
    // version read as -1, in the lock time and the sequence as unsigned numbers.
    CTransaction tx;
    tx.nVersion = -1;
    tx.nLockTime = 0xffffffff;
    tx.vin.push_back(CTxIn(COutPoint(), CScript() << OP_1, 0xffffffff));
    tx.vin.push_back(CTxIn(COutPoint(uint256(0xab), 7), CScript(), 0));
    tx.vout.push_back(CTxOut(1, CScript() << OP_1));
    tx.vout.push_back(CTxOut(0, CScript()));
    CJsonValue obj = Described(tx);
    EXPECT_EQ(obj["version"], CJsonValue(-1));
    EXPECT_EQ(obj["locktime"], CJsonValue(4294967295LL));
    EXPECT_EQ(WriteJson(obj["vin"]),
              "[{\"txid\":\"" + Zeros64() +
                  "\",\"vout\":4294967295,\"scriptSig\":{\"asm\":\"1\",\"hex\":\"51\"},\"sequence\":4294967295},"
                  "{\"txid\":\"" +
                  std::string(62, '0') +
                  "ab\",\"vout\":7,\"scriptSig\":{\"asm\":\"\",\"hex\":\"\"},\"sequence\":0}]");
    // Values in coins; the nonstandard scripts have no "reqSigs" or "addresses".
    EXPECT_EQ(WriteJson(obj["vout"]),
              "[{\"value\":0.00000001,\"n\":0,\"scriptPubKey\":{\"asm\":\"1\",\"hex\":\"51\",\"type\":\"nonstandard\"}},"
              "{\"value\":0.00000000,\"n\":1,\"scriptPubKey\":{\"asm\":\"\",\"hex\":\"\",\"type\":\"nonstandard\"}}]");
}

TEST_F(RawTxTest, ScriptsOfEveryStandardForm)
{
    const CPublicKey pub1 = Key(1).GetPubKey();
    const CPublicKey pub2 = Key(2).GetPubKey();
    const std::string strAddr1 = rawtxtest::AddressOf(Key(1));
    const std::string strAddr2 = rawtxtest::AddressOf(Key(2));
    ASSERT_EQ(CBase58Address(strAddr1).GetVersion(), CBase58Address::PUBKEY_ADDRESS_TEST);

    CScript scriptMultisig;
    ASSERT_TRUE(PayToMultisig(scriptMultisig, 1, {Key(1), Key(2)}));
    CScript scriptHash;
    PayToDestination(scriptHash, CDestination(GetScriptID(scriptMultisig)));
    const std::string strScriptAddr = CBase58Address(CDestination(GetScriptID(scriptMultisig))).ToString();
    ASSERT_EQ(CBase58Address(strScriptAddr).GetVersion(), CBase58Address::SCRIPT_ADDRESS_TEST);

    struct Case
    {
        CScript script;
        const char* pszType;
        int nReqSigs;
        std::vector<std::string> vAddresses;
    } cases[] = {
        {CScript() << pub1 << OP_CHECKSIG, "pubkey", 1, {strAddr1}},
        {rawtxtest::PayToKey(Key(2)), "pubkeyhash", 1, {strAddr2}},
        {scriptHash, "scripthash", 1, {strScriptAddr}},
        {scriptMultisig, "multisig", 1, {strAddr1, strAddr2}},
    };
    for (const Case& c : cases) {
        CJsonValue obj = DescribedScript(c.script);
        EXPECT_EQ(MemberNames(obj), (std::vector<std::string>{"asm", "hex", "reqSigs", "type", "addresses"}))
            << c.pszType;
        EXPECT_EQ(obj["asm"], CJsonValue(c.script.ToString()));
        EXPECT_EQ(obj["hex"], CJsonValue(BytesToHex(c.script.begin(), c.script.end())));
        EXPECT_EQ(obj["reqSigs"], CJsonValue(c.nReqSigs));
        EXPECT_EQ(obj["type"], CJsonValue(c.pszType));
        CJsonArray vExpected(c.vAddresses.begin(), c.vAddresses.end());
        EXPECT_EQ(obj["addresses"], CJsonValue(vExpected)) << c.pszType;
    }

    // A multisig shape whose counts do not agree is no standard script.
    CScript scriptBadCounts = CScript() << OP_2 << pub1 << OP_1 << OP_CHECKMULTISIG;
    EXPECT_EQ(MemberNames(DescribedScript(scriptBadCounts)), (std::vector<std::string>{"asm", "hex", "type"}));
}

TEST_F(RawTxTest, BlockMembersFollowTheBlocksPlace)
{
    ASSERT_TRUE(ImportBlocks(Blocks(vSide, 0, 3), "side.dat"));
    ASSERT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 90);
    const CTransaction& tx = FixtureTx(90, 1);

    // In the tip block: one confirmation and the block's time.
    CJsonValue obj = Described(tx, vMain[90].block.GetHash());
    EXPECT_EQ(MemberNames(obj), (std::vector<std::string>{"txid", "version", "locktime", "vin", "vout", "blockhash",
                                                         "confirmations", "time"}));
    EXPECT_EQ(obj["blockhash"], CJsonValue(vMain[90].block.GetHash().ToHex()));
    EXPECT_EQ(obj["confirmations"], CJsonValue(1));
    EXPECT_EQ(obj["time"], CJsonValue(vMain[90].block.nTime));

    // Deeper in the main chain.
    EXPECT_EQ(Described(tx, vMain[52].block.GetHash())["confirmations"], CJsonValue(39));

    // On the side branch: no confirmations and no time.
    obj = Described(tx, vSide[1].block.GetHash());
    EXPECT_EQ(MemberNames(obj).back(), "confirmations");
    EXPECT_EQ(obj["confirmations"], CJsonValue(0));

    // A block the index does not know: only its hash.
    obj = Described(tx, uint256(12345));
    EXPECT_EQ(MemberNames(obj).back(), "blockhash");
}

// The descriptions of fixture transactions, byte for byte. The texts were checked by hand against
// the fixture's manifest: the scripts, the test network's addresses and the order of the members.
TEST_F(RawTxTest, GoldenDescriptionsOfFixtureTransactions)
{
    struct Case
    {
        int nHeight;
        size_t nTx;
        const char* pszGolden;
    } cases[] = {
        // The coinbase of height 1, to K1.
        {1, 0, "coinbase-height1.json"},
        // The coinbase of height 60, whose second output is a nonstandard script of 19999
        // signature operations.
        {60, 0, "nonstandard-height60.json"},
        // The spend at height 52 into a bare 1-of-2 multisig of K1 and K2, and K3.
        {52, 1, "multisig-height52.json"},
    };
    for (const Case& c : cases) {
        const CTransaction& tx = FixtureTx(c.nHeight, c.nTx);
        CJsonValue result = Call("decoderawtransaction", {CJsonValue(TransactionToHex(tx))});
        EXPECT_EQ(WriteJson(result, true), ReadGolden(c.pszGolden)) << c.pszGolden;
    }
}
