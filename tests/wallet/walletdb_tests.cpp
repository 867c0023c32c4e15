// The records of the wallet file: their raw key and value bytes, the write modes, the change
// counter, and the numbering and listing of accounting entries.
#include "wallet/wallettestenv.h"

#include "wallet/walletdb.h"
#include "wallet/wallettx.h"

#include <gtest/gtest.h>

#include <db_cxx.h>

#include <cstring>
#include <functional>
#include <ios>
#include <list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace dbtest;
using namespace wallettest;

namespace {

using WalletDBTest = DbEnvTest;

// 70100, the stream version, as it stands in front of versioned values.
const std::string VERSION_HEX = "d4110100";

// A 33-byte public key in the compressed form: 0x02, then 32 bytes chFill. Different fills give
// records under different keys. The bytes need not name a point on the curve, as the tests here
// store, read and compare them but do no key arithmetic.
CPublicKey PubKeyOf(unsigned char chFill)
{
    CPublicKey vch(33, chFill);
    vch[0] = 0x02;
    return vch;
}

std::vector<unsigned char> BytesOf(const std::string& hex)
{
    return HexBytes(hex);
}

// Writes the records through their own writers, closes the handle, and compares the raw dump with
// bytes spelled out by hand. Numbers stand with the lowest byte first, strings and byte vectors
// with their length in front, so a changed field order, width or prefix shows as a changed row. A
// wallet file written earlier could then no longer be read.
TEST_F(WalletDBTest, EveryRecordKindHasItsKeyAndValueBytes)
{
    // In the dump this key reads 21 (its length, 33), 02 and 32 bytes 11, which is what strPubHex
    // spells out.
    const CPublicKey vchPub = PubKeyOf(0x11);
    // clang-format off
    const std::string strPubHex = "21" "02" + RepeatHex("11", 32);
    // clang-format on

    CMasterKey masterKey;
    masterKey.vchCryptedKey = BytesOf("aabb");
    masterKey.vchSalt = BytesOf("0102030405060708");
    masterKey.nDerivationMethod = 0;
    // 25000 is 0x61a8, so the "mkey" row ends its four bytes as a8610000.
    masterKey.nDeriveIterations = 25000;

    // The bytes 01 to 14 (hex) in rising order: the "cscript" key must show them in this order and
    // without a length byte, as the id has a fixed size.
    uint160 scriptId;
    for (unsigned int i = 0; i < 20; i++)
        scriptId.begin()[i] = (unsigned char)(i + 1);
    CScript script;
    script.push_back(0x51);

    uint256 hashBlock;
    hashBlock.begin()[0] = 0xfe;
    CChainLocator locator(std::vector<uint256>{hashBlock});

    CKeyPoolEntry poolEntry(vchPub);
    // Eight different bytes, so that a wrong byte order or a narrower field cannot pass: the
    // "pool" row has them as 0807060504030201.
    poolEntry.nCreatedTime = 0x0102030405060708;

    CAccountRecord account;
    account.vchPubKey = vchPub;

    CAccountEntry acentry;
    acentry.strAccount = "a";
    // Negative on purpose of the sign: -5 in eight bytes is fbffffffffffffff. The time 1000 is
    // 0x3e8 and follows as e803000000000000. The account "a" appears in the record's key, not in
    // its value.
    acentry.nCreditDebit = -5;
    acentry.nTime = 1000;
    acentry.strOtherAccount = "b";
    acentry.strComment = "c";
    // The counter is a global that other tests also move, so it is set here to fix the key: the
    // entry gets the number after it, 42, which the "acentry" key holds as 2a00000000000000.
    nLastAccountingEntry = 41;

    {
        CWalletDB walletdb("wallet.dat", "cr+");
        ASSERT_TRUE(walletdb.WriteNameRecord("1abc", "Alice"));
        ASSERT_TRUE(walletdb.WriteKeyRecord(vchPub, CPrivKey{0x30, 0x01, 0x02}));
        ASSERT_TRUE(walletdb.WriteCryptedKeyRecord(PubKeyOf(0x22), BytesOf("c0c1c2"), false));
        ASSERT_TRUE(walletdb.WriteMasterKeyRecord(7, masterKey));
        ASSERT_TRUE(walletdb.WriteScriptRecord(scriptId, script));
        ASSERT_TRUE(walletdb.WriteBestBlockRecord(locator));
        ASSERT_TRUE(walletdb.WriteDefaultKeyRecord(vchPub));
        ASSERT_TRUE(walletdb.WritePoolRecord(5, poolEntry));
        // The setting's value is itself 70100, so the expected row ends in VERSION_HEX as the
        // value and not as a version in front of one.
        ASSERT_TRUE(walletdb.WriteSettingRecord("addrIncoming", (int32_t)CLIENT_VERSION_NUMBER));
        ASSERT_TRUE(walletdb.WriteMinVersionRecord(60000));
        ASSERT_TRUE(walletdb.WriteAccountRecord("acct", account));
        ASSERT_TRUE(walletdb.WriteAccountingEntryRecord(acentry));
    }

    // In the file's byte order: the type's length first, so shorter type names come first.
    // clang-format off
    const std::vector<std::pair<std::string, std::string>> vExpected = {
        {"03616363" "0461636374", VERSION_HEX + strPubHex},
        {"036b6579" + strPubHex, "03300102"},
        {"04636b6579" "21" "02" + RepeatHex("22", 32), "03c0c1c2"},
        {"046d6b6579" "07000000", "02aabb" "080102030405060708" "00000000" "a8610000" "00"},
        {"046e616d65" "0431616263", "05416c696365"},
        {"04706f6f6c" "0500000000000000", VERSION_HEX + "0807060504030201" + strPubHex},
        {"076163656e747279" "0161" "2a00000000000000",
         VERSION_HEX + "fbffffffffffffff" "e803000000000000" "0162" "0163"},
        {"07637363726970740102030405060708090a0b0c0d0e0f1011121314", "0151"},
        {"0773657474696e67" "0c61646472496e636f6d696e67", VERSION_HEX},
        {"0776657273696f6e", VERSION_HEX},
        {"0962657374626c6f636b", VERSION_HEX + "01" "fe" + RepeatHex("00", 31)},
        {"0a64656661756c746b6579", strPubHex},
        {"0a6d696e76657273696f6e", "60ea0000"},
    };
    // clang-format on
    EXPECT_EQ(DumpRecordsHex(), vExpected);
    EXPECT_EQ(nLastAccountingEntry, 42u);
}

// Pins the layout of a wallet transaction. The sending account has no field of its own in the
// file: it goes into a string map, under "fromaccount" with the value "ab", next to "spent" with
// an empty one. At the end, the received time 0x01020304 reads 04030201 and fFromThisWallet reads
// 01.
TEST_F(WalletDBTest, TransactionRecordBytes)
{
    CWalletTx wtx;
    wtx.strSendingAccount = "ab";
    wtx.nReceivedTime = 0x01020304;
    wtx.fFromThisWallet = 1;
    uint256 hash;
    hash.begin()[31] = 0x99;
    {
        CWalletDB walletdb("wallet.dat", "cr+");
        // Taken after the open, so that whatever the open did to the counter stays out of the
        // difference.
        unsigned int nBefore = nWalletFileUpdates;
        ASSERT_TRUE(walletdb.WriteTxRecord(hash, wtx));
        EXPECT_EQ(nWalletFileUpdates - nBefore, 1u);
    }
    // clang-format off
    const std::string strValueHex = "01000000" "00" "00" "00000000"     // empty transaction
                                    + RepeatHex("00", 32) + "00" "ffffffff" // no block
                                    "00"                                // no supporting transactions
                                    "02" "0b66726f6d6163636f756e74" "026162" "057370656e74" "00"
                                    "00"                                // no order form
                                    "00000000" "04030201" "01" "00";
    // clang-format on
    const std::vector<std::pair<std::string, std::string>> vExpected = {
        {"027478" + RepeatHex("00", 31) + "99", strValueHex},
        {"0776657273696f6e", VERSION_HEX},
    };
    EXPECT_EQ(DumpRecordsHex(), vExpected);
}

TEST_F(WalletDBTest, ReadsBackWhatTheWritersStored)
{
    CKeyPoolEntry poolEntry(PubKeyOf(0x33));
    CAccountRecord account;
    account.vchPubKey = PubKeyOf(0x44);
    {
        CWalletDB walletdb("wallet.dat", "cr+");
        ASSERT_TRUE(walletdb.WritePoolRecord(9, poolEntry));
        ASSERT_TRUE(walletdb.WriteAccountRecord("x", account));
        ASSERT_TRUE(walletdb.WriteSettingRecord("nTransactionFee", (int64_t)12345));
    }
    // A second handle, opened after the first was closed, so the values have to come from what the
    // first one left behind.
    CWalletDB walletdb("wallet.dat", "r+");
    CKeyPoolEntry poolRead;
    // The index must be given as int64_t: the key holds it in eight bytes, and a plain int would
    // be written in four and look for another record.
    ASSERT_TRUE(walletdb.Read(std::make_pair(std::string("pool"), (int64_t)9), poolRead));
    EXPECT_EQ(poolRead.vchPubKey, poolEntry.vchPubKey);
    EXPECT_EQ(poolRead.nCreatedTime, poolEntry.nCreatedTime);

    CAccountRecord accountRead;
    ASSERT_TRUE(walletdb.ReadAccountRecord("x", accountRead));
    EXPECT_EQ(accountRead.vchPubKey, account.vchPubKey);
    // A missing record leaves the key empty.
    EXPECT_FALSE(walletdb.ReadAccountRecord("y", accountRead));
    // accountRead still held the key of "x" from the read above, so an empty key shows that the
    // failed read cleared it and did not just leave it alone.
    EXPECT_TRUE(accountRead.vchPubKey.empty());

    int64_t nFee = 0;
    ASSERT_TRUE(walletdb.Read(std::make_pair(std::string("setting"), std::string("nTransactionFee")), nFee));
    EXPECT_EQ(nFee, 12345);
}

// Key, script and encrypted-key records are written so that an existing one is kept: the second
// write returns false and the first value can still be read. This matters because an overwritten
// private key could not be recovered from the file.
TEST_F(WalletDBTest, KeepModeWritesRefuseASecondRecordAndKeepTheFirst)
{
    const CPublicKey vchPub = PubKeyOf(0x11);
    uint160 scriptId(77);
    CScript script1, script2;
    script1.push_back(0x51);
    script2.push_back(0x52);

    CWalletDB walletdb("wallet.dat", "cr+");
    ASSERT_TRUE(walletdb.WriteKeyRecord(vchPub, CPrivKey{0x01}));
    EXPECT_FALSE(walletdb.WriteKeyRecord(vchPub, CPrivKey{0x02}));
    CPrivKey vchPriv;
    ASSERT_TRUE(walletdb.Read(std::make_pair(std::string("key"), vchPub), vchPriv));
    EXPECT_EQ(vchPriv, CPrivKey{0x01});

    ASSERT_TRUE(walletdb.WriteScriptRecord(scriptId, script1));
    EXPECT_FALSE(walletdb.WriteScriptRecord(scriptId, script2));
    std::vector<unsigned char> vchScript;
    ASSERT_TRUE(walletdb.Read(std::make_pair(std::string("cscript"), scriptId), vchScript));
    EXPECT_EQ(vchScript, std::vector<unsigned char>{0x51});

    // An encrypted record for another key leaves this plain key alone.
    const CPublicKey vchOther = PubKeyOf(0x22);
    ASSERT_TRUE(walletdb.WriteCryptedKeyRecord(vchOther, {0xc1}));
    EXPECT_FALSE(walletdb.WriteCryptedKeyRecord(vchOther, {0xc2}));
    std::vector<unsigned char> vchSecret;
    ASSERT_TRUE(walletdb.Read(std::make_pair(std::string("ckey"), vchOther), vchSecret));
    EXPECT_EQ(vchSecret, std::vector<unsigned char>{0xc1});

    // A refused encrypted record erases nothing: the plain key of its public key stays.
    ASSERT_TRUE(
        walletdb.Write(std::make_pair(std::string("ckey"), vchPub), std::vector<unsigned char>{0xc3}));
    // The "ckey" record was planted with a bare Write, which leaves the plain "key" record where
    // it is. The call thus finds both forms, and it has to notice the refusal before it erases
    // anything, or the plain key would be lost.
    EXPECT_FALSE(walletdb.WriteCryptedKeyRecord(vchPub, {0xc4}));
    EXPECT_TRUE(walletdb.Exists(std::make_pair(std::string("key"), vchPub)));
}

// Both public keys start with the same two plain records, "key" and the older "wkey", and differ
// just in the last argument of WriteCryptedKeyRecord. With true both plain forms go; with false
// both stay.
TEST_F(WalletDBTest, EncryptedKeyRecordErasesThePlainFormsWhenAsked)
{
    const CPublicKey vchErased = PubKeyOf(0x11);
    const CPublicKey vchKept = PubKeyOf(0x22);
    CWalletDB walletdb("wallet.dat", "cr+");
    for (const CPublicKey& vchPub : {vchErased, vchKept}) {
        ASSERT_TRUE(walletdb.WriteKeyRecord(vchPub, CPrivKey{0x01}));
        ASSERT_TRUE(walletdb.Write(std::make_pair(std::string("wkey"), vchPub), CWalletKey()));
    }
    ASSERT_TRUE(walletdb.WriteCryptedKeyRecord(vchErased, {0xc1}, true));
    ASSERT_TRUE(walletdb.WriteCryptedKeyRecord(vchKept, {0xc2}, false));

    EXPECT_FALSE(walletdb.Exists(std::make_pair(std::string("key"), vchErased)));
    EXPECT_FALSE(walletdb.Exists(std::make_pair(std::string("wkey"), vchErased)));
    EXPECT_TRUE(walletdb.Exists(std::make_pair(std::string("key"), vchKept)));
    EXPECT_TRUE(walletdb.Exists(std::make_pair(std::string("wkey"), vchKept)));
}

TEST_F(WalletDBTest, OverwriteWritesReplaceAndErasesOfMissingRecordsSucceed)
{
    CWalletDB walletdb("wallet.dat", "cr+");
    ASSERT_TRUE(walletdb.WriteNameRecord("addr", "old"));
    ASSERT_TRUE(walletdb.WriteNameRecord("addr", "new"));
    std::string strName;
    ASSERT_TRUE(walletdb.Read(std::make_pair(std::string("name"), std::string("addr")), strName));
    EXPECT_EQ(strName, "new");

    // An erase returns true when the record is gone afterwards, whether or not it was there
    // before; the three erases of records that were not written succeed in the same way.
    EXPECT_TRUE(walletdb.EraseNameRecord("addr"));
    EXPECT_FALSE(walletdb.Exists(std::make_pair(std::string("name"), std::string("addr"))));
    EXPECT_TRUE(walletdb.EraseNameRecord("never-written"));
    EXPECT_TRUE(walletdb.ErasePoolRecord(123));
    EXPECT_TRUE(walletdb.EraseSettingRecord("fMinimizeToTray"));
}

// The rows run in order on one open file and depend on the records written before them. "key
// refused" needs the plain key of vchPub, so it has to stay ahead of "ckey with erases", which
// removes that key. A row that counts adds exactly 1, even when it is refused or erases two
// further records.
TEST_F(WalletDBTest, CountingOperationsChangeTheCounterEvenWhenTheyFail)
{
    CWalletDB walletdb("wallet.dat", "cr+");
    const CPublicKey vchPub = PubKeyOf(0x11);
    ASSERT_TRUE(walletdb.WriteKeyRecord(vchPub, CPrivKey{0x01}));
    ASSERT_TRUE(walletdb.WriteCryptedKeyRecord(PubKeyOf(0x22), {0xc1}, false));
    ASSERT_TRUE(walletdb.WriteScriptRecord(uint160(1), CScript()));

    struct Case
    {
        const char* pszName;
        std::function<void()> op;
        // By how much op moves nWalletFileUpdates. It is 0 for the writers that leave the counter
        // alone: the minimum version, the accounts, the accounting entries and the version.
        unsigned int nCounted;
    };
    const std::vector<Case> vCases = {
        {"name", [&] { walletdb.WriteNameRecord("a", "b"); }, 1},
        {"name erase", [&] { walletdb.EraseNameRecord("a"); }, 1},
        {"key refused", [&] { EXPECT_FALSE(walletdb.WriteKeyRecord(vchPub, CPrivKey{0x02})); }, 1},
        {"ckey refused, erasing",
         [&] { EXPECT_FALSE(walletdb.WriteCryptedKeyRecord(PubKeyOf(0x22), {0xc2}, true)); }, 1},
        {"ckey with erases", [&] { EXPECT_TRUE(walletdb.WriteCryptedKeyRecord(vchPub, {0xc3}, true)); }, 1},
        {"mkey", [&] { walletdb.WriteMasterKeyRecord(1, CMasterKey()); }, 1},
        {"cscript refused", [&] { EXPECT_FALSE(walletdb.WriteScriptRecord(uint160(1), CScript())); }, 1},
        {"bestblock", [&] { walletdb.WriteBestBlockRecord(CChainLocator()); }, 1},
        {"defaultkey", [&] { walletdb.WriteDefaultKeyRecord(vchPub); }, 1},
        {"pool", [&] { walletdb.WritePoolRecord(1, CKeyPoolEntry()); }, 1},
        {"pool erase", [&] { walletdb.ErasePoolRecord(1); }, 1},
        {"setting", [&] { walletdb.WriteSettingRecord("s", 1); }, 1},
        {"setting erase", [&] { walletdb.EraseSettingRecord("s"); }, 1},
        {"minversion", [&] { walletdb.WriteMinVersionRecord(40000); }, 0},
        {"acc", [&] { walletdb.WriteAccountRecord("a", CAccountRecord()); }, 0},
        {"acc read",
         [&] {
             CAccountRecord account;
             walletdb.ReadAccountRecord("a", account);
         },
         0},
        {"acentry", [&] { walletdb.WriteAccountingEntryRecord(CAccountEntry()); }, 0},
        {"acentry list", [&] { walletdb.SumAccountCreditDebit("*"); }, 0},
        {"version", [&] { walletdb.WriteVersion(CLIENT_VERSION_NUMBER); }, 0},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pszName);
        unsigned int nBefore = nWalletFileUpdates;
        c.op();
        EXPECT_EQ(nWalletFileUpdates - nBefore, c.nCounted);
    }
}

