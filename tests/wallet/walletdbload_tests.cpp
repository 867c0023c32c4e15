// Reading a wallet file into a wallet: the version gate, the record checks, the conversion of old
// transaction records, the results and the version written back.
#include "wallet/wallettestenv.h"

#include "common/logcapture.h"
#include "common/walletreads.h"
#include "crypto/hash.h"
#include "key/key.h"
#include "script/base58.h"
#include "script/sign.h"
#include "script/standard.h"
#include "util/network.h"
#include "wallet/keypoolentry.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"
#include "wallet/wallettx.h"

#include <gtest/gtest.h>

#include <db_cxx.h>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/obj_mac.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <ios>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace dbtest;
using namespace wallettest;

namespace {

using WalletDBLoadTest = DbEnvTest;

// The tests below share this one name, so those that load several files in a row reset the
// environment and empty the data directory before each case.
const char* const WALLET_FILE = "wallet.dat";

// A key with a secret made from the seed, so that a test names its keys by number.
CKey SeedKey(int nSeed, bool fCompressed = true)
{
    std::string str = "seed " + std::to_string(nSeed);
    uint256 hash = DoubleSha256(str.begin(), str.end());
    CKey key;
    // The same seed gives the same key on each call, so a test can write a key and compare with a
    // fresh call later. fCompressed sets the form of the public key, 33 or 65 bytes, and with it
    // the key's id.
    key.SetSecret(CKeySecret(hash.begin(), hash.end()), fCompressed);
    return key;
}

// A value of raw bytes, written as they stand.
class CRawValue
{
public:
    explicit CRawValue(const std::vector<unsigned char>& vchIn) : vch(vchIn) {}
    // Writes no length in front, which a vector serialized as such would have. The bytes can
    // therefore stand for any record layout, also one with bytes left over at the end.
    template <typename Stream> void Serialize(Stream& s, int, int) const
    {
        s.write(reinterpret_cast<const char*>(vch.data()), vch.size());
    }

private:
    std::vector<unsigned char> vch;
};

// Writes records straight through the handle, as another client's file would hold them.
template <typename K, typename V> void PutRecord(const K& key, const V& value)
{
    CWalletDB walletdb(WALLET_FILE, "cr+");
    // Goes past the typed writers and their checks. The handle lives for this one call, so the
    // file has no open handle from here when the wallet is loaded next.
    ASSERT_TRUE(walletdb.Write(key, value));
}

// The result of a load and the log lines it wrote, kept together because many failures share
// LOAD_CORRUPT and differ just in their line.
struct LoadOutcome
{
    WalletLoadResult nResult;
    std::string strLog;
};

// Loads the file into the wallet as the wallet's file loader opens it, capturing the log lines.
LoadOutcome Load(CWallet& wallet)
{
    LoadOutcome outcome{LOAD_OK, ""};
    outcome.strLog = CaptureDebugLog([&] {
        // Opened and closed inside the capture, so lines logged by the open or the close would be
        // in strLog too. The mode "cr+" creates a missing file.
        CWalletDB walletdb(WALLET_FILE, "cr+");
        outcome.nResult = walletdb.LoadWallet(&wallet);
    });
    return outcome;
}

int32_t FileVersion()
{
    CWalletDB walletdb(WALLET_FILE, "r");
    // Stays 0 when the record is missing, in which case the check below also fails the test.
    int32_t nVersion = 0;
    EXPECT_TRUE(walletdb.Read(std::string("version"), nVersion));
    return nVersion;
}

TEST_F(WalletDBLoadTest, AMissingFileIsCreatedAndLoadsAsAFirstRun)
{
    CWallet wallet(WALLET_FILE);
    LoadOutcome outcome = Load(wallet);
    EXPECT_EQ(outcome.nResult, LOAD_OK);
    // The "cr+" open creates the file and writes the version record before LoadWallet reads, so
    // the line gives 70100 and not the 0 of a file without that record.
    EXPECT_NE(outcome.strLog.find("nFileVersion = 70100\n"), std::string::npos) << outcome.strLog;
    // Only the handle's own "version" record; no default key, so the caller sees a first run.
    EXPECT_EQ(DumpRecordsHex(),
              (std::vector<std::pair<std::string, std::string>>{{"0776657273696f6e", "d4110100"}}));
    EXPECT_TRUE(DefaultPubKey(wallet).empty());
    {
        LOCK(wallet.cs_wallet);
        EXPECT_TRUE(wallet.mapWallet.empty());
    }
}

TEST_F(WalletDBLoadTest, EveryWrittenRecordKindLoadsIntoTheWallet)
{
    CKey key = SeedKey(1);
    // An uncompressed key, stored below in the older "wkey" form, so that the load has to take
    // both key forms and both lengths of public key.
    CKey keyOld = SeedKey(2, false);
    CScript script;
    script.push_back(0x51);
    CBase58Address address(CDestination(GetKeyID(key.GetPubKey())));
    CMasterKey masterKey;
    masterKey.vchCryptedKey = {1, 2, 3};
    masterKey.vchSalt = {4, 5, 6, 7, 8, 9, 10, 11};
    {
        CWalletDB walletdb(WALLET_FILE, "cr+");
        ASSERT_TRUE(walletdb.WriteKeyRecord(key.GetPubKey(), key.GetPrivKey()));
        CWalletKey wkey;
        wkey.vchPrivKey = keyOld.GetPrivKey();
        ASSERT_TRUE(walletdb.Write(std::make_pair(std::string("wkey"), keyOld.GetPubKey()), wkey));
        ASSERT_TRUE(walletdb.WriteScriptRecord(GetScriptID(script), script));
        ASSERT_TRUE(walletdb.WriteNameRecord(address.ToString(), "friend"));
        ASSERT_TRUE(walletdb.WriteDefaultKeyRecord(key.GetPubKey()));
        ASSERT_TRUE(walletdb.WritePoolRecord(3, CKeyPoolEntry(key.GetPubKey())));
        ASSERT_TRUE(walletdb.WritePoolRecord(7, CKeyPoolEntry(keyOld.GetPubKey())));
        ASSERT_TRUE(walletdb.WriteMasterKeyRecord(5, masterKey));
        ASSERT_TRUE(walletdb.WriteBestBlockRecord(CChainLocator()));
        ASSERT_TRUE(walletdb.WriteAccountRecord("acct", CAccountRecord()));
        ASSERT_TRUE(walletdb.WriteSettingRecord("fGenerateCoins", true));
        // A type that the loader does not know. It must neither fail the load nor add a log line,
        // so that a file with newer kinds of records can still be opened.
        ASSERT_TRUE(walletdb.Write(std::make_pair(std::string("futurekind"), 1), std::string("?")));
    }
    CWallet wallet(WALLET_FILE);
    LoadOutcome outcome = Load(wallet);
    ASSERT_EQ(outcome.nResult, LOAD_OK) << outcome.strLog;
    EXPECT_TRUE(wallet.HasKey(GetKeyID(key.GetPubKey())));
    EXPECT_TRUE(wallet.HasKey(GetKeyID(keyOld.GetPubKey())));
    CScript scriptRead;
    EXPECT_TRUE(wallet.LookupCScript(GetScriptID(script), scriptRead));
    EXPECT_EQ(scriptRead, script);
    {
        LOCK(wallet.cs_wallet);
        EXPECT_EQ(wallet.mapAddressBook[address.GetDestination()], "friend");
    }
    EXPECT_EQ(DefaultPubKey(wallet), key.GetPubKey());
    // The indexes come from the records' keys, 3 and 7, and the gap between them stays.
    EXPECT_EQ(WalletPoolIndexes(wallet), (std::set<int64_t>{3, 7}));
    ASSERT_EQ(MasterKeyRecords(wallet).count(5), 1u);
    EXPECT_EQ(MasterKeyRecords(wallet)[5].vchCryptedKey, masterKey.vchCryptedKey);
    // An id and not a count: one master key was loaded, and the highest id is 5 because that is
    // the number in its record.
    EXPECT_EQ(HighestMasterKeyId(wallet), 5u);
    // Records the pass skips leave no line behind.
    EXPECT_EQ(outcome.strLog, "nFileVersion = 70100\n");
}

// The minimum version gate, the file version and the version written back.
TEST_F(WalletDBLoadTest, VersionTable)
{
    struct Case
    {
        const char* pszName;
        int nMinVersion;  // 0: no record
        int nFileVersion; // 0: no record
        bool fEncrypted;
        WalletLoadResult nResult;
        const char* pszLogged; // null: no "nFileVersion" line
        int nVersionAfter;     // 0: no record
    };
    // A file version of 10300 is taken as 300, that is 10300 - 10000. Encrypted files of 40000 and
    // 50000 ask for a rewrite and keep their old number, so a load repeated before the rewrite
    // gives the same answer; at 60000 the encrypted file loads normally and gets 70100.
    const std::vector<Case> vCases = {
        {"minversion of this build", 70100, 70100, false, LOAD_OK, "nFileVersion = 70100\n", 70100},
        {"minversion above this build", 70101, 60000, false, LOAD_TOO_NEW, nullptr, 60000},
        {"old file", 0, 60000, false, LOAD_OK, "nFileVersion = 60000\n", 70100},
        {"misnumbered old file", 0, 10300, false, LOAD_OK, "nFileVersion = 300\n", 70100},
        {"no version record", 0, 0, false, LOAD_OK, "nFileVersion = 0\n", 70100},
        {"encrypted, 40000", 0, 40000, true, LOAD_NEEDS_REWRITE, "nFileVersion = 40000\n", 40000},
        {"encrypted, 50000", 0, 50000, true, LOAD_NEEDS_REWRITE, "nFileVersion = 50000\n", 50000},
        {"encrypted, 60000", 0, 60000, true, LOAD_OK, "nFileVersion = 60000\n", 70100},
        {"plain, 40000", 0, 40000, false, LOAD_OK, "nFileVersion = 40000\n", 70100},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pszName);
        ResetEnvironment();
        EmptyDirectory(pathData, true);
        {
            CWalletDB walletdb(WALLET_FILE, "cr+");
            if (c.nFileVersion) {
                ASSERT_TRUE(walletdb.WriteVersion(c.nFileVersion));
            } else {
                // Creating the file already wrote a version record, so the case without one has to
                // remove it.
                ASSERT_TRUE(walletdb.Erase(std::string("version")));
            }
            if (c.nMinVersion) {
                ASSERT_TRUE(walletdb.WriteMinVersionRecord(c.nMinVersion));
            }
            if (c.fEncrypted) {
                ASSERT_TRUE(walletdb.WriteCryptedKeyRecord(SeedKey(1).GetPubKey(), {1, 2, 3}));
            }
            // One label makes the size of the address book tell whether the pass over the records
            // took place: 1 if it did, 0 if the version gate stopped it.
            ASSERT_TRUE(walletdb.WriteNameRecord("name", "label"));
        }
        CWallet wallet(WALLET_FILE);
        {
            LOCK(wallet.cs_wallet);
            // A default key that the file does not hold, set in advance so that its disappearance
            // can be seen even when the load stops at the gate.
            wallet.vchDefaultPubKey = SeedKey(9).GetPubKey();
        }
        LoadOutcome outcome = Load(wallet);
        EXPECT_EQ(outcome.nResult, c.nResult) << outcome.strLog;
        if (c.pszLogged)
            EXPECT_NE(outcome.strLog.find(c.pszLogged), std::string::npos) << outcome.strLog;
        else
            EXPECT_EQ(outcome.strLog.find("nFileVersion"), std::string::npos) << outcome.strLog;
        // Emptied before anything else, whatever the result.
        EXPECT_TRUE(DefaultPubKey(wallet).empty());
        // The gate comes before every other record.
        {
            LOCK(wallet.cs_wallet);
            EXPECT_EQ(wallet.mapAddressBook.size(), c.nResult == LOAD_TOO_NEW ? 0u : 1u);
        }
        if (c.nMinVersion && c.nResult != LOAD_TOO_NEW) {
            // The minimum version in the file becomes the wallet's current version, and the
            // highest version allowed must not lie below it.
            EXPECT_EQ(CurrentVersion(wallet), c.nMinVersion);
            EXPECT_GE(MaxAllowedVersion(wallet), c.nMinVersion);
        }
        CWalletDB walletdb(WALLET_FILE, "r");
        // Starts at 0 so that a missing record, which leaves the variable alone, matches a 0 in
        // the table.
        int32_t nVersion = 0;
        EXPECT_EQ(walletdb.Read(std::string("version"), nVersion), c.nVersionAfter != 0);
        EXPECT_EQ(nVersion, c.nVersionAfter);
    }
}

