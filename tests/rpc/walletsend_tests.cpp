// The sending commands on a wallet that holds a fixture key with mature coins on the fixture chain,
// moves between accounts with a failing write, and the two settings.

#include "rpc/walletsend.h"
#include "common/walletreads.h"

#include "rpc/walletrpctest.h"

#include "chain/chainstate.h"
#include "chain/mempool.h"
#include "db/db.h"
#include "wallet/walletrecords.h"
#include "wallet/walletsettings.h"

#include <gtest/gtest.h>

#include <list>

using namespace walletrpctest;

namespace {

// Adds to the wallet fixture what the sending tests share: a funded wallet, a look at the stored
// account entries, and the restoring of process-wide settings that would otherwise leak from one
// test into the next.
class WalletSendTest : public WalletRPCTest
{
protected:
    // The move writer, the fee and the minimum input are globals, so a test that ends early on a
    // failed assertion still has them put back here. This fixture's own resets run before the base
    // class takes its wallet down.
    void TearDown() override
    {
        pfnWriteMoveEntry = pfnSavedWriter;
        nTransactionFee = 0;
        nMinimumInput = DEFAULT_MINIMUM_INPUT;
        WalletRPCTest::TearDown();
    }

    // The fixture chain to its tip, K1's coins found in it.
    void FundWithK1()
    {
        StartWithMainTo(85);
        AddFixtureKey(1);
        LOCK2(ChainState().cs_main, pwallet->cs_wallet);
        // The key joins the wallet after the chain has been built, so its coins are found only by
        // going over the blocks again, from the genesis block on. cs_main is taken before
        // cs_wallet, and both stay held for the balance test below.
        pwallet->ScanBlocksForTransactions(ChainState().pindexGenesis, true);
        ASSERT_GT(pwallet->GetBalance(), 100 * COIN_UNITS);
    }

    // Reads the stored entries of one account straight from the wallet file, past the commands
    // under test. The file is opened with "r", so the look itself changes nothing.
    std::list<CAccountEntry> Entries(const std::string& strAccount)
    {
        std::list<CAccountEntry> entries;
        CWalletDB walletdb("wallet.dat", "r");
        walletdb.ListAccountCreditDebit(strAccount, entries);
        return entries;
    }

    // Initialised when the fixture object is made, before the test body runs, so it holds the
    // writer that was in force before a test replaced it. TearDown puts this value back.
    bool (*pfnSavedWriter)(CWalletDB&, const CAccountEntry&) = pfnWriteMoveEntry;
};

// Counts calls made through FailSecondMoveWrite. It is not set back to 0, so the refusal falls on
// the second call of the process, which is the second entry of the first move made through that
// function.
int nMoveWrites = 0;
// Stands in for the writer behind pfnWriteMoveEntry. The first entry is really stored, the second
// is refused without touching the database, and later calls store again.
bool FailSecondMoveWrite(CWalletDB& walletdb, const CAccountEntry& entry)
{
    if (++nMoveWrites == 2) return false;
    return walletdb.WriteAccountingEntryRecord(entry);
}

} // namespace

TEST_F(WalletSendTest, SendtoaddressPaysFromTheWalletIntoThePool)
{
    FundWithK1();
    const std::string strTo = AddressOf(NewForeignDestination());
    // The null holds the place of the comment so that the fourth parameter, the name of the
    // receiver, can still be given.
    const CJsonValue txid =
        Call("sendtoaddress", {CJsonValue(strTo), CJsonValue(2.5), CJsonValue(), CJsonValue("bob")});
    ASSERT_EQ(txid.type(), JSON_STR);
    uint256 hash;
    hash.SetFromHex(txid.GetStr());
    {
        // The inner block gives the pool's lock back before cs_wallet is taken below, so this test
        // does not hold the two together.
        LOCK(ChainState().mempool.cs);
        EXPECT_TRUE(ChainState().mempool.HasTx(hash));
    }
    LOCK(pwallet->cs_wallet);
    const CWalletTx& wtx = pwallet->mapWallet.at(hash);
    EXPECT_EQ(wtx.mapTxInfo.count("comment"), 0u) << "a null comment is left out";
    EXPECT_EQ(wtx.mapTxInfo.at("to"), "bob");
    // The payment is looked for among the outputs rather than at a fixed place, because a change
    // output may stand before or after it. 2.5 coins are 2.5 * 100000000 = 250000000 units.
    bool fPaid = false;
    for (const CTxOut& txout : wtx.vout)
        fPaid |=
            txout.nValue == 250000000 && txout.scriptPubKey == PayTo(CBase58Address(strTo).GetDestination());
    EXPECT_TRUE(fPaid);
}