// Writes the entries in order, each with the given account and amount.
void WriteEntries(CWalletDB& walletdb, const std::vector<std::pair<std::string, int64_t>>& vEntries)
{
    for (const auto& item : vEntries) {
        CAccountEntry acentry;
        acentry.strAccount = item.first;
        acentry.nCreditDebit = item.second;
        // The comment repeats the amount, so that ListEntries can tell whether both fields came
        // from the same record.
        acentry.strComment = "comment " + std::to_string(item.second);
        // A failed ASSERT leaves this helper but not the test that called it; the test then goes
        // on with the entries written so far.
        ASSERT_TRUE(walletdb.WriteAccountingEntryRecord(acentry));
    }
}

// Lists an account and reduces each entry to its account and amount, in the order of the listing.
// The check on the comment means that it fits entries made by WriteEntries and no others.
std::vector<std::pair<std::string, int64_t>> ListEntries(CWalletDB& walletdb, const std::string& strAccount)
{
    std::list<CAccountEntry> entries;
    walletdb.ListAccountCreditDebit(strAccount, entries);
    std::vector<std::pair<std::string, int64_t>> v;
    for (const CAccountEntry& entry : entries) {
        EXPECT_EQ(entry.strComment, "comment " + std::to_string(entry.nCreditDebit));
        v.emplace_back(entry.strAccount, entry.nCreditDebit);
    }
    return v;
}