TEST_F(WalletDBLoadTest, AFileThatNeedsARewriteLoadsAfterTheRewrite)
{
    {
        CWalletDB walletdb(WALLET_FILE, "cr+");
        ASSERT_TRUE(walletdb.WriteVersion(40000));
        ASSERT_TRUE(walletdb.WriteCryptedKeyRecord(SeedKey(1).GetPubKey(), {1, 2, 3}));
        ASSERT_TRUE(walletdb.WritePoolRecord(1, CKeyPoolEntry(SeedKey(1).GetPubKey())));
    }
    {
        CWallet wallet(WALLET_FILE);
        ASSERT_EQ(Load(wallet).nResult, LOAD_NEEDS_REWRITE);
        // LOAD_NEEDS_REWRITE does not cut the load short: the pool record was still read.
        EXPECT_EQ(WalletPoolSize(wallet), 1u);
    }
    // What the wallet's file loader does with the result: a copy without the "pool" records.
    ASSERT_TRUE(bitdb.Open(GetDataDirectory(true)));
    // The second argument is the start of the record keys to leave out: the length byte 4, then
    // the type name. The escape ends before the "p" because that is no hex digit; a type name
    // beginning with a to f would need the string split after the \x04.
    ASSERT_TRUE(CDB::Rewrite(WALLET_FILE, "\x04pool"));
    // The copy carries the current version, which is why the second load does not ask for a
    // rewrite again.
    EXPECT_EQ(FileVersion(), 70100);

    CWallet wallet(WALLET_FILE);
    LoadOutcome outcome = Load(wallet);
    EXPECT_EQ(outcome.nResult, LOAD_OK) << outcome.strLog;
    EXPECT_TRUE(wallet.IsEncrypted());
    EXPECT_TRUE(WalletPoolIndexes(wallet).empty());
}

