// Wallet encryption on real wallet files: the records an encryption leaves, unlocking, changing the
// passphrase, a failed write of the new master key, and the tuning of the derivation rounds.

#include "wallet/wallettestenv.h"
#include "common/walletreads.h"
#include "wallet/wallettestfile.h"

#include "script/standard.h"
#include "util/args.h"
#include "util/sync.h"
#include "wallet/deriverounds.h"
#include "wallet/wallet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace wallettest;

namespace {

// A wallet whose master-key writes can be made to fail and whose derivations can be timed by the
// test.
class CTestWallet : public CWallet
{
public:
    using CWallet::CWallet;
    bool fFailMasterKeyWrites = false;
    // Milliseconds every derivation is said to take; negative: measure for real.
    int64_t nFakeMillis = -1;
    std::vector<unsigned int> vTimedRounds;

protected:
    bool WriteMasterKeyRecord(CWalletDB* pDB, uint32_t nId, const CMasterKey& kMasterKey) override
    {
        if (fFailMasterKeyWrites) return false;
        return CWallet::WriteMasterKeyRecord(pDB, nId, kMasterKey);
    }
    int64_t TimeDerivation(const LockedString& strPassphrase, const std::vector<unsigned char>& vchSalt,
                           unsigned int nRounds, unsigned int nMethod) override
    {
        vTimedRounds.push_back(nRounds);
        if (nFakeMillis >= 0) return nFakeMillis;
        return CWallet::TimeDerivation(strPassphrase, vchSalt, nRounds, nMethod);
    }
};

class WalletEncryptionTest : public WalletFileTest
{
protected:
    std::unique_ptr<CTestWallet> ptestwallet;

    void SetUp() override
    {
        WalletFileTest::SetUp();
        ptestwallet.reset(new CTestWallet("wallet.dat"));
        bool fFirstRun = false;
        ASSERT_EQ(ptestwallet->LoadWalletFile(fFirstRun), LOAD_OK);
    }
    void TearDown() override
    {
        EXPECT_TRUE(WaitForWalletFlushThread(30000)) << "a wallet flush thread still runs";
        ptestwallet.reset();
        WalletFileTest::TearDown();
    }