TEST_F(WalletSendTest, SendtoaddressChecksInItsOrder)
{
    // The wallet is given no coins here. A request that passes the checks on its parameters
    // therefore ends in "Insufficient funds", which is what the last row of the table shows.
    StartWithMainTo(1);
    const std::string strTo = AddressOf(NewForeignDestination());
    // An address takes its version byte from the network in force when it is written, so the flag
    // is turned over just long enough to make an address of the main network. It must be back to
    // true before the calls, or that address would count as a good one.
    fTestNetwork = false;
    const std::string strMainNet = AddressOf(NewForeignDestination());
    fTestNetwork = true;
    const CJsonValue badAddress = MakeRPCError(-5, "Invalid Solvenar address");
    const CJsonValue badAmount = MakeRPCError(-3, "Invalid amount");
    // One request and the exact error it must give. The amounts 0, -1 and 500000000.1 lie outside
    // the accepted range, which ends at 500000000 coins, while a parameter of the wrong JSON type
    // gives -1 and not -3.
    struct
    {
        CJsonArray params;
        CJsonValue error;
    } const vCases[] = {
        {{CJsonValue(strMainNet), CJsonValue(1)}, badAddress},
        {{CJsonValue("1111"), CJsonValue(1)}, badAddress},
        {{CJsonValue(strTo), CJsonValue(0)}, badAmount},
        {{CJsonValue(strTo), CJsonValue(-1)}, badAmount},
        {{CJsonValue(strTo), CJsonValue(500000000.1)}, badAmount},
        {{CJsonValue(strTo), CJsonValue("1")}, MakeRPCError(-1, "value is type str, expected real")},
        {{CJsonValue(strTo), CJsonValue(1), CJsonValue(5)},
         MakeRPCError(-1, "value is type int, expected str")},
        // Rounds to 0 units after the range test: the wallet's own refusal.
        {{CJsonValue(strTo), CJsonValue(0.000000004)}, MakeRPCError(-4, "Invalid amount")},
        {{CJsonValue(strTo), CJsonValue(1)}, MakeRPCError(-4, "Insufficient funds")},
    };
    // The parameters are printed as JSON when a row fails, since the rows carry no names.
    for (const auto& c : vCases)
        EXPECT_EQ(ErrorOf("sendtoaddress", c.params), c.error) << WriteJson(CJsonValue(c.params));

    // Locked: -13 only once the address and amount are accepted.
    {
        // cs_wallet is held only for the encryption and is free again when the commands run. The
        // wallet is locked afterwards, without a separate call to lock it.
        LOCK(pwallet->cs_wallet);
        ASSERT_TRUE(pwallet->EncryptWithPassphrase(LockedString("pass")));
    }
    EXPECT_EQ(ErrorOf("sendtoaddress", {CJsonValue("1111"), CJsonValue(1)}), badAddress);
    EXPECT_EQ(ErrorOf("sendtoaddress", {CJsonValue(strTo), CJsonValue(0)}), badAmount);
    EXPECT_EQ(ErrorOf("sendtoaddress", {CJsonValue(strTo), CJsonValue(1)}),
              MakeRPCError(-13, "Error: Please enter the wallet passphrase with walletpassphrase first."));
    EXPECT_EQ(rpcMethodTable.Help("sendtoaddress"),
              "sendtoaddress <solvenaraddress> <amount> [comment] [comment-to]\n"
              "<amount> is a real and is rounded to the nearest 0.00000001\n"
              "requires wallet passphrase to be set with walletpassphrase first");
}