// The first encrypted key of a wallet below 40000 raises its version, which writes a setting
// through a handle of the wallet's own while the file is being read. The load must finish.
TEST_F(WalletDBLoadTest, TheVersionRaiseOfTheFirstEncryptedKeyDoesNotHangTheLoad)
{
    {
        CWalletDB walletdb(WALLET_FILE, "cr+");
        // The version is raised at the first of these records, with the others and the label still
        // to be read, so the write of the setting falls in the middle of the pass.
        for (int i = 0; i < 40; i++)
            ASSERT_TRUE(
                walletdb.WriteCryptedKeyRecord(SeedKey(i).GetPubKey(), std::vector<unsigned char>(48, i)));
        ASSERT_TRUE(walletdb.WriteNameRecord("name", "label"));
    }
    CWallet wallet(WALLET_FILE);
    // Without this the wallet would have nothing to raise, and the test would pass without trying
    // what it is about.
    ASSERT_LT(CurrentVersion(wallet), 40000);
    // The load runs on a second thread so that this one can give up after 60 seconds.
    std::future<LoadOutcome> future = std::async(std::launch::async, [&] { return Load(wallet); });
    if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "the load hangs";
        // The hung thread cannot be joined: end the process with the failure reported.
        fflush(stdout);
        // _Exit runs no destructors. Leaving the function instead would wait in the destructor of
        // the future for the thread that hangs. It need not flush the streams either, hence the
        // fflush before it.
        std::_Exit(1);
    }
    LoadOutcome outcome = future.get();
    EXPECT_EQ(outcome.nResult, LOAD_OK) << outcome.strLog;
    EXPECT_EQ(CurrentVersion(wallet), 40000);
    CWalletDB walletdb(WALLET_FILE, "r");
    int32_t nSetting = 0;
    // The setting in the file shows that the wallet's own handle really wrote during the load; the
    // value is the client version, 70100.
    EXPECT_TRUE(walletdb.Read(std::make_pair(std::string("setting"), std::string("addrIncoming")), nSetting));
    EXPECT_EQ(nSetting, CLIENT_VERSION_NUMBER);
}

// A private key's DER structure with the public key it carries replaced by another of the same
// form: the key then reports that public key but is not valid.
CPrivKey PrivKeyCarrying(const CKey& key, const CPublicKey& vchOtherPubKey)
{
    CPrivKey vchPrivKey = key.GetPrivKey();
    CPublicKey vchPubKey = key.GetPubKey();
    auto it = std::search(vchPrivKey.begin(), vchPrivKey.end(), vchPubKey.begin(), vchPubKey.end());
    // The replacement is made in place, and the DER length fields around it are not adjusted, so
    // both public keys must have the same size: 33 bytes for two compressed keys.
    if (it == vchPrivKey.end() || vchOtherPubKey.size() != vchPubKey.size())
        throw std::runtime_error("no public key in the structure");
    // The secret in front stays that of key, so the structure now holds the secret of one key and
    // the public key of another.
    std::copy(vchOtherPubKey.begin(), vchOtherPubKey.end(), it);
    return vchPrivKey;
}