TEST_F(WalletDBTest, AccountingEntriesListInKeyOrder)
{
    CWalletDB walletdb("wallet.dat", "cr+");
    // Entries numbered 1 .. 256 in account "a"; the keys put 256 (00 01 ...) before 1 (01 00 ...).
    nLastAccountingEntry = 0;
    WriteEntries(walletdb, {{"a", 1}});
    nLastAccountingEntry = 255;
    // These take the numbers 256 to 260: "a" 256, "aa" 257, "b" 258, the empty name 259 and "b"
    // 260. The amounts of the two "a" entries equal their numbers, so the lists below show
    // directly which number came first.
    WriteEntries(walletdb, {{"a", 256}, {"aa", 10}, {"b", 20}, {"", 30}, {"b", -5}});

    typedef std::vector<std::pair<std::string, int64_t>> Entries;
    EXPECT_EQ(ListEntries(walletdb, "a"), (Entries{{"a", 256}, {"a", 1}}));
    // Shorter account names first: "b" before "aa".
    EXPECT_EQ(ListEntries(walletdb, "*"),
              (Entries{{"", 30}, {"a", 256}, {"a", 1}, {"b", 20}, {"b", -5}, {"aa", 10}}));
    // The empty name is one account, not all of them.
    EXPECT_EQ(ListEntries(walletdb, ""), (Entries{{"", 30}}));
    EXPECT_EQ(ListEntries(walletdb, "c"), Entries{});

    EXPECT_EQ(walletdb.SumAccountCreditDebit("b"), 15);
    // 30 + 256 + 1 + 20 - 5 + 10 = 312: "*" sums over the accounts, while "b" alone gives 20 - 5 =
    // 15.
    EXPECT_EQ(walletdb.SumAccountCreditDebit("*"), 312);
    EXPECT_EQ(walletdb.SumAccountCreditDebit("nobody"), 0);
}

