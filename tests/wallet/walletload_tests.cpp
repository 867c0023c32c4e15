// A wallet on a new file as start-up makes it, and the same file loaded again.

#include "wallet/wallettestenv.h"
#include "common/walletreads.h"
#include "wallet/wallettestfile.h"

#include "script/standard.h"
#include "util/args.h"
#include "wallet/wallet.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace wallettest;

namespace {

// Loads wallet.dat in several states and checks the result code, the first-run flag and what the
// wallet then holds. Most tests prepare the file through a wallet or CWalletDB, then build a
// CWallet on the same name and call LoadWalletFile, so that whatever it knows must have come from
// the file. A wallet object that has been used is destroyed before its file is opened by the next
// one.
class WalletLoadTest : public WalletFileTest
{
};

TEST_F(WalletLoadTest, NewWalletReloadsWithTheSameKeys)
{
    bool fFirstRun = false;
    ASSERT_EQ(pwallet->LoadWalletFile(fFirstRun), LOAD_OK);
    EXPECT_TRUE(fFirstRun);

    // Start-up's first run: a default key from the pool, labelled with the empty account.
    CPublicKey vchDefault;
    ASSERT_TRUE(pwallet->TakeKeyFromPool(vchDefault, false));
    ASSERT_TRUE(pwallet->ChangeDefaultKey(vchDefault));
    {
        LOCK(pwallet->cs_wallet);
        EXPECT_TRUE(pwallet->SetAddressBookEntry(GetKeyID(vchDefault), ""));
    }
    EXPECT_EQ(PoolIndexes().size(), 100u); // 101 made, index 1 kept
    // Taking a key from the pool removes its pool record but not the key itself, hence 101 keys
    // beside 100 pool entries.
    EXPECT_EQ(RecordCounts()["key"], 101);

    // Reserve 2 and return it, reserve 3 and keep it.
    int64_t nIndex = -1;
    CKeyPoolEntry keypool;
    pwallet->ReserveKeyFromKeyPool(nIndex, keypool);
    ASSERT_EQ(nIndex, 2);
    pwallet->ReturnPoolKey(nIndex);
    // A returned index is handed out again before higher ones, so this reserve gives 2 once more.
    // Keeping it then removes it for good: 2 to 101 plus the added 102, less 2, leaves 3 to 102,
    // which is 100 entries.
    pwallet->ReserveKeyFromKeyPool(nIndex, keypool);
    ASSERT_EQ(nIndex, 2);
    pwallet->KeepPoolKey(nIndex);
    EXPECT_EQ(PoolIndexes().size(), 100u); // the top-up on reserving added 102

    // Both sets are copied now because the wallet is destroyed before the comparison.
    std::set<CKeyID> setKeys;
    pwallet->ListKeyIDs(setKeys);
    const std::set<int64_t> setPool = WalletPoolIndexes(*pwallet);
    pwallet.reset();

    CWallet walletReloaded("wallet.dat");
    ASSERT_EQ(walletReloaded.LoadWalletFile(fFirstRun), LOAD_OK);
    EXPECT_FALSE(fFirstRun);
    std::set<CKeyID> setKeysReloaded;
    walletReloaded.ListKeyIDs(setKeysReloaded);
    EXPECT_EQ(setKeysReloaded, setKeys);
    EXPECT_EQ(WalletPoolIndexes(walletReloaded), setPool);
    EXPECT_EQ(DefaultPubKey(walletReloaded), vchDefault);
    {
        LOCK(walletReloaded.cs_wallet);
        // One entry in all: the keys still waiting in the pool get no address book entry.
        ASSERT_EQ(walletReloaded.mapAddressBook.size(), 1u);
        EXPECT_EQ(walletReloaded.mapAddressBook.begin()->first, CDestination(GetKeyID(vchDefault)));
        EXPECT_EQ(walletReloaded.mapAddressBook.begin()->second, "");
    }
}

// Only a default key of 33 or 65 bytes means the wallet has run before.
TEST_F(WalletLoadTest, FirstRunFollowsTheDefaultKeyLength)
{
    struct Case
    {
        size_t nLength;
        bool fFirstRun;
    };
    for (const Case& c : std::vector<Case>{{33, false}, {65, false}, {0, true}, {20, true}, {64, true}}) {
        SCOPED_TRACE(c.nLength);
        {
            CWalletDB walletdb("wallet.dat", "r+");
            // Each pass overwrites the default key of the one before. The filler bytes form no
            // real key, so the length alone decides; 64 shows that the rule is two exact lengths
            // and not a range.
            ASSERT_TRUE(walletdb.WriteDefaultKeyRecord(CPublicKey(c.nLength, 0x02)));
        }
        CWallet wallet("wallet.dat");
        // Starts as the opposite of the expected value, so a load that left the flag alone would
        // fail the check.
        bool fFirstRun = !c.fFirstRun;
        ASSERT_EQ(wallet.LoadWalletFile(fFirstRun), LOAD_OK);
        EXPECT_EQ(fFirstRun, c.fFirstRun);
    }
}

// A record written to the file is the record's stored form, and comes back attached on reload.
TEST_F(WalletLoadTest, TransactionRecordReachesTheFile)
{
    bool fFirstRun = false;
    ASSERT_EQ(pwallet->LoadWalletFile(fFirstRun), LOAD_OK);
    CTransaction tx;
    tx.vin.resize(1);
    tx.vin[0].prevout.hash = uint256(99);
    tx.vout.resize(3);
    CWalletTx wtx(pwallet.get(), tx);
    wtx.strSendingAccount = "acct";
    wtx.mapTxInfo["comment"] = "c";
    // With three outputs, marking index 1 gives the flags 0, 1, 0 expected after the reload.
    wtx.MarkSpent(1);
    wtx.nReceivedTime = 1234;
    {
        LOCK(pwallet->cs_wallet);
        // The transaction is never added to this wallet's map; writing the record is the only way
        // it can reach the second wallet.
        ASSERT_TRUE(wtx.WriteToWalletFile());
    }

    CDataStream ssValue(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ssValue << wtx;
    const std::string strKey = KeyHex(std::make_pair(std::string("tx"), tx.GetHash()));
    // Without this flag a missing record would pass, as the comparison in the loop would never
    // run.
    bool fFound = false;
    for (const auto& record : DumpRecordsHex())
        if (record.first == strKey) {
            fFound = true;
            EXPECT_EQ(record.second, StreamHex(ssValue));
        }
    EXPECT_TRUE(fFound);

    pwallet.reset();
    CWallet walletReloaded("wallet.dat");
    ASSERT_EQ(walletReloaded.LoadWalletFile(fFirstRun), LOAD_OK);
    // Held to the end of the test because wtxRead refers into the map. The count check comes first
    // since operator[] would insert an empty record for an unknown hash.
    LOCK(walletReloaded.cs_wallet);
    ASSERT_EQ(walletReloaded.mapWallet.count(tx.GetHash()), 1u);
    const CWalletTx& wtxRead = walletReloaded.mapWallet[tx.GetHash()];
    // The owner is set by the load: the wallet that wrote the record no longer exists.
    EXPECT_EQ(wtxRead.pwalletOwner, &walletReloaded);
    EXPECT_EQ(wtxRead.strSendingAccount, "acct");
    EXPECT_EQ(wtxRead.vfOutputSpent, std::vector<char>({0, 1, 0}));
    EXPECT_EQ(wtxRead.mapTxInfo, wtx.mapTxInfo);
    EXPECT_EQ(wtxRead.nReceivedTime, 1234u);
}

// An encrypted file of version 40000 is rewritten without its key-pool records.
TEST_F(WalletLoadTest, RewriteDropsThePool)
{
    CKey key;
    key.MakeNewKey(true);
    {
        CWalletDB walletdb("wallet.dat", "r+");
        ASSERT_TRUE(walletdb.WriteCryptedKeyRecord(key.GetPubKey(), std::vector<unsigned char>(48, 1), true));
        ASSERT_TRUE(walletdb.WritePoolRecord(1, CKeyPoolEntry(key.GetPubKey())));
        ASSERT_TRUE(walletdb.WriteVersion(40000));
    }
    bool fFirstRun = true;
    EXPECT_EQ(pwallet->LoadWalletFile(fFirstRun), LOAD_NEEDS_REWRITE);
    // The file has no default key, yet this path reports no first run.
    EXPECT_FALSE(fFirstRun);
    EXPECT_TRUE(WalletPoolIndexes(*pwallet).empty());
    // The pool entry is gone from memory and file alike, while the encrypted key it pointed to
    // stays.
    EXPECT_TRUE(PoolIndexes().empty());
    EXPECT_EQ(RecordCounts()["ckey"], 1);
}

TEST(WalletLoadFileTest, WalletWithoutFileLoadsNothing)
{
    CWallet wallet;
    bool fFirstRun = true;
    // Having no file name counts as success, not as a load error.
    EXPECT_EQ(wallet.LoadWalletFile(fFirstRun), LOAD_OK);
    EXPECT_TRUE(fFirstRun); // untouched
}

} // namespace