// Each file fails with its line; the records before the failing one stay loaded.
TEST_F(WalletDBLoadTest, RecordChecksTable)
{
    const CKey key1 = SeedKey(1), key2 = SeedKey(2);
    struct Case
    {
        const char* pszName;
        std::function<void(CWalletDB&)> write;
        const char* pszLine;
    };
    // The two rows that mix plain and encrypted keys fail at whichever form is read second. "key"
    // is shorter than "ckey" and comes first, so there the encrypted key is refused; "ckey" sorts
    // before "wkey", so in the next row it is the plain one.
    const std::vector<Case> vCases = {
        {"plain key under another public key",
         [&](CWalletDB& db) {
             db.Write(std::make_pair(std::string("key"), key1.GetPubKey()), key2.GetPrivKey());
         },
         "Error reading wallet database: CPrivKey pubkey inconsistency\n"},
        {"old plain key under another public key",
         [&](CWalletDB& db) {
             CWalletKey wkey;
             wkey.vchPrivKey = key2.GetPrivKey();
             db.Write(std::make_pair(std::string("wkey"), key1.GetPubKey()), wkey);
         },
         "Error reading wallet database: CWalletKey pubkey inconsistency\n"},
        {"plain and encrypted key of one public key",
         [&](CWalletDB& db) {
             db.WriteKeyRecord(key1.GetPubKey(), key1.GetPrivKey());
             // The false keeps the plain record in the file; erased, there would be no clash for
             // the load to find.
             db.WriteCryptedKeyRecord(key1.GetPubKey(), {1, 2, 3}, false);
         },
         "Error reading wallet database: LoadCryptedKey failed\n"},
        {"encrypted key, then an old plain key",
         [&](CWalletDB& db) {
             db.WriteCryptedKeyRecord(key1.GetPubKey(), {1, 2, 3});
             CWalletKey wkey;
             wkey.vchPrivKey = key2.GetPrivKey();
             db.Write(std::make_pair(std::string("wkey"), key2.GetPubKey()), wkey);
         },
         "Error reading wallet database: LoadKey failed\n"},
        {"two master keys of one id",
         [&](CWalletDB& db) {
             db.WriteMasterKeyRecord(6, CMasterKey());
             // Trailing bytes make a second key that reads as the same id.
             db.Write(std::make_pair(std::make_pair(std::string("mkey"), (uint32_t)6), (char)0),
                      CMasterKey());
         },
         "Error reading wallet database: duplicate CMasterKey id 6\n"},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pszName);
        ResetEnvironment();
        EmptyDirectory(pathData, true);
        {
            CWalletDB walletdb(WALLET_FILE, "cr+");
            // Read before any of the failing records: "acc" < "key" < "ckey" < "mkey" < "wkey".
            ASSERT_TRUE(walletdb.WriteTxRecord(uint256(1), CWalletTx()));
            c.write(walletdb);
            // Read after them: the failure ends the pass first.
            ASSERT_TRUE(walletdb.WriteDefaultKeyRecord(key2.GetPubKey()));
        }
        CWallet wallet(WALLET_FILE);
        LoadOutcome outcome = Load(wallet);
        EXPECT_EQ(outcome.nResult, LOAD_CORRUPT);
        EXPECT_EQ(CountOccurrences(outcome.strLog, c.pszLine), 1u) << outcome.strLog;
        // The version line is logged after a pass that succeeded, so a failed load must not have
        // it.
        EXPECT_EQ(outcome.strLog.find("nFileVersion"), std::string::npos);
        {
            LOCK(wallet.cs_wallet);
            // "tx" is the shortest type name here and is read first, so the transaction is in the
            // wallet although the load failed. An empty transaction does not hash to 1, but a
            // mismatch is reported and does not drop the record.
            EXPECT_EQ(wallet.mapWallet.count(uint256(1)), 1u);
        }
        // "defaultkey" is the longest type name written here and sorts last, so the pass ended
        // before it.
        EXPECT_TRUE(DefaultPubKey(wallet).empty());
    }
}

