// The wallet's version rules, key generation, and the key-store operations that also reach the
// wallet file.

#include "wallet/wallettestfile.h"
#include "common/walletreads.h"

#include "chain/chainlocator.h"
#include "chain/walletregistry.h"
#include "crypto/hash.h"
#include "key/key.h"
#include "script/script.h"
#include "script/standard.h"
#include "util/sync.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace wallettest;

namespace {

using WalletKeysTest = WalletFileTest;

// Checks that what a wallet holds in memory and what its file holds agree after each version or
// key operation. The cases on wallet.dat act through a wallet object and then read the records
// back by key, or plant a record through CWalletDB first and watch the wallet meet it. Wallets
// built without a file name cover the rules that need no storage: the version bounds and the lock
// order, in which cs_wallet comes before cs_KeyStore.
TEST(WalletVersionTest, MaximumNeverBelowTheCurrentVersion)
{
    CWallet wallet;
    EXPECT_EQ(CurrentVersion(wallet), VERSION_BASE);
    EXPECT_EQ(MaxAllowedVersion(wallet), VERSION_BASE);
    {
        // Setting the field directly leaves the maximum at VERSION_BASE, so the refusal of 39999
        // below comes from comparing with the current version. The bound is inclusive: 40000
        // itself is accepted.
        LOCK(wallet.cs_wallet);
        wallet.nCurrentVersion = 40000;
    }
    EXPECT_FALSE(wallet.SetMaxAllowedVersion(39999));
    EXPECT_EQ(MaxAllowedVersion(wallet), VERSION_BASE);
    EXPECT_TRUE(wallet.SetMaxAllowedVersion(40000));
    EXPECT_EQ(MaxAllowedVersion(wallet), 40000);
    std::string strName;
    EXPECT_FALSE(wallet.GetFileName(strName));
}

// Which records a raise writes, and where an explicit raise past the maximum lands.
TEST_F(WalletKeysTest, RaiseMinVersionRules)
{
    struct Case
    {
        const char* name;
        int nCurrent, nMax, nRequest;
        bool fExplicit;
        int nCurrentAfter, nMaxAfter;
        bool fSetting, fMinVersion;
    };
    // A plain request past the maximum lifts the maximum with it: 10500/10500 asked for 40000
    // gives 40000/40000. An explicit one past the maximum lands on 60000 instead, while under a
    // maximum of 70100 the same explicit 40000 stands as asked.
    const std::vector<Case> cases = {
        {"to 40000: setting only", 10500, 10500, 40000, false, 40000, 40000, true, false},
        {"to 60000: both records", 10500, 10500, 60000, false, 60000, 60000, true, true},
        {"explicit past the maximum goes to 60000", 10500, 10500, 40000, true, 60000, 60000, true, true},
        {"explicit within the maximum", 10500, 70100, 40000, true, 40000, 70100, true, false},
        {"not above the current version", 40000, 40000, 40000, false, 40000, 40000, false, false},
        {"below 40000: nothing written", 10500, 10500, 20000, false, 20000, 20000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The cases share one file, so records left by an earlier case would satisfy or spoil
            // the reads of a later one. The inner block destroys the database object before the
            // wallet is built.
            CWalletDB walletdb("wallet.dat", "r+");
            walletdb.Erase(std::make_pair(std::string("setting"), std::string("addrIncoming")));
            walletdb.Erase(std::string("minversion"));
        }
        CWallet wallet("wallet.dat");
        {
            LOCK(wallet.cs_wallet);
            wallet.nCurrentVersion = c.nCurrent;
            wallet.nMaxAllowedVersion = c.nMax;
        }
        // The result is true even when there is nothing to raise, as in the 40000 to 40000 case,
        // so it doesn't tell whether a record was written.
        EXPECT_TRUE(wallet.RaiseMinVersion(c.nRequest, nullptr, c.fExplicit));
        EXPECT_EQ(CurrentVersion(wallet), c.nCurrentAfter);
        EXPECT_EQ(MaxAllowedVersion(wallet), c.nMaxAfter);

        int nSetting = 0;
        EXPECT_EQ(ReadRecord(std::make_pair(std::string("setting"), std::string("addrIncoming")), nSetting),
                  c.fSetting);
        // The setting record holds 70100 whatever version was reached, while minversion holds the
        // version itself: a raise to 60000 stores 70100 in one and 60000 in the other.
        if (c.fSetting) {
            EXPECT_EQ(nSetting, 70100);
        }
        int nMinVersion = 0;
        EXPECT_EQ(ReadRecord(std::string("minversion"), nMinVersion), c.fMinVersion);
        if (c.fMinVersion) {
            EXPECT_EQ(nMinVersion, c.nCurrentAfter);
        }
    }
}

TEST_F(WalletKeysTest, NewKeysAreCompressedOnlyFromVersion60000)
{
    const CPublicKey vchOld = pwallet->GenerateNewKey();
    EXPECT_EQ(vchOld.size(), 65u);
    EXPECT_EQ(CurrentVersion(*pwallet), VERSION_BASE);

    // Without this the second key would come out in the 65-byte form too. Generating under the
    // higher maximum also leaves the wallet's current version at 60000.
    ASSERT_TRUE(pwallet->SetMaxAllowedVersion(60000));
    const CPublicKey vchNew = pwallet->GenerateNewKey();
    EXPECT_EQ(vchNew.size(), 33u);
    EXPECT_EQ(CurrentVersion(*pwallet), 60000);

    for (const CPublicKey& vchPubKey : {vchOld, vchNew}) {
        EXPECT_TRUE(pwallet->HasKey(GetKeyID(vchPubKey)));
        CPrivKey vchPrivKey;
        // The record is looked up by the public key exactly as generated, and the key restored
        // from it must give back the same bytes. That also proves the form survives storage, since
        // a 33-byte and a 65-byte encoding never compare equal.
        ASSERT_TRUE(ReadRecord(std::make_pair(std::string("key"), vchPubKey), vchPrivKey));
        CKey key;
        ASSERT_TRUE(key.SetPrivKey(vchPrivKey));
        EXPECT_EQ(key.GetPubKey(), vchPubKey);
    }
    EXPECT_EQ(RecordCounts()["key"], 2);
}

// The "key", "ckey" and "cscript" records are written without overwriting: adding what the file
// already has gives false, and the store still holds it.
TEST_F(WalletKeysTest, AddingWhatTheFileHoldsFails)
{
    CKey key;
    key.MakeNewKey(true);
    {
        // Written past the wallet, so its key store doesn't know the key yet and the failure of
        // AddKey can only come from the file.
        CWalletDB walletdb("wallet.dat", "r+");
        ASSERT_TRUE(walletdb.WriteKeyRecord(key.GetPubKey(), key.GetPrivKey()));
    }
    EXPECT_FALSE(pwallet->AddKey(key));
    EXPECT_TRUE(pwallet->HasKey(GetKeyID(key.GetPubKey())));

    CScript script;
    script << OP_1;
    EXPECT_TRUE(pwallet->AddCScript(script));
    EXPECT_FALSE(pwallet->AddCScript(script));
    EXPECT_TRUE(pwallet->HasCScript(GetScriptID(script)));
    std::vector<unsigned char> vchScriptRead;
    // The record's key is the script's id converted to uint160, and its value reads back as a
    // plain byte vector.
    EXPECT_TRUE(
        ReadRecord(std::make_pair(std::string("cscript"), uint160(GetScriptID(script))), vchScriptRead));
    EXPECT_EQ(vchScriptRead, std::vector<unsigned char>(script.begin(), script.end()));

    std::vector<unsigned char> vchSecret(48, 0x5a);
    EXPECT_TRUE(pwallet->AddCryptedKey(key.GetPubKey(), vchSecret) == false); // plain keys held
    // A second wallet on the same file starts with an empty key store, since it is never loaded,
    // and so can accept encrypted keys where the first one refuses.
    CWallet walletEncrypted("wallet.dat");
    // A fresh key has no record in the file, so the first add succeeds and the second one fails on
    // the record the first has just written.
    CKey keyOther;
    keyOther.MakeNewKey(true);
    EXPECT_TRUE(walletEncrypted.AddCryptedKey(keyOther.GetPubKey(), vchSecret));
    EXPECT_FALSE(walletEncrypted.AddCryptedKey(keyOther.GetPubKey(), vchSecret));
    EXPECT_TRUE(walletEncrypted.HasKey(GetKeyID(keyOther.GetPubKey())));
}

// The loader's operations fill the store and write nothing.
TEST_F(WalletKeysTest, LoadOperationsWriteNoRecord)
{
    CKey key;
    key.MakeNewKey(false);
    EXPECT_TRUE(pwallet->LoadKey(key));
    CScript script;
    script << OP_2;
    EXPECT_TRUE(pwallet->LoadCScript(script));
    EXPECT_TRUE(pwallet->HasKey(GetKeyID(key.GetPubKey())));
    EXPECT_TRUE(pwallet->HasCScript(GetScriptID(script)));

    // The first wallet now holds a plain key and would refuse an encrypted one, so this part needs
    // its own object.
    CWallet walletEncrypted("wallet.dat");
    CKey keyOther;
    keyOther.MakeNewKey(true);
    EXPECT_TRUE(walletEncrypted.LoadCryptedKey(keyOther.GetPubKey(), std::vector<unsigned char>(48, 1)));
    EXPECT_TRUE(walletEncrypted.IsEncrypted());
    // Taking in the first encrypted key is enough to raise the version, even on the loading path.
    EXPECT_EQ(CurrentVersion(walletEncrypted), VERSION_ENCRYPTION);

    std::map<std::string, int> mapCounts = RecordCounts();
    EXPECT_EQ(mapCounts.count("key") + mapCounts.count("ckey") + mapCounts.count("cscript"), 0u);
    // The version raise itself is recorded.
    EXPECT_EQ(mapCounts["setting"], 1);
}

TEST_F(WalletKeysTest, DefaultKeyIsSetOnlyWhenWritten)
{
    const CPublicKey vchPubKey = pwallet->GenerateNewKey();
    EXPECT_TRUE(pwallet->ChangeDefaultKey(vchPubKey));
    EXPECT_EQ(DefaultPubKey(*pwallet), vchPubKey);
    CPublicKey vchRead;
    // The getter above shows the key in memory; this read shows that the same call also stored it.
    EXPECT_TRUE(ReadRecord(std::string("defaultkey"), vchRead));
    EXPECT_EQ(vchRead, vchPubKey);
}

// The chain reaches the wallet through its registry.
TEST_F(WalletKeysTest, BestBlockRecordThroughTheRegistry)
{
    // The registry is handed a raw pointer and is shared by the whole process, so the wallet must
    // be taken out again before the fixture destroys it.
    RegisterWallet(pwallet.get());
    CChainLocator locator;
    locator.vHave.push_back(uint256(7));
    WalletsSetBestChain(locator);
    UnregisterWallet(pwallet.get());
    EXPECT_TRUE(setpwalletRegistered.empty());
    CChainLocator locatorRead;
    ASSERT_TRUE(ReadRecord(std::string("bestblock"), locatorRead));
    EXPECT_EQ(locatorRead.vHave, locator.vHave);
}

// A key store that holds its own lock and calls back into the wallet would take cs_wallet after
// it: that order is refused at once.
TEST(WalletLockOrderDeathTest, CryptedKeyAddedUnderTheStoreLockAlone)
{
    CWallet wallet;
    CKey key;
    key.MakeNewKey(true);
    // The statement runs in a child process, so neither the held lock nor the abort reaches this
    // one. The wallet here stays unlocked and without keys, which the last call relies on: a plain
    // key in the store would make it refuse the encrypted one.
    EXPECT_DEATH(
        {
            LOCK(wallet.cs_KeyStore);
            wallet.AddCryptedKey(key.GetPubKey(), std::vector<unsigned char>(48, 1));
        },
        "Assertion");
    EXPECT_DEATH(
        {
            LOCK(wallet.cs_KeyStore);
            wallet.AddKey(key);
        },
        "Assertion");
    // With cs_wallet first the same call is fine.
    LOCK2(wallet.cs_wallet, wallet.cs_KeyStore);
    EXPECT_TRUE(wallet.AddCryptedKey(key.GetPubKey(), std::vector<unsigned char>(48, 1)));
}

} // namespace