    // The wallet file loaded into a new wallet, as after a restart.
    std::unique_ptr<CWallet> Reloaded()
    {
        std::unique_ptr<CWallet> p(new CWallet("wallet.dat"));
        bool fFirstRun = false;
        EXPECT_EQ(p->LoadWalletFile(fFirstRun), LOAD_OK);
        return p;
    }
};

bool FileHolds(const boost::filesystem::path& path, const CKeySecret& vchSecret)
{
    const std::string strFile = dbtest::ReadWholeFile(path);
    const std::string strSecret(vchSecret.begin(), vchSecret.end());
    return strFile.find(strSecret) != std::string::npos;
}

TEST_F(WalletEncryptionTest, EncryptionLeavesOnlyEncryptedKeysAndANewPool)
{
    CTestWallet& wallet = *ptestwallet;
    ASSERT_TRUE(wallet.TopUpKeyPool());
    std::set<CKeyID> setOldKeys;
    wallet.ListKeyIDs(setOldKeys);
    ASSERT_EQ(setOldKeys.size(), 101u);
    std::vector<CKeySecret> vOldSecrets;
    for (const CKeyID& keyID : setOldKeys) {
        CKeySecret vchOld;
        bool fCompressed = false;
        ASSERT_TRUE(wallet.LookupSecret(keyID, vchOld, fCompressed));
        vOldSecrets.push_back(vchOld);
    }
    const CKeySecret& vchSecret = vOldSecrets.front();
    // Written: in the file, or still in the database log that the file's next checkpoint empties.
    bool fWritten = FileHolds(pathData / "wallet.dat", vchSecret);
    for (boost::filesystem::directory_iterator it(pathData / "database"), end; it != end; ++it)
        fWritten = fWritten || FileHolds(it->path(), vchSecret);
    ASSERT_TRUE(fWritten);

    std::vector<bool> vHeldAtNotification;
    wallet.NotifyKeyStoreStatusChanged.connect(
        [&](CCryptoKeyStore*) { vHeldAtNotification.push_back(LockHeldByThisThread(wallet.cs_wallet)); });

    ASSERT_TRUE(wallet.EncryptWithPassphrase("correct horse"));
    EXPECT_TRUE(wallet.IsEncrypted());
    EXPECT_TRUE(wallet.IsLocked());
    ASSERT_FALSE(vHeldAtNotification.empty());
    EXPECT_FALSE(vHeldAtNotification.back()); // the encryption's own notification comes unlocked

    std::map<std::string, int> mapCounts = RecordCounts();
    EXPECT_EQ(mapCounts["mkey"], 1);
    EXPECT_EQ(mapCounts.count("key"), 0u);
    EXPECT_EQ(mapCounts["ckey"], 201); // the old keys and the 100 of the new pool
    EXPECT_EQ(PoolIndexes().size(), 100u);
    EXPECT_EQ(WalletPoolIndexes(wallet), std::set<int64_t>([] {
                  std::set<int64_t> s;
                  for (int64_t i = 1; i <= 100; i++)
                      s.insert(i);
                  return s;
              }()));
    CMasterKey kMasterKey;
    ASSERT_TRUE(ReadRecord(std::make_pair(std::string("mkey"), (uint32_t)1), kMasterKey));
    EXPECT_EQ(kMasterKey.vchCryptedKey.size(), 48u);
    EXPECT_EQ(kMasterKey.vchSalt.size(), 8u);
    EXPECT_GE(kMasterKey.nDeriveIterations, 25000u);
    EXPECT_EQ(HighestMasterKeyId(wallet), 1u);

    // Neither the rewritten file nor the database log keeps a copy of any plain secret (a page of
    // the copy could take one from memory the process freed).
    std::vector<boost::filesystem::path> vFiles{pathData / "wallet.dat"};
    for (boost::filesystem::directory_iterator it(pathData / "database"), end; it != end; ++it)
        vFiles.push_back(it->path());
    for (const boost::filesystem::path& path : vFiles) {
        SCOPED_TRACE(path.string());
        const std::string strFile = dbtest::ReadWholeFile(path);
        EXPECT_EQ(std::count_if(vOldSecrets.begin(), vOldSecrets.end(),
                                [&](const CKeySecret& vchOld) {
                                    return strFile.find(std::string(vchOld.begin(), vchOld.end())) !=
                                           std::string::npos;
                                }),
                  0);
    }

    // Once encrypted, always: a second encryption changes nothing.
    const auto vBefore = DumpRecordsHex();
    EXPECT_FALSE(wallet.EncryptWithPassphrase("other"));
    EXPECT_EQ(DumpRecordsHex(), vBefore);

    // A key made now is stored encrypted.
    ASSERT_TRUE(wallet.UnlockWithPassphrase("correct horse"));
    wallet.GenerateNewKey();
    EXPECT_EQ(RecordCounts()["ckey"], 202);
    EXPECT_EQ(RecordCounts().count("key"), 0u);

    // After a restart the same passphrase opens every key.
    std::unique_ptr<CWallet> preloaded = Reloaded();
    EXPECT_TRUE(preloaded->IsLocked());
    EXPECT_TRUE(preloaded->UnlockWithPassphrase("correct horse"));
    CKey key;
    for (const CKeyID& keyID : setOldKeys)
        ASSERT_TRUE(preloaded->LookupKey(keyID, key));
}

// The encryption's rewrite makes its copy in memory of the process that has just held every plain
// key, in the keys' records and in pages of the file: a copy of a secret that memory still holds
// must not reach the new file, nor stay in the log.
TEST_F(WalletEncryptionTest, EncryptionLeavesNoPlainKeyFromFreedMemory)
{
    CTestWallet& wallet = *ptestwallet;
    ASSERT_TRUE(wallet.TopUpKeyPool());
    std::set<CKeyID> setKeys;
    wallet.ListKeyIDs(setKeys);
    CKeySecret vchSecret;
    bool fCompressed = false;
    ASSERT_TRUE(wallet.LookupSecret(*setKeys.begin(), vchSecret, fCompressed));
    const std::string strSecret(vchSecret.begin(), vchSecret.end());
    bitdb.Flush(false);
    const uint32_t nPageSize = dbtest::FilePageSize(pathData / "wallet.dat");
    ASSERT_GE(nPageSize, 512u);

    {
        // Enough blocks for the pages the encryption's own writes take first.
        dbtest::CFreedPatternMemory freed(strSecret, nPageSize, 40);
        ASSERT_TRUE(wallet.EncryptWithPassphrase("correct horse"));
    }
    EXPECT_FALSE(FileHolds(pathData / "wallet.dat", vchSecret));
    for (boost::filesystem::directory_iterator it(pathData / "database"), end; it != end; ++it) {
        SCOPED_TRACE(it->path().string());
        EXPECT_FALSE(FileHolds(it->path(), vchSecret));
    }
}

TEST_F(WalletEncryptionTest, EncryptionRaisesTheVersion)
{
    // No pool keys: a new key would raise the version on its own when compressed.
    mapArgValues["-keypool"] = "0";
    struct Case
    {
        int nCurrent, nMax, nExpected;
    };
    for (const Case& c : std::vector<Case>{{10500, 10500, 60000},
                                           {10500, 39999, 60000},
                                           {10500, 40000, 40000},
                                           {10500, 70100, 40000},
                                           {60000, 60000, 60000}}) {
        SCOPED_TRACE(testing::Message() << c.nCurrent << "/" << c.nMax);
        CTestWallet wallet;        // no file
        wallet.nFakeMillis = 1000; // a slow machine: the floor of rounds
        {
            LOCK(wallet.cs_wallet);
            wallet.nCurrentVersion = c.nCurrent;
            wallet.nMaxAllowedVersion = c.nMax;
        }
        ASSERT_TRUE(wallet.EncryptWithPassphrase("p"));
        EXPECT_EQ(CurrentVersion(wallet), c.nExpected);
        EXPECT_EQ(MasterKeyRecords(wallet).at(1).nDeriveIterations, 25000u);
        EXPECT_TRUE(wallet.IsLocked());
    }
}

TEST_F(WalletEncryptionTest, UnlockWithTheRightAndAWrongPassphrase)
{
    CTestWallet& wallet = *ptestwallet;
    mapArgValues["-keypool"] = "2";
    EXPECT_FALSE(wallet.UnlockWithPassphrase("anything")); // not encrypted
    // A plain wallet, even one without keys, has no passphrase to change and stays plain.
    CWallet walletEmpty;
    EXPECT_FALSE(walletEmpty.ChangePassphrase("", "new"));
    EXPECT_FALSE(walletEmpty.IsEncrypted());
    EXPECT_TRUE(walletEmpty.AddKey([] {
        CKey key;
        key.MakeNewKey(true);
        return key;
    }()));
    ASSERT_TRUE(wallet.EncryptWithPassphrase("right"));

    EXPECT_FALSE(wallet.UnlockWithPassphrase("wrong"));
    EXPECT_TRUE(wallet.IsLocked());
    EXPECT_TRUE(wallet.UnlockWithPassphrase("right"));
    EXPECT_FALSE(wallet.IsLocked());
    EXPECT_FALSE(wallet.UnlockWithPassphrase("right")); // already unlocked
    EXPECT_TRUE(wallet.Lock());
    EXPECT_TRUE(wallet.IsLocked());
}

TEST_F(WalletEncryptionTest, ChangePassphrase)
{
    CTestWallet& wallet = *ptestwallet;
    mapArgValues["-keypool"] = "2";
    ASSERT_TRUE(wallet.EncryptWithPassphrase("old"));
    const CMasterKey kBefore = MasterKeyRecords(wallet).at(1);

    // A wrong old passphrase: false, and locked even when it was unlocked.
    ASSERT_TRUE(wallet.UnlockWithPassphrase("old"));
    EXPECT_FALSE(wallet.ChangePassphrase("wrong", "new"));
    EXPECT_TRUE(wallet.IsLocked());

    // From unlocked, the change ends unlocked; the salt stays and the rounds are tuned again.
    ASSERT_TRUE(wallet.UnlockWithPassphrase("old"));
    wallet.vTimedRounds.clear();
    EXPECT_TRUE(wallet.ChangePassphrase("old", "new"));
    EXPECT_FALSE(wallet.IsLocked());
    const CMasterKey kAfter = MasterKeyRecords(wallet).at(1);
    EXPECT_EQ(kAfter.vchSalt, kBefore.vchSalt);
    EXPECT_NE(kAfter.vchCryptedKey, kBefore.vchCryptedKey);
    EXPECT_GE(kAfter.nDeriveIterations, 25000u);
    ASSERT_EQ(wallet.vTimedRounds.size(), 2u);
    EXPECT_EQ(wallet.vTimedRounds[0], kBefore.nDeriveIterations); // the tuning starts from the record

    wallet.Lock();
    EXPECT_FALSE(wallet.UnlockWithPassphrase("old"));
    EXPECT_TRUE(wallet.UnlockWithPassphrase("new"));
    // From locked, it ends locked.
    wallet.Lock();
    EXPECT_TRUE(wallet.ChangePassphrase("new", "newer"));
    EXPECT_TRUE(wallet.IsLocked());

    // On file too: after a restart the newest passphrase opens the wallet.
    ptestwallet.reset();
    std::unique_ptr<CWallet> preloaded = Reloaded();
    EXPECT_FALSE(preloaded->UnlockWithPassphrase("new"));
    EXPECT_TRUE(preloaded->UnlockWithPassphrase("newer"));
}

TEST_F(WalletEncryptionTest, FailedMasterKeyWriteKeepsTheOldPassphrase)
{
    CTestWallet& wallet = *ptestwallet;
    mapArgValues["-keypool"] = "2";
    ASSERT_TRUE(wallet.EncryptWithPassphrase("old"));
    const CMasterKey kBefore = MasterKeyRecords(wallet).at(1);

    wallet.fFailMasterKeyWrites = true;
    EXPECT_FALSE(wallet.ChangePassphrase("old", "new"));
    EXPECT_TRUE(wallet.IsLocked());
    const CMasterKey kKept = MasterKeyRecords(wallet).at(1);
    EXPECT_EQ(kKept.vchCryptedKey, kBefore.vchCryptedKey);
    EXPECT_EQ(kKept.nDeriveIterations, kBefore.nDeriveIterations);
    EXPECT_FALSE(wallet.UnlockWithPassphrase("new"));
    EXPECT_TRUE(wallet.UnlockWithPassphrase("old"));

    ptestwallet.reset();
    std::unique_ptr<CWallet> preloaded = Reloaded();
    EXPECT_FALSE(preloaded->UnlockWithPassphrase("new"));
    EXPECT_TRUE(preloaded->UnlockWithPassphrase("old"));
}

// When the master key cannot be stored, the encryption stops before any key is touched and takes
// the new master key back out of memory.
TEST_F(WalletEncryptionTest, FailedMasterKeyWriteStopsTheEncryption)
{
    CTestWallet& wallet = *ptestwallet;
    mapArgValues["-keypool"] = "2";
    ASSERT_TRUE(wallet.TopUpKeyPool());
    const auto vBefore = DumpRecordsHex();
    wallet.fFailMasterKeyWrites = true;
    EXPECT_FALSE(wallet.EncryptWithPassphrase("p"));
    EXPECT_FALSE(wallet.IsEncrypted());
    EXPECT_TRUE(MasterKeyRecords(wallet).empty());
    EXPECT_EQ(HighestMasterKeyId(wallet), 0u);
    {
        LOCK(wallet.cs_wallet);
        EXPECT_EQ(wallet.pEncryptionDB, nullptr);
    }
    EXPECT_EQ(DumpRecordsHex(), vBefore);

    // And a later attempt that can write succeeds with id 1.
    wallet.fFailMasterKeyWrites = false;
    EXPECT_TRUE(wallet.EncryptWithPassphrase("p"));
    EXPECT_EQ(HighestMasterKeyId(wallet), 1u);
    EXPECT_EQ(RecordCounts()["mkey"], 1);
}

// Measured times of zero, below zero (a clock set back) or far above the target never give fewer
// than 25000 rounds nor a count that would stall the derivation.
TEST(WalletRoundTuningTest, EstimatesStayWithinBounds)
{
    struct Case
    {
        double nRounds;
        int64_t nMillis;
        unsigned int nEstimate, nAverage;
    };
    const std::vector<Case> cases = {
        {25000, 50, 50000, 37500},
        {200000, 100, 200000, 200000},
        {200000, 400, 50000, 125000},
        {25000, 1000, 25000, 25000}, // a slow machine gets the floor
        {25000, 1, 2500000, 1262500},
        {25000, 0, 2500000, 1262500},  // a clock that did not advance counts as 1 ms
        {25000, -7, 2500000, 1262500}, // nor one set back
        {2000000, 0, MAX_DERIVE_ROUNDS, MAX_DERIVE_ROUNDS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nRounds << " in " << c.nMillis << " ms");
        EXPECT_EQ(EstimateDeriveRounds(c.nRounds, c.nMillis), c.nEstimate);
        EXPECT_EQ(AverageDeriveRounds((unsigned int)c.nRounds, c.nMillis), c.nAverage);
    }
}

// The encryption tunes from 25000 rounds and averages with a second measurement.
TEST(WalletRoundTuningTest, EncryptionMeasuresTwice)
{
    mapArgValues["-keypool"] = "0";
    CTestWallet wallet;
    wallet.nFakeMillis = 50;
    ASSERT_TRUE(wallet.EncryptWithPassphrase("p"));
    EXPECT_EQ(wallet.vTimedRounds, std::vector<unsigned int>({25000, 50000}));
    EXPECT_EQ(MasterKeyRecords(wallet).at(1).nDeriveIterations, 75000u);
    mapArgValues.erase("-keypool");
}

} // namespace
