#include "rpc/listunspent.h"

#include "rpc/jsonwrite.h"
#include "wallet/walletsettings.h"

#include "rpc/rawtxtestenv.h"
#include "rpc/walletrpctest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using walletrpctest::Call;
using walletrpctest::ErrorOf;

namespace {

// The main wallet on the fixture chain up to height 90, where coinbases up to height 41 are mature.
class ListUnspentTest : public walletrpctest::WalletRPCTest
{
protected:
    void SetUp() override
    {
        WalletRPCTest::SetUp();
        StartWithMainTo(90);
    }
    void TearDown() override
    {
        nMinimumInput = DEFAULT_MINIMUM_INPUT;
        WalletRPCTest::TearDown();
    }

    const CTransaction& FixtureTx(int nHeight, size_t nTx) const { return vMain[nHeight].block.vtx.at(nTx); }

    static CJsonValue Entry(const CTransaction& tx, int nOut, int nDepth)
    {
        const CTxOut& txout = tx.vout.at(nOut);
        return CJsonValue(CJsonObject{{"txid", tx.GetHash().ToHex()},
                                      {"vout", nOut},
                                      {"scriptPubKey", BytesToHex(txout.scriptPubKey.begin(), txout.scriptPubKey.end())},
                                      {"amount", static_cast<double>(txout.nValue) / 100000000.0},
                                      {"confirmations", nDepth}});
    }

    static CJsonValue List(const CJsonArray& params = {}) { return Call("listunspent", params); }
};

// The entries in the wallet's order: ascending transaction hash, then output index.
CJsonValue Sorted(std::vector<CJsonValue> v)
{
    std::sort(v.begin(), v.end(), [](const CJsonValue& a, const CJsonValue& b) {
        uint256 ha, hb;
        ha.SetFromHex(a["txid"].GetStr());
        hb.SetFromHex(b["txid"].GetStr());
        return ha < hb || (ha == hb && a["vout"].GetInt() < b["vout"].GetInt());
    });
    return CJsonValue(CJsonArray(v.begin(), v.end()));
}

} // namespace

TEST_F(ListUnspentTest, DepthBoundsSelect)
{
    AddFixtureKey(0);
    // A mature coinbase (depth 66), an immature one (depth 6) and a transaction in no block.
    StoreFromBlock(25, 0, 1000);
    StoreFromBlock(85, 0, 1000);
    const CTransaction txLoose = rawtxtest::SignedSpend(FixtureTx(15, 0), 0, vKeys[0], vKeys[0]);
    StoreLoose(txLoose, 1000);

    const CJsonValue mature = Entry(FixtureTx(25, 0), 0, 66);
    const CJsonValue loose = Entry(txLoose, 0, 0);
    struct Case
    {
        CJsonArray params;
        CJsonValue expected;
    } cases[] = {
        {{}, CJsonValue(CJsonArray{mature})},
        {{CJsonValue(0)}, Sorted({mature, loose})},
        {{CJsonValue(0), CJsonValue(0)}, CJsonValue(CJsonArray{loose})},
        {{CJsonValue(66), CJsonValue(66)}, CJsonValue(CJsonArray{mature})},
        {{CJsonValue(67)}, CJsonValue::EmptyArray()},
        {{CJsonValue(1), CJsonValue(65)}, CJsonValue::EmptyArray()},
        // Bounds are not checked: a minimum above the maximum selects nothing, negative ones are
        // just numbers.
        {{CJsonValue(6), CJsonValue(5)}, CJsonValue::EmptyArray()},
        {{CJsonValue(-5), CJsonValue(-1)}, CJsonValue::EmptyArray()},
        {{CJsonValue(-5)}, Sorted({mature, loose})},
        // The whole integer counts: 2^32 is not 0.
        {{CJsonValue(0), CJsonValue(4294967296LL)}, Sorted({mature, loose})},
        {{CJsonValue(4294967296LL)}, CJsonValue::EmptyArray()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(List(c.params), c.expected) << WriteJson(CJsonValue(c.params));

    // The members and their order.
    EXPECT_EQ(WriteJson(List()),
              "[{\"txid\":\"" + FixtureTx(25, 0).GetHash().ToHex() + "\",\"vout\":0,\"scriptPubKey\":\"" +
                  BytesToHex(FixtureTx(25, 0).vout[0].scriptPubKey.begin(), FixtureTx(25, 0).vout[0].scriptPubKey.end()) +
                  "\",\"amount\":" + WriteJson(CJsonValue(static_cast<double>(FixtureTx(25, 0).vout[0].nValue) / 1e8)) +
                  ",\"confirmations\":66}]");
}

TEST_F(ListUnspentTest, OnlyOutputsTheWalletCanSpendAlone)
{
    // Height 52: a bare 1-of-2 multisig of K1 and K2 (output 0) and K3 (output 1).
    AddFixtureKey(1);
    AddFixtureKey(3);
    CWalletTx& wtx = StoreFromBlock(52, 1, 1000);
    const CTransaction& tx = FixtureTx(52, 1);

    // With only K1 of the multisig, only the K3 output.
    EXPECT_EQ(List(), CJsonValue(CJsonArray{Entry(tx, 1, 39)}));

    // With both keys, both outputs: one transaction, the lower index first.
    AddFixtureKey(2);
    EXPECT_EQ(List(), CJsonValue(CJsonArray{Entry(tx, 0, 39), Entry(tx, 1, 39)}));

    // An output the wallet has seen spent is gone.
    {
        LOCK(pwallet->cs_wallet);
        wtx.MarkSpent(0);
    }
    EXPECT_EQ(List(), CJsonValue(CJsonArray{Entry(tx, 1, 39)}));

    // Outputs below the minimum input value are never listed.
    nMinimumInput = tx.vout[1].nValue + 1;
    EXPECT_EQ(List({CJsonValue(0), CJsonValue(999999999)}), CJsonValue::EmptyArray());
    nMinimumInput = tx.vout[1].nValue;
    EXPECT_EQ(List(), CJsonValue(CJsonArray{Entry(tx, 1, 39)}));
}

TEST_F(ListUnspentTest, ParameterErrorsAndHelp)
{
    EXPECT_EQ(ErrorOf("listunspent", {CJsonValue("1")}), MakeRPCError(-3, "Expected type int, got str"));
    EXPECT_EQ(ErrorOf("listunspent", {CJsonValue(1), CJsonValue(1.0)}), MakeRPCError(-3, "Expected type int, got real"));
    const std::string strHelp = "listunspent [minconf=1] [maxconf=999999]\n"
                                "Returns array of unspent transaction outputs\n"
                                "with between minconf and maxconf (inclusive) confirmations.\n"
                                "Results are an array of Objects, each of which has:\n"
                                "{txid, vout, scriptPubKey, amount, confirmations}";
    EXPECT_EQ(rpcMethodTable.Help("listunspent"), strHelp);
    EXPECT_EQ(ErrorOf("listunspent", {CJsonValue(1), CJsonValue(2), CJsonValue(3)}), MakeRPCError(-1, strHelp));
    // An empty wallet lists nothing.
    EXPECT_EQ(List({CJsonValue(0)}), CJsonValue::EmptyArray());
}