TEST_F(WalletSendTest, SendmanyRefusesARepeatedAddressEvenUnderOneName)
{
    FundWithK1();
    const std::string strA = AddressOf(NewForeignDestination());
    const std::string strB = AddressOf(NewForeignDestination());

    // The object of the request as the parser builds it: a repeated name stays two members.
    CJsonValue repeated = CJsonValue::EmptyObject();
    // PushMember appends without looking for an equal name, which is what lets this object hold
    // strA twice.
    repeated.PushMember(strA, 1);
    repeated.PushMember(strB, 2);
    // The value is no amount, yet the expected error is about the address: the repeat is found
    // before the amount of that member is read.
    repeated.PushMember(strA, "not even an amount");
    EXPECT_EQ(ErrorOf("sendmany", {CJsonValue(""), repeated}),
              MakeRPCError(-8, "Invalid parameter, duplicated address: " + strA));

    // The same address written with blanks around it is the same address.
    CJsonValue padded = CJsonValue::EmptyObject();
    padded.PushMember(strA, 1);
    // The error quotes the name as it was given, blank included, which is why the expected text
    // has two spaces after the colon.
    padded.PushMember(" " + strA, 2);
    EXPECT_EQ(ErrorOf("sendmany", {CJsonValue(""), padded}),
              MakeRPCError(-8, "Invalid parameter, duplicated address:  " + strA));

    CJsonValue invalid = CJsonValue::EmptyObject();
    invalid.PushMember("nonsense", 1);
    EXPECT_EQ(ErrorOf("sendmany", {CJsonValue(""), invalid}),
              MakeRPCError(-5, "Invalid Solvenar address:nonsense"));
    EXPECT_EQ(ErrorOf("sendmany", {CJsonValue(""), CJsonValue::EmptyObject()}),
              MakeRPCError(-4, "Transaction creation failed"));
    CJsonValue tooMuch = CJsonValue::EmptyObject();
    // 400000000 coins are a valid amount for a single payment, below the limit of 500000000, so
    // the refusal comes from the balance of the account and not from the amount.
    tooMuch.PushMember(strA, 400000000);
    EXPECT_EQ(ErrorOf("sendmany", {CJsonValue(""), tooMuch}),
              MakeRPCError(-6, "Account has insufficient funds"));
    // The same oversized payment is used with "*", so the answer -11 shows that the account name
    // is judged before the balance.
    EXPECT_EQ(ErrorOf("sendmany", {CJsonValue("*"), tooMuch}), MakeRPCError(-11, "Invalid account name"));

    CJsonValue two = CJsonValue::EmptyObject();
    two.PushMember(strA, 1);
    two.PushMember(strB, 2);
    // The two good payments go through once the refused requests are done, which shows that those
    // left the wallet able to send. The comment is the fourth parameter, after the number of
    // confirmations.
    const CJsonValue txid = Call("sendmany", {CJsonValue(""), two, CJsonValue(1), CJsonValue("split")});
    uint256 hash;
    hash.SetFromHex(txid.GetStr());
    {
        LOCK(ChainState().mempool.cs);
        EXPECT_TRUE(ChainState().mempool.HasTx(hash));
    }
    LOCK(pwallet->cs_wallet);
    EXPECT_EQ(pwallet->mapWallet.at(hash).mapTxInfo.at("comment"), "split");
}

TEST_F(WalletSendTest, SendfromTestsTheAccountBalance)
{
    FundWithK1();
    const std::string strTo = AddressOf(NewForeignDestination());
    // The wallet as a whole has coins, but the account named "empty" has none, and it is the
    // account that is tested. The same kind of payment from the account "" succeeds below.
    EXPECT_EQ(ErrorOf("sendfrom", {CJsonValue("empty"), CJsonValue(strTo), CJsonValue(1)}),
              MakeRPCError(-6, "Account has insufficient funds"));
    const CJsonValue txid = Call("sendfrom", {CJsonValue(""), CJsonValue(strTo), CJsonValue(1.25)});
    uint256 hash;
    hash.SetFromHex(txid.GetStr());
    {
        LOCK(ChainState().mempool.cs);
        EXPECT_TRUE(ChainState().mempool.HasTx(hash));
    }
}

TEST_F(WalletSendTest, MoveWritesBothEntriesOrNeither)
{
    StartWithMainTo(1);
    EXPECT_EQ(
        Call("move", {CJsonValue("a"), CJsonValue("b"), CJsonValue(7), CJsonValue(3), CJsonValue("rent")}),
        CJsonValue(true));
    std::list<CAccountEntry> a = Entries("a"), b = Entries("b");
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    // Account "a" never received anything, so the move takes it from 0 to -7 coins. The two
    // entries mirror each other: equal amounts of opposite sign, and the same time.
    EXPECT_EQ(a.front().nCreditDebit, -7 * COIN_UNITS) << "no balance stands in the way";
    EXPECT_EQ(a.front().strOtherAccount, "b");
    EXPECT_EQ(b.front().nCreditDebit, 7 * COIN_UNITS);
    EXPECT_EQ(b.front().strComment, "rent");
    EXPECT_EQ(a.front().nTime, b.front().nTime);

    // A null comment is a type error here, unlike in sendtoaddress, where a null comment is
    // skipped.
    EXPECT_EQ(ErrorOf("move", {CJsonValue("a"), CJsonValue("b"), CJsonValue(1), CJsonValue(1), CJsonValue()}),
              MakeRPCError(-1, "value is type null, expected str"));
    EXPECT_EQ(ErrorOf("move", {CJsonValue("a"), CJsonValue("b"), CJsonValue(1), CJsonValue(1.5)}),
              MakeRPCError(-1, "value is type real, expected int"));

    // The credit cannot be written: the debit goes too.
    pfnWriteMoveEntry = &FailSecondMoveWrite;
    // "c" and "d" are names not used before, so an entry found under either of them could only
    // come from this refused move.
    EXPECT_EQ(ErrorOf("move", {CJsonValue("c"), CJsonValue("d"), CJsonValue(1)}),
              MakeRPCError(-20, "database error"));
    // Two calls mean that the debit had been written when the credit failed, so the empty list for
    // "c" shows a write undone and not one never tried.
    EXPECT_EQ(nMoveWrites, 2);
    EXPECT_TRUE(Entries("c").empty()) << "a one-sided entry was kept";
    EXPECT_TRUE(Entries("d").empty());
}