TEST_F(WalletDBTest, ListingAFileWithoutEntriesGivesNothing)
{
    CWalletDB walletdb("wallet.dat", "cr+");
    // Records of the types around "acentry" are not taken for entries.
    ASSERT_TRUE(walletdb.WriteNameRecord("x", "y"));
    // "cscript" has seven letters like "acentry" and sorts after it, so a scan that starts where
    // the entries would begin meets this record first and has to stop there. "name", with four
    // letters, lies before that point.
    ASSERT_TRUE(walletdb.WriteScriptRecord(uint160(1), CScript()));
    std::list<CAccountEntry> entries;
    walletdb.ListAccountCreditDebit("*", entries);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(walletdb.SumAccountCreditDebit(""), 0);
}

TEST_F(WalletDBTest, AListingAppendsToWhatTheListHeld)
{
    CWalletDB walletdb("wallet.dat", "cr+");
    WriteEntries(walletdb, {{"a", 1}});
    // One default entry is in the list beforehand; it must still be there afterwards, with the
    // listed one behind it.
    std::list<CAccountEntry> entries(1);
    walletdb.ListAccountCreditDebit("a", entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.back().nCreditDebit, 1);
}

TEST_F(WalletDBTest, ATruncatedEntryEndsTheListingWithTheStreamFailureAndClosesTheCursor)
{
    {
        CWalletDB walletdb("wallet.dat", "cr+");
        WriteEntries(walletdb, {{"a", 1}});
        // A value that ends inside the amount.
        ASSERT_TRUE(walletdb.Write(
            std::make_pair(std::string("acentry"), std::make_pair(std::string("a"), (uint64_t)99)),
            std::make_pair((int32_t)CLIENT_VERSION_NUMBER, (int16_t)1)));
        // The planted value holds the four version bytes and two of the eight bytes of the amount,
        // so reading the amount runs past the end.
        std::list<CAccountEntry> entries;
        EXPECT_THROW(walletdb.ListAccountCreditDebit("a", entries), std::ios_base::failure);
    }
    // A cursor left open would keep the file's database from closing cleanly.
    EXPECT_NO_THROW(bitdb.Flush(false));
    EXPECT_EQ(bitdb.mapFileRefCount.count("wallet.dat"), 0u);
}