// A key record whose private-key structure carries the record's public key but whose secret gives
// another one is only found by a point multiplication, which the load leaves to the key's first
// use: the wallet opens, and the key never signs, never gives out its secret or public key, never
// hands its address out of the pool and is never encrypted under another id. The wallet's other
// key works as before.
TEST_F(WalletDBLoadTest, AKeyWhoseSecretGivesAnotherPublicKeyIsRefusedWhenUsed)
{
    const CKey key1 = SeedKey(1), key2 = SeedKey(2), keyGood = SeedKey(3);
    const CKeyID idDamaged = GetKeyID(key2.GetPubKey()), idGood = GetKeyID(keyGood.GetPubKey());
    const std::string strDamaged = CBase58Address(CDestination(idDamaged)).ToString();
    // The secret of key1 with the public key of key2, stored below under key2. Comparing public
    // keys finds nothing wrong with it, unlike the first rows of the table above, where the
    // structure carried a different public key.
    const CPrivKey vchDamaged = PrivKeyCarrying(key1, key2.GetPubKey());
    struct Case
    {
        const char* pszName;
        std::function<void(CWalletDB&)> write;
    };
    const std::vector<Case> vCases = {
        {"plain key",
         [&](CWalletDB& db) { db.Write(std::make_pair(std::string("key"), key2.GetPubKey()), vchDamaged); }},
        {"old plain key",
         [&](CWalletDB& db) {
             CWalletKey wkey;
             wkey.vchPrivKey = vchDamaged;
             db.Write(std::make_pair(std::string("wkey"), key2.GetPubKey()), wkey);
         }},
    };
    // An output to each key, to be spent by a transaction of one input.
    auto signs = [](const CWallet& wallet, const CKeyID& keyID) {
        // Builds a transaction that pays keyID and a second one that spends it, and returns
        // whether the wallet could sign the input. The output goes in before txFrom.GetHash() is
        // taken, since the input must name the finished transaction.
        CScript scriptPubKey;
        PayToDestination(scriptPubKey, keyID);
        CTransaction txFrom;
        txFrom.vout.push_back(CTxOut(5000, scriptPubKey));
        CTransaction txTo;
        txTo.vin.resize(1);
        txTo.vin[0].prevout = COutPoint(txFrom.GetHash(), 0);
        txTo.vout.push_back(CTxOut(4000, CScript()));
        return SignTxInput(wallet, txFrom, txTo, 0);
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pszName);
        ResetEnvironment();
        EmptyDirectory(pathData, true);
        {
            CWalletDB walletdb(WALLET_FILE, "cr+");
            c.write(walletdb);
            ASSERT_TRUE(walletdb.WriteKeyRecord(keyGood.GetPubKey(), keyGood.GetPrivKey()));
            // The damaged key is the first the pool hands out.
            ASSERT_TRUE(walletdb.WritePoolRecord(1, CKeyPoolEntry(key2.GetPubKey())));
        }
        CWallet wallet(WALLET_FILE);
        LoadOutcome outcome = Load(wallet);
        ASSERT_EQ(outcome.nResult, LOAD_OK) << outcome.strLog;
        LOCK(wallet.cs_wallet);
        wallet.setKeyPool.insert(1);
        // The wallet still lists the damaged key after the load. The refusal has to come from each
        // call that wants to use it, which the calls below try one by one.
        EXPECT_TRUE(wallet.HasKey(idDamaged));

        const std::string strLog = CaptureDebugLog([&] {
            CKey key;
            EXPECT_FALSE(wallet.LookupKey(idDamaged, key));
            // A refused lookup must not leave a key behind that a caller who ignores the result
            // could go on to use.
            EXPECT_TRUE(key.IsEmpty());
            CKeySecret vchSecret;
            bool fCompressed = false;
            EXPECT_FALSE(wallet.LookupSecret(idDamaged, vchSecret, fCompressed));
            CPublicKey vchPubKey;
            EXPECT_FALSE(wallet.LookupPubKey(idDamaged, vchPubKey));
            EXPECT_FALSE(signs(wallet, idDamaged));
            int64_t nIndex = -1;
            CKeyPoolEntry keypool;
            // The pool reports the damaged key by throwing, so the caller cannot end up with an
            // address whose coins could not be spent.
            EXPECT_THROW(wallet.ReserveKeyFromKeyPool(nIndex, keypool), std::runtime_error);
            // Encryption is refused as a whole: one damaged key stops it, and the checks below
            // find the wallet still plain and the good key still able to sign.
            EXPECT_FALSE(wallet.EncryptAllKeys(CSecureBytes(32, 7)));
        });
        // At least once, because several of the calls above may log the line. The line about
        // encryption belongs to a single call and is expected exactly once.
        EXPECT_GE(CountOccurrences(strLog, "Error: the stored secret of " + strDamaged +
                                               " does not give its public key; the key is not used\n"),
                  1u)
            << strLog;
        EXPECT_EQ(CountOccurrences(strLog, "Error: the stored secret of " + strDamaged +
                                               " does not give its public key; the keys are not encrypted\n"),
                  1u)
            << strLog;
        // Still plain, with both keys held, and the good key signs.
        EXPECT_FALSE(wallet.IsEncrypted());
        EXPECT_TRUE(wallet.HasKey(idDamaged));
        EXPECT_TRUE(signs(wallet, idGood));
        CPublicKey vchGood;
        EXPECT_TRUE(wallet.LookupPubKey(idGood, vchGood));
        EXPECT_EQ(vchGood, keyGood.GetPubKey());
    }
}

// The records an earlier importprivkey wrote for the secret 0: the point at infinity as the public
// key (one zero byte) and the DER structure of the scalar 0.
std::pair<CPublicKey, CPrivKey> ZeroSecretKeyRecord()
{
    EC_KEY* eckey = EC_KEY_new_by_curve_name(NID_secp256k1);
    BIGNUM* bnZero = BN_new();
    BN_zero(bnZero);
    // The public key is the secret times the generator point, and with 0 that gives the point at
    // infinity, which has no coordinates.
    EC_KEY_regenerate_key(eckey, bnZero);
    BN_free(bnZero);
    // Called with a null pointer, i2d_ECPrivateKey returns the size it needs and writes nothing.
    // The second call moves the pointer it is given past the output, so it gets the copy p. If the
    // size is not positive the vector stays empty, and the test checks for that.
    const int nSize = i2d_ECPrivateKey(eckey, nullptr);
    CPrivKey vchPrivKey(nSize > 0 ? nSize : 0, 0);
    unsigned char* p = vchPrivKey.data();
    if (nSize > 0) i2d_ECPrivateKey(eckey, &p);
    EC_KEY_free(eckey);
    return {CPublicKey(1, 0), vchPrivKey};
}

