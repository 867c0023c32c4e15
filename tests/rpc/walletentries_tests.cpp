// The balance and entry helpers on small crafted wallets: what the scenario does not show.

#include "rpc/walletentries.h"

#include "chain/chainstate.h"
#include "rpc/jsonwrite.h"
#include "rpc/walletrpctest.h"

#include <gtest/gtest.h>

#include <string>

using namespace walletrpctest;

namespace {

// Checks how a wallet transaction is turned into listed entries and how an account balance is
// summed, on a wallet with two unlabelled keys. Each test starts from one unconfirmed payment of
// 500000000 to key 1, whose hash lets the test spend it or edit it. Entries runs the listing under
// both locks and hands back the array that the call filled.
class WalletEntriesTest : public WalletRPCTest
{
protected:
    uint256 hashFund;

    void SetUp() override
    {
        WalletRPCTest::SetUp();
        StartWithMainTo(1);
        AddFixtureKey(0);
        AddFixtureKey(1);
        CTransaction fund;
        fund.vin.resize(1);
        fund.vin[0].prevout = COutPoint(uint256(0x4444), 0);
        fund.vout.emplace_back(500000000, PayTo(FixtureKeyId(1)));
        hashFund = StoreLoose(fund, 100).GetHash();
    }

    CJsonValue Entries(const CWalletTx& wtx, const std::string& strAccount, int nMinDepth, bool fLong)
    {
        LOCK2(ChainState().cs_main, pwallet->cs_wallet);
        AssertLockHeld(pwalletMain->cs_wallet); // the same wallet
        CJsonValue ret = CJsonValue::EmptyArray();
        ListWalletTxEntries(wtx, strAccount, nMinDepth, fLong, ret);
        return ret;
    }
};

} // namespace

TEST_F(WalletEntriesTest, PaymentToChangeOnlyListsNothingYetItsFeeCounts)
{
    CTransaction self;
    self.vin.resize(1);
    self.vin[0].prevout = COutPoint(hashFund, 0);
    // 500000000 in and 499000000 back to the wallet's own unlabelled key 0 leave a fee of 1000000.
    self.vout.emplace_back(499000000, PayTo(FixtureKeyId(0)));
    const CWalletTx& wtx = StoreLoose(self, 200);
    EXPECT_EQ(Entries(wtx, "*", 0, true), CJsonValue::EmptyArray());

    LOCK2(ChainState().cs_main, pwallet->cs_wallet);
    AssertLockHeld(pwalletMain->cs_wallet); // the same wallet
    // The fund waits for a confirmation; the fee does not.
    EXPECT_EQ(SumAccountBalance("", 1), -1000000);
    EXPECT_EQ(SumAccountBalance("", 0), 500000000 - 1000000);
}

TEST_F(WalletEntriesTest, DetailsKeepValueMapKeysThatRepeatADetailName)
{
    // The stated return type gives a reference into mapWallet, so the edits below reach the stored
    // transaction. The wallet lock ends with the lambda, because Entries takes cs_main first and
    // cs_wallet second.
    CWalletTx& wtx = [&]() -> CWalletTx& {
        LOCK(pwallet->cs_wallet);
        return pwallet->mapWallet.at(hashFund);
    }();
    wtx.mapTxInfo["time"] = "noon";
    wtx.mapTxInfo["comment"] = "gift";
    const CJsonValue entries = Entries(wtx, "", 0, true);
    ASSERT_EQ(entries.GetArray().size(), 1u);
    EXPECT_EQ(WriteJson(entries.GetArray()[0]),
              "{\"account\":\"\",\"address\":\"" + AddressOf(FixtureKeyId(1)) +
                  "\",\"category\":\"receive\",\"amount\":5.00000000,\"confirmations\":0,\"txid\":\"" + hashFund.ToHex() +
                  "\",\"time\":100,\"comment\":\"gift\",\"time\":\"noon\"}");
    // Lookups find the first.
    EXPECT_EQ(entries.GetArray()[0]["time"], CJsonValue(100));
}

TEST_F(WalletEntriesTest, OutputsWithoutADestinationAreSentToTheEmptyAddress)
{
    CTransaction pay;
    pay.vin.resize(1);
    pay.vin[0].prevout = COutPoint(hashFund, 0);
    CScript scriptOdd;
    scriptOdd << OP_RETURN;
    pay.vout.emplace_back(400000000, scriptOdd);
    const CWalletTx& wtx = StoreLoose(pay, 200);
    // Depth 1 does not hide this send, although it has no confirmation, and the short form leaves
    // out confirmations, txid and time. The fee is 500000000 - 400000000 = 100000000, shown as
    // -1.00000000.
    const CJsonValue entries = Entries(wtx, "*", 1, false);
    ASSERT_EQ(entries.GetArray().size(), 1u);
    EXPECT_EQ(WriteJson(entries.GetArray()[0]),
              R"({"account":"","address":"1Wh4bh","category":"send","amount":-4.00000000,"fee":-1.00000000})");
}