// 185 outputs of the largest amount sum past the range of a 64-bit number: the total is checked
// as it grows and the call is refused as more than the account holds.
TEST_F(WalletSendTest, SendmanyRefusesATotalPastTheMoneyRange)
{
    FundWithK1();
    CJsonValue many = CJsonValue::EmptyObject();
    // A new address for each payment keeps the check for repeated addresses out of the way. 184
    // payments make 9.2 * 10^18 units and still fit in 64 signed bits, whose top is about 9.223 *
    // 10^18; the 185th brings 9.25 * 10^18.
    for (int i = 0; i < 185; i++)
        many.PushMember(AddressOf(NewForeignDestination()), 500000000);
    const size_t nPool = ChainState().mempool.size();
    EXPECT_EQ(ErrorOf("sendmany", {CJsonValue(""), many}), MakeRPCError(-6, "Account has insufficient funds"));
    EXPECT_EQ(ChainState().mempool.size(), nPool);
}

namespace {
// A test for pfnDiskFullTest that reports a full disk for the wallet file alone, so writes to
// files of other names are not refused by it.
bool WalletFileFull(const std::string& strFile)
{
    return strFile == "wallet.dat";
}
} // namespace

// A send whose records the full disk refuses is answered with a text of its own, nothing sent,
// whether the key pool is full or short of keys that the disk cannot take; getinfo answers with
// the pool there is.
TEST_F(WalletSendTest, ASendTheWalletFileCannotTakeGivesItsOwnText)
{
    FundWithK1();
    ASSERT_TRUE(pwallet->TopUpKeyPool());
    const std::string strTo = AddressOf(NewForeignDestination());
    CJsonValue one = CJsonValue::EmptyObject();
    one.PushMember(strTo, 1);
    const size_t nPool = ChainState().mempool.size();
    const CJsonValue notWritten = MakeRPCError(-4, "Error: The transaction could not be written to the wallet file.");
    struct Case
    {
        const char* pszName;
        const char* pszKeyPool;
    };
    // A target of 2 keys is already met by the filled pool, while a target of 50 makes the
    // commands want new keys that the disk refuses. The answer must be the same in both cases.
    for (const Case& c : {Case{"full pool", "2"}, Case{"pool short of keys", "50"}}) {
        SCOPED_TRACE(c.pszName);
        mapArgValues["-keypool"] = c.pszKeyPool;
        // Counted before the disk is declared full and compared with getinfo's number afterwards:
        // keys that could not be stored must not be counted.
        const int64_t nKeys = static_cast<int64_t>(wallettest::WalletPoolSize(*pwallet));
        pfnDiskFullTest = &WalletFileFull;
        const CJsonValue errorMany = ErrorOf("sendmany", {CJsonValue(""), one});
        const CJsonValue errorTo = ErrorOf("sendtoaddress", {CJsonValue(strTo), CJsonValue(1)});
        CJsonValue info;
        // An exception that escaped here would skip the line that clears the disk test, so it is
        // caught and reported on the spot. The answers are kept and compared once writing works
        // again.
        EXPECT_NO_THROW(info = Call("getinfo"));
        pfnDiskFullTest = nullptr;
        EXPECT_EQ(errorMany, notWritten);
        EXPECT_EQ(errorTo, notWritten);
        EXPECT_EQ(info["keypoolsize"], CJsonValue(nKeys));
        EXPECT_EQ(ChainState().mempool.size(), nPool);
    }
}