// A key record whose secret gives no public key is skipped with a warning that names its address,
// and the wallet opens with every other key; a record that fails its check still fails the load.
// With many keys the checks run on several threads, in the file's order all the same.
TEST_F(WalletDBLoadTest, AKeyWithoutPublicPointIsSkippedAndTheChecksHoldForManyKeys)
{
    const std::pair<CPublicKey, CPrivKey> zero = ZeroSecretKeyRecord();
    ASSERT_FALSE(zero.second.empty());
    const std::string strZeroAddress = CBase58Address(CDestination(GetKeyID(zero.first))).ToString();
    const CKey key1 = SeedKey(1), key2 = SeedKey(2);

    std::vector<CKey> vKeys;
    for (int i = 0; i < 200; i++)
        vKeys.push_back(SeedKey(100 + i, i % 2 == 0));

    // Runs with 1 and with 200 good keys, each time without and with a broken record, so the
    // skipping and the failing are both tried for a small and a large file.
    for (size_t nGoodKeys : {(size_t)1, vKeys.size()}) {
        for (bool fBroken : {false, true}) {
            SCOPED_TRACE(testing::Message() << nGoodKeys << " keys, broken " << fBroken);
            ResetEnvironment();
            EmptyDirectory(pathData, true);
            {
                CWalletDB walletdb(WALLET_FILE, "cr+");
                for (size_t i = 0; i < nGoodKeys; i++)
                    ASSERT_TRUE(walletdb.WriteKeyRecord(vKeys[i].GetPubKey(), vKeys[i].GetPrivKey()));
                ASSERT_TRUE(walletdb.Write(std::make_pair(std::string("key"), zero.first), zero.second));
                if (fBroken) {
                    // The private key of key2 under the public key of key1. Unlike the zero key,
                    // which is skipped, this one must fail the load.
                    ASSERT_TRUE(walletdb.Write(std::make_pair(std::string("key"), key1.GetPubKey()), key2.GetPrivKey()));
                }
                ASSERT_TRUE(walletdb.WriteDefaultKeyRecord(vKeys[0].GetPubKey()));
            }
            CWallet wallet(WALLET_FILE);
            LoadOutcome outcome;
            // The key without a public point must not surface as an exception, neither from the
            // checks nor from the warning that names its address.
            ASSERT_NO_THROW(outcome = Load(wallet));
            if (fBroken) {
                EXPECT_EQ(outcome.nResult, LOAD_CORRUPT);
                EXPECT_EQ(CountOccurrences(outcome.strLog, "Error reading wallet database: CPrivKey pubkey inconsistency\n"),
                          1u)
                    << outcome.strLog;
                // What follows holds for a load that succeeded; after a failed one the set of keys
                // in the wallet is not checked.
                continue;
            }
            ASSERT_EQ(outcome.nResult, LOAD_OK) << outcome.strLog;
            EXPECT_EQ(CountOccurrences(outcome.strLog, "Warning: skipping the key record of " + strZeroAddress +
                                                            ": its secret gives no public key\n"),
                      1u)
                << outcome.strLog;
            EXPECT_FALSE(wallet.HasKey(GetKeyID(zero.first)));
            std::set<CKeyID> setKeys;
            wallet.ListKeyIDs(setKeys);
            // Equal to the number of good keys: the skipped record adds none, and none of the
            // others was lost along with it.
            EXPECT_EQ(setKeys.size(), nGoodKeys);
            for (size_t i = 0; i < nGoodKeys; i++)
                EXPECT_TRUE(wallet.HasKey(GetKeyID(vKeys[i].GetPubKey())));
            EXPECT_EQ(DefaultPubKey(wallet), vKeys[0].GetPubKey());
        }
    }
}

// One input, two outputs.
CWalletTx SampleTx()
{
    CTransaction tx;
    tx.vin.resize(1);
    tx.vin[0].prevout.hash = uint256(0x1234);
    tx.vin[0].prevout.n = 1;
    tx.vout.push_back(CTxOut(5000, CScript()));
    tx.vout.push_back(CTxOut(6000, CScript()));
    // Made without an owner, so that a test can see the load enter its own wallet as the owner.
    CWalletTx wtx(nullptr, tx);
    wtx.nReceivedTime = 1234567;
    return wtx;
}

std::vector<unsigned char> TxValue(const CWalletTx& wtx, const std::string& strExtraHex)
{
    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ss << wtx;
    std::vector<unsigned char> vch(ss.begin(), ss.end());
    std::vector<unsigned char> vchExtra = HexBytes(strExtraHex);
    // The extra bytes follow the complete record, where reading a transaction stops. They have no
    // length or marker of their own.
    vch.insert(vch.end(), vchExtra.begin(), vchExtra.end());
    return vch;
}