// The environment reports errors by return codes, and the wallet file is swapped for a read-only
// view of itself, on which every write fails.
class WalletDBRefusedWriteTest : public DbEnvTest
{
protected:
    // The steps depend on their order: the environment object is replaced before anything opens
    // it, a normal handle then creates the file, and the writable database is closed before the
    // read-only one takes its place.
    void SetUp() override
    {
        DbEnvTest::SetUp();
        ASSERT_FALSE(bitdb.fStarted);
        // With this flag Berkeley DB returns an error code where it would otherwise throw, so a
        // refused write reaches the test as false from the writer.
        bitdb.dbenv.reset(new DbEnv(DB_CXX_NO_EXCEPTIONS));
        {
            // Opened and closed at once, just to create the file and its "main" database: a
            // read-only open cannot create them.
            CWalletDB walletdb("wallet.dat", "cr+");
        }
        bitdb.CloseFileDb("wallet.dat");
        Db* pdb = new Db(bitdb.dbenv.get(), DB_CXX_NO_EXCEPTIONS);
        ASSERT_EQ(pdb->open(nullptr, "wallet.dat", "main", DB_BTREE, DB_RDONLY | DB_THREAD, 0), 0);
        // Handles opened later use the database found in this map, which is how their writes end
        // up at the read-only one.
        bitdb.mapOpenDb["wallet.dat"] = pdb;
    }
};

TEST_F(WalletDBRefusedWriteTest, RefusedWritesCountAndAFailedEntryUsesItsNumberUp)
{
    CWalletDB walletdb("wallet.dat", "r+");
    unsigned int nBefore = nWalletFileUpdates;
    EXPECT_FALSE(walletdb.WriteNameRecord("a", "b"));
    EXPECT_FALSE(walletdb.WriteDefaultKeyRecord(PubKeyOf(0x11)));
    EXPECT_EQ(nWalletFileUpdates - nBefore, 2u);

    nLastAccountingEntry = 7;
    EXPECT_FALSE(walletdb.WriteAccountingEntryRecord(CAccountEntry()));
    // The number is taken before the write and not given back when it fails. Numbers may therefore
    // have gaps, but a failed entry's number is not handed out again.
    EXPECT_EQ(nLastAccountingEntry, 8u);
    // Still the two refused writes from above: an accounting entry does not count, whether it
    // succeeds or fails.
    EXPECT_EQ(nWalletFileUpdates - nBefore, 2u);
}

} // namespace