// Moves may overdraw an account but not carry either one past the money range (10^10 coins); the
// totals over entries already stored end in an error instead of wrapping.
TEST_F(WalletSendTest, MoveKeepsBothAccountsInTheMoneyRangeAndStoredSumsAreChecked)
{
    StartWithMainTo(1);
    const CJsonValue half(500000000);
    // 20 moves of 500000000 coins make 10^10, so "x" ends exactly at the top of the range and ""
    // exactly at the bottom. One more unit either way must be refused.
    for (int i = 0; i < 20; i++)
        ASSERT_EQ(Call("move", {CJsonValue(""), CJsonValue("x"), half}), CJsonValue(true)) << i;
    EXPECT_EQ(Call("getbalance", {CJsonValue("x")}), CJsonValue(10000000000.0));
    EXPECT_EQ(Call("getbalance", {CJsonValue("")}), CJsonValue(-10000000000.0));

    // Past the top for "x", past the bottom for "", or both.
    EXPECT_EQ(ErrorOf("move", {CJsonValue("y"), CJsonValue("x"), CJsonValue(0.00000001)}),
              MakeRPCError(-3, "Invalid amount"));
    EXPECT_EQ(ErrorOf("move", {CJsonValue(""), CJsonValue("y"), CJsonValue(0.00000001)}),
              MakeRPCError(-3, "Invalid amount"));
    EXPECT_EQ(ErrorOf("move", {CJsonValue(""), CJsonValue("x"), half}), MakeRPCError(-3, "Invalid amount"));
    // Still the 20 entries of the loop: the refused moves wrote neither of their two sides.
    EXPECT_EQ(Entries("x").size(), 20u);
    EXPECT_TRUE(Entries("y").empty());
    // Back inside the range, and an account moving to itself, are still fine.
    EXPECT_EQ(Call("move", {CJsonValue("x"), CJsonValue(""), half}), CJsonValue(true));
    EXPECT_EQ(Call("move", {CJsonValue("x"), CJsonValue("x"), half}), CJsonValue(true));

    // Entries written before the check existed: their sum is beyond the range.
    {
        LOCK(pwallet->cs_wallet);
        CWalletDB walletdb("wallet.dat");
        // The records are written directly, past the check that the move command makes. They add
        // up to 185 * 500000000 coins, or 9.25 * 10^18 units, which is more than a signed 64-bit
        // number holds.
        for (int i = 0; i < 185; i++) {
            CAccountEntry entry;
            entry.strAccount = "z";
            entry.nCreditDebit = 500000000 * COIN_UNITS;
            ASSERT_TRUE(walletdb.WriteAccountingEntryRecord(entry));
        }
    }
    EXPECT_EQ(ErrorOf("getbalance", {CJsonValue("z")}),
              MakeRPCError(-1, "CWalletDB::SumAccountCreditDebit() : value out of range"));
    EXPECT_EQ(ErrorOf("listaccounts"), MakeRPCError(-1, "listaccounts() : value out of range"));
    // After the moves above "x" stands at 9500000000 coins and could take one more, so it is the
    // sum over "z" that stops this move.
    EXPECT_EQ(ErrorOf("move", {CJsonValue("z"), CJsonValue("x"), CJsonValue(1)}),
              MakeRPCError(-1, "CWalletDB::SumAccountCreditDebit() : value out of range"));
}

TEST_F(WalletSendTest, SettxfeeAndSetmininputTakeZeroOrAnAmount)
{
    StartWithMainTo(1);
    // The setting is held by reference, so the comparisons below read the live value after each
    // call and not a copy taken when the table was made.
    struct
    {
        const char* pszMethod;
        std::atomic<int64_t>& setting;
    } const vSettings[] = {{"settxfee", nTransactionFee}, {"setmininput", nMinimumInput}};
    for (const auto& s : vSettings) {
        EXPECT_EQ(Call(s.pszMethod, {CJsonValue(0.01)}), CJsonValue(true));
        EXPECT_EQ(s.setting, 1000000);
        EXPECT_EQ(Call(s.pszMethod, {CJsonValue(0)}), CJsonValue(true));
        EXPECT_EQ(s.setting, 0);
        // 0.4 of a unit rounds to 0 and is accepted, because 0 is a valid setting. The same number
        // is refused by sendtoaddress, where a payment of 0 makes no sense.
        EXPECT_EQ(Call(s.pszMethod, {CJsonValue(0.000000004)}), CJsonValue(true));
        EXPECT_EQ(s.setting, 0);
        EXPECT_EQ(ErrorOf(s.pszMethod, {CJsonValue(-1)}), MakeRPCError(-3, "Invalid amount"));
        EXPECT_EQ(ErrorOf(s.pszMethod, {CJsonValue("1")}),
                  MakeRPCError(-1, "value is type str, expected real"));
        // Neither the negative amount nor the text has changed the setting.
        EXPECT_EQ(s.setting, 0);
    }
}