// The value of fTimeFromCreation decides: from 31404 to 31703 the record is converted, and the
// rows at 31403 and 31704 show that it is left alone just outside. Without extra bytes a record is
// repaired to 0 and no account; with them it is upgraded from what they say.
TEST_F(WalletDBLoadTest, OldTransactionRecordsAreConvertedAndWrittenBack)
{
    struct Case
    {
        const char* pszName;
        uint32_t fTimeField;
        // In "01" "07" "0161" the first byte becomes the new fTimeFromCreation and the string at
        // the end the account "a"; the byte between them shows in no checked field. The first byte
        // is signed: "ff" is logged as -1 and stored as 0xffffffff.
        const char* pszExtraHex; // bytes after the record's end
        const char* pszLogged;   // null: no conversion
        uint32_t fTimeFieldAfter;
        const char* pszAccountAfter;
    };
    // clang-format off
    const std::vector<Case> vCases = {
        {"repaired", 31500, "", "LoadWallet() repairing tx ver=31500 ", 0, ""},
        {"upgraded", 31500, "01" "07" "0161", "LoadWallet() upgrading tx ver=31500 1 'a' ", 1, "a"},
        {"upgraded, negative", 31404, "ff" "00" "00", "LoadWallet() upgrading tx ver=31404 -1 '' ", 0xffffffff, ""},
        {"last value of the range", 31703, "", "LoadWallet() repairing tx ver=31703 ", 0, ""},
        {"below the range", 31403, "01" "07" "0161", nullptr, 31403, ""},
        {"above the range", 31704, "01" "07" "0161", nullptr, 31704, ""},
    };
    // clang-format on
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pszName);
        ResetEnvironment();
        EmptyDirectory(pathData, true);
        CWalletTx wtx = SampleTx();
        wtx.fTimeFromCreation = c.fTimeField;
        const uint256 hash = wtx.GetHash();
        const std::vector<unsigned char> vchValue = TxValue(wtx, c.pszExtraHex);
        // Written as raw bytes, since a CWalletTx written in the normal way would have no bytes
        // after its end.
        PutRecord(std::make_pair(std::string("tx"), hash), CRawValue(vchValue));

        CWallet wallet(WALLET_FILE);
        // Read after the record was put in place, so the difference counts just the writes made by
        // the load.
        unsigned int nUpdatesBefore = nWalletFileUpdates;
        LoadOutcome outcome = Load(wallet);
        EXPECT_EQ(outcome.nResult, LOAD_OK) << outcome.strLog;
        LOCK(wallet.cs_wallet);
        ASSERT_EQ(wallet.mapWallet.count(hash), 1u);
        const CWalletTx& wtxLoaded = wallet.mapWallet[hash];
        EXPECT_EQ(wtxLoaded.fTimeFromCreation, c.fTimeFieldAfter);
        EXPECT_EQ(wtxLoaded.strSendingAccount, c.pszAccountAfter);
        EXPECT_EQ(wtxLoaded.pwalletOwner, &wallet);
        EXPECT_EQ(wtxLoaded.nReceivedTime, 1234567u);

        CWalletDB walletdb(WALLET_FILE, "r");
        CWalletTx wtxStored;
        // This read also succeeds for the rows that kept their extra bytes, so it cannot show
        // whether they are still there; the raw dump further down does that.
        ASSERT_TRUE(walletdb.Read(std::make_pair(std::string("tx"), hash), wtxStored));
        if (c.pszLogged) {
            EXPECT_EQ(CountOccurrences(outcome.strLog, std::string(c.pszLogged) + hash.ToHex() + "\n"), 1u)
                << outcome.strLog;
            // Written back in the current form.
            EXPECT_EQ(nWalletFileUpdates - nUpdatesBefore, 1u);
            EXPECT_EQ(wtxStored.fTimeFromCreation, c.fTimeFieldAfter);
            EXPECT_EQ(wtxStored.strSendingAccount, c.pszAccountAfter);
        } else {
            EXPECT_EQ(outcome.strLog.find("LoadWallet()"), std::string::npos) << outcome.strLog;
            EXPECT_EQ(nWalletFileUpdates, nUpdatesBefore);
            // Left as it was, trailing bytes and all.
            std::vector<unsigned char> vchRead;
            // Builds the raw key in the form the file uses, to find the record in the dump.
            CDataStream ssKey(SERIAL_DISK, CLIENT_VERSION_NUMBER);
            ssKey << std::make_pair(std::string("tx"), hash);
            bool fFound = false;
            for (const auto& record : DumpRecords(walletdb))
                if (record.first == ssKey.str()) {
                    fFound = true;
                    EXPECT_EQ(std::vector<unsigned char>(record.second.begin(), record.second.end()),
                              vchValue);
                }
            // The loop compares nothing if the record is gone, so the flag is what makes a lost
            // record fail the test.
            EXPECT_TRUE(fFound);
        }
    }
}

// The same transaction is stored twice, once under a foreign hash and once under its own. Just the
// first is reported and counted, and both entries stay in the wallet, each under the hash from its
// record's key.
TEST_F(WalletDBLoadTest, ATransactionUnderAnotherHashIsReportedAndKept)
{
    CWalletTx wtx = SampleTx();
    const uint256 hashKey(0xabcdef);
    {
        CWalletDB walletdb(WALLET_FILE, "cr+");
        ASSERT_TRUE(walletdb.WriteTxRecord(hashKey, wtx));
        ASSERT_TRUE(walletdb.WriteTxRecord(wtx.GetHash(), wtx));
    }
    CWallet wallet(WALLET_FILE);
    LoadOutcome outcome = Load(wallet);
    EXPECT_EQ(outcome.nResult, LOAD_OK);
    EXPECT_EQ(CountOccurrences(outcome.strLog, "Error in wallet.dat, hash mismatch\n"), 1u) << outcome.strLog;
    // Counted for the warning that start-up gives.
    {
        LOCK(wallet.cs_wallet);
        EXPECT_EQ(wallet.nRecordsFailingCheck, 1);
    }
    EXPECT_NE(outcome.strLog.find("Warning: 1 records of wallet.dat failed their check\n"), std::string::npos)
        << outcome.strLog;
    {
        LOCK(wallet.cs_wallet);
        EXPECT_EQ(wallet.mapWallet.size(), 2u);
        EXPECT_EQ(wallet.mapWallet[hashKey].GetHash(), wtx.GetHash());
    }
}

TEST_F(WalletDBLoadTest, AddressBookLabelsByDestination)
{
    const CKeyID keyId = GetKeyID(SeedKey(1).GetPubKey());
    CScript script;
    script.push_back(0x51);
    const CScriptID scriptId = GetScriptID(script);
    const std::string strKeyAddress = CBase58Address(CDestination(keyId)).ToString();
    const std::string strScriptAddress = CBase58Address(CDestination(scriptId)).ToString();
    std::string strOtherNetwork;
    // The flag changes the prefix that the address text is encoded with. It is global and has to
    // be set back before the load, which would otherwise decode the other addresses by the wrong
    // network.
    fTestNetwork = true;
    strOtherNetwork = CBase58Address(CDestination(keyId)).ToString();
    fTestNetwork = false;
    {
        CWalletDB walletdb(WALLET_FILE, "cr+");
        ASSERT_TRUE(walletdb.WriteNameRecord(strKeyAddress, "key"));
        ASSERT_TRUE(walletdb.WriteNameRecord(strScriptAddress, "script"));
        ASSERT_TRUE(walletdb.WriteNameRecord("not an address", "garbage"));
        ASSERT_TRUE(walletdb.WriteNameRecord(strOtherNetwork, "other network"));
    }
    CWallet wallet(WALLET_FILE);
    ASSERT_EQ(Load(wallet).nResult, LOAD_OK);
    {
        LOCK(wallet.cs_wallet);
        EXPECT_EQ(wallet.mapAddressBook[CDestination(keyId)], "key");
        EXPECT_EQ(wallet.mapAddressBook[CDestination(scriptId)], "script");
    }
    // Both undecodable texts go to the no-destination entry; the later record's label stays.
    {
        LOCK(wallet.cs_wallet);
        // Four records give three entries, because the garbage text and the address of the other
        // network share the one without a destination.
        EXPECT_EQ(wallet.mapAddressBook.size(), 3u);
        ASSERT_EQ(wallet.mapAddressBook.count(CDestination(CNoDestination())), 1u);
    }
}

TEST_F(WalletDBLoadTest, TheNextAccountingEntryFollowsTheHighestInTheFile)
{
    {
        CWalletDB walletdb(WALLET_FILE, "cr+");
        // The highest number is written neither first nor last, so taking over the number of the
        // last record written would give 7. The loop variable is a uint64_t because the key holds
        // the number in eight bytes.
        for (uint64_t n : {3u, 9u, 7u})
            ASSERT_TRUE(
                walletdb.Write(std::make_pair(std::string("acentry"), std::make_pair(std::string("a"), n)),
                               CAccountEntry()));
    }
    // The counter is shared by the whole process; at 0, the 9 below can come from nowhere but the
    // load.
    nLastAccountingEntry = 0;
    CWallet wallet(WALLET_FILE);
    ASSERT_EQ(Load(wallet).nResult, LOAD_OK);
    EXPECT_EQ(nLastAccountingEntry, 9u);

    CWalletDB walletdb(WALLET_FILE);
    CAccountEntry acentry;
    acentry.strAccount = "b";
    // Takes the number 10 although account "b" has no entries yet: the accounts share one
    // numbering.
    ASSERT_TRUE(walletdb.WriteAccountingEntryRecord(acentry));
    EXPECT_TRUE(walletdb.Exists(
        std::make_pair(std::string("acentry"), std::make_pair(std::string("b"), (uint64_t)10))));
}

TEST_F(WalletDBLoadTest, ATruncatedRecordThrowsAndLeavesTheFileUsable)
{
    // The index in the key is an int16_t, two bytes where the loader reads eight, so the stream
    // ends in the middle of the number. The failure leaves LoadWallet as an exception and not as
    // LOAD_CORRUPT.
    PutRecord(std::make_pair(std::string("pool"), (int16_t)1), (int32_t)0);
    CWallet wallet(WALLET_FILE);
    {
        CWalletDB walletdb(WALLET_FILE, "cr+");
        EXPECT_THROW(walletdb.LoadWallet(&wallet), std::ios_base::failure);
    }
    // The wallet lock was released and the cursor closed on the way out.
    std::future<bool> future = std::async(std::launch::async, [&] {
        // Taken on another thread, where a lock still held by this one would block.
        LOCK(wallet.cs_wallet);
        return true;
    });
    EXPECT_TRUE(future.get());
    EXPECT_NO_THROW(bitdb.Flush(false));
}

// The environment reports errors by return codes, and the wallet file can be swapped for a
// read-only view of itself, on which every write fails.
class WalletDBLoadWriteFailureTest : public DbEnvTest
{
protected:
    // Replaces just the environment object here and leaves the file writable, so that each test
    // can first write the records it needs and then call RefuseWalletWrites.
    void SetUp() override
    {
        DbEnvTest::SetUp();
        ASSERT_FALSE(bitdb.fStarted);
        bitdb.dbenv.reset(new DbEnv(DB_CXX_NO_EXCEPTIONS));
    }

    // From now on every write to the wallet file fails; reads still work. No handle may be open.
    static void RefuseWalletWrites()
    {
        // Closes the writable database that earlier handles shared; the read-only one put into
        // mapOpenDb below is then what later handles find.
        bitdb.CloseFileDb(WALLET_FILE);
        Db* pdb = new Db(bitdb.dbenv.get(), DB_CXX_NO_EXCEPTIONS);
        ASSERT_EQ(pdb->open(nullptr, WALLET_FILE, "main", DB_BTREE, DB_RDONLY | DB_THREAD, 0), 0);
        bitdb.mapOpenDb[WALLET_FILE] = pdb;
    }
};

TEST_F(WalletDBLoadWriteFailureTest, AConversionThatCannotBeWrittenBackFailsTheLoad)
{
    CWalletTx wtx = SampleTx();
    // Lies in the range that is converted, and the value gets no extra bytes, so the load repairs
    // the record and has to write it back.
    wtx.fTimeFromCreation = 31500;
    PutRecord(std::make_pair(std::string("tx"), wtx.GetHash()), CRawValue(TxValue(wtx, "")));
    RefuseWalletWrites();

    CWallet wallet(WALLET_FILE);
    LoadOutcome outcome = Load(wallet);
    // The record itself could be read. It is the failed write that turns the result into
    // LOAD_CORRUPT, so a conversion that did not reach the file is not passed over in silence.
    EXPECT_EQ(outcome.nResult, LOAD_CORRUPT);
    EXPECT_NE(
        outcome.strLog.find("Error writing wallet database: upgraded tx " + wtx.GetHash().ToHex() + "\n"),
        std::string::npos)
        << outcome.strLog;
}

TEST_F(WalletDBLoadWriteFailureTest, AVersionThatCannotBeWrittenFailsTheLoad)
{
    {
        CWalletDB walletdb(WALLET_FILE, "cr+");
        // An older version, so that the load has a new one to write back at its end.
        ASSERT_TRUE(walletdb.WriteVersion(60000));
    }
    RefuseWalletWrites();

    CWallet wallet(WALLET_FILE);
    LoadOutcome outcome = Load(wallet);
    EXPECT_EQ(outcome.nResult, LOAD_CORRUPT);
    // Searched as one string, which also fixes the order: the version that was read is logged
    // first, and the failed write follows directly.
    EXPECT_NE(outcome.strLog.find("nFileVersion = 60000\nError writing wallet database: version\n"),
              std::string::npos)
        << outcome.strLog;
    // The file keeps its old number, so a later load starts again from 60000.
    EXPECT_EQ(FileVersion(), 60000);
}

} // namespace
