/*
 * Checks a key store that goes from plain keys to encrypted ones and can then be locked and
 * unlocked with a master key. A derived store stands in for the wallet: encrypted keys pass
 * through its AddCryptedKey, where a test can make one fail, and it counts the status signals.
 * Tests build a store, often with three plain keys, encrypt it, and compare what it gives out
 * while locked and unlocked with copies kept outside. Encrypted entries made by hand cover damaged
 * and mismatched records.
 */
#include "script/cryptokeystore.h"

#include "crypto/hash.h"
#include "key/crypter.h"
#include "script/testkeys.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using testkeys::NewKey;

namespace {
// 32 bytes of repeatable master key: byte i is c + 13 * i, cut to 8 bits. Two different values of
// c give keys that differ in each byte, so Material(0x41) is a wrong key for a store encrypted
// with Material(0x40).
CSecureBytes Material(unsigned char c)
{
    CSecureBytes v(32);
    for (size_t i = 0; i < v.size(); i++)
        v[i] = static_cast<unsigned char>(c + i * 13);
    return v;
}

// Makes the ciphertext outside the store, with the double hash of the public key as the IV. The
// secret need not belong to the public key, which lets a test build an entry whose two halves do
// not match.
std::vector<unsigned char> EncryptFor(const CSecureBytes& vMasterKey, const CKeySecret& vchSecret,
                                      const CPublicKey& vchPubKey)
{
    std::vector<unsigned char> vchCrypted;
    EXPECT_TRUE(EncryptKeySecret(vMasterKey, vchSecret, DoubleSha256(vchPubKey.begin(), vchPubKey.end()),
                                 vchCrypted));
    return vchCrypted;
}

// Drops the compressed flag, so two keys that differ only in that form give the same secret. Tests
// that care about the form compare it separately.
CKeySecret SecretOf(const CKey& key)
{
    bool fCompressed = false;
    return key.GetSecret(fCompressed);
}

// A store as the wallet derives it: it counts the encrypted keys handed to its override and the
// status signals, and lets the tests look at both key maps.
class TestCryptoKeyStore : public CCryptoKeyStore
{
public:
    // Counts only the keys that the base class accepted; a refused or thrown call leaves it as it
    // was.
    int nCryptedKeyCalls = 0;
    int nSignals = 0;
    // The call (counting from 1) that the override refuses, as a wallet that cannot write the
    // record does; 0 refuses none. With fThrowWhenRefusing it throws instead of giving false.
    int nRefusedCall = 0;
    bool fThrowWhenRefusing = false;
    bool fLockFreeDuringSignal = false;

    TestCryptoKeyStore()
    {
        // The handler runs inside the call that fires the signal, so the tests can read the counts
        // as soon as Lock or Unlock returns.
        NotifyKeyStoreStatusChanged.connect([this](CCryptoKeyStore* pstore) {
            EXPECT_EQ(pstore, this);
            nSignals++;
            // The signal fires after cs_KeyStore is released: another thread can take it.
            bool fTaken = false;
            // The lock is tried from another thread because the answer of the calling thread would
            // prove nothing: it might hold the lock already and be let in again. Joining at once
            // makes the captured local safe to use and the result ready for the next line.
            std::thread([&] {
                if (cs_KeyStore.try_lock()) {
                    fTaken = true;
                    cs_KeyStore.unlock();
                }
            }).join();
            fLockFreeDuringSignal = fTaken;
        });
    }

    bool AddCryptedKey(const CPublicKey& vchPubKey,
                       const std::vector<unsigned char>& vchCryptedSecret) override
    {
        // The call about to be made is one more than the number accepted so far. With nRefusedCall
        // at 3, two keys are taken and the third is refused.
        if (nRefusedCall != 0 && nCryptedKeyCalls + 1 == nRefusedCall) {
            // Cleared before the refusal, also when it throws, so it strikes once and a retry on
            // the same store goes through.
            nRefusedCall = 0;
            if (fThrowWhenRefusing) throw std::runtime_error("cannot write the key record");
            return false;
        }
        // The base class stores the key first and the count follows, so nCryptedKeyCalls does not
        // run ahead of what the store holds.
        if (!CCryptoKeyStore::AddCryptedKey(vchPubKey, vchCryptedSecret)) return false;
        nCryptedKeyCalls++;
        return true;
    }

    size_t PlainKeyCount() const
    {
        LOCK(cs_KeyStore);
        return mapKeys.size();
    }
    size_t CryptedKeyCount() const
    {
        LOCK(cs_KeyStore);
        return mapCryptedKeys.size();
    }
    // Gives the ciphertext half of the stored pair. at() throws for an unknown identifier, so a
    // wrong one ends the test instead of adding an empty entry.
    std::vector<unsigned char> CryptedSecret(const CKeyID& keyID) const
    {
        LOCK(cs_KeyStore);
        return mapCryptedKeys.at(keyID).second;
    }
};

// A store holding three plain keys (one compressed), with the keys kept for comparison.
struct ThreeKeys
{
    TestCryptoKeyStore store;
    std::map<CKeyID, CKey> mapKeys;

    ThreeKeys()
    {
        // Both forms of public key are present, so a store that loses the compressed flag is
        // caught. EXPECT is used because the ASSERT macros return from the function and cannot
        // stand in a constructor.
        for (bool fCompressed : {false, true, false}) {
            const CKey key = NewKey(fCompressed);
            EXPECT_TRUE(store.AddKey(key));
            mapKeys[GetKeyID(key.GetPubKey())] = key;
        }
    }
};
} // namespace

TEST(CryptoKeyStoreTest, FreshStoreLocksIntoEncryptedMode)
{
    TestCryptoKeyStore store;
    EXPECT_FALSE(store.IsEncrypted());
    EXPECT_FALSE(store.IsLocked());
    // Locking a store that holds no keys is what turns encryption on. From then on a plain key is
    // refused while the store is locked, as the last check of this test shows.
    EXPECT_TRUE(store.Lock());
    EXPECT_TRUE(store.IsEncrypted());
    EXPECT_TRUE(store.IsLocked());
    EXPECT_EQ(store.nSignals, 1);
    EXPECT_TRUE(store.fLockFreeDuringSignal);
    EXPECT_FALSE(store.AddKey(NewKey(false)));
}

TEST(CryptoKeyStoreTest, UnlockOfAStoreWithoutEncryptedKeysAcceptsAnyMaterial)
{
    TestCryptoKeyStore plain;
    // With no encrypted key there is nothing to try the material on, so any is taken. The call
    // also turns a plain, empty store into an encrypted one.
    EXPECT_TRUE(plain.Unlock(Material(1)));
    EXPECT_TRUE(plain.IsEncrypted());
    EXPECT_FALSE(plain.IsLocked());
    EXPECT_EQ(plain.nSignals, 1);

    TestCryptoKeyStore locked;
    ASSERT_TRUE(locked.Lock());
    EXPECT_TRUE(locked.Unlock(Material(2)));
    EXPECT_FALSE(locked.IsLocked());
    // One signal for Lock and one for Unlock.
    EXPECT_EQ(locked.nSignals, 2);
}

TEST(CryptoKeyStoreTest, StoreWithPlainKeysRefusesToLockUnlockOrTakeEncryptedKeys)
{
    ThreeKeys three;
    TestCryptoKeyStore& store = three.store;
    const CKey key = NewKey(false);
    EXPECT_FALSE(store.Lock());
    EXPECT_FALSE(store.Unlock(Material(1)));
    // The bytes are not a real ciphertext, which does not matter here: the store refuses because
    // it holds plain keys, before the contents could count. Plain and encrypted keys must not be
    // mixed in one store.
    EXPECT_FALSE(store.AddCryptedKey(key.GetPubKey(), std::vector<unsigned char>(48, 1)));
    EXPECT_FALSE(store.MarkCrypted());
    EXPECT_FALSE(store.IsEncrypted());
    EXPECT_FALSE(store.IsLocked());
    EXPECT_EQ(store.nSignals, 0);
    // The refusal comes from the base class, so the attempt is not counted.
    EXPECT_EQ(store.nCryptedKeyCalls, 0);
    EXPECT_EQ(store.PlainKeyCount(), 3u);
    // Plain mode behaves as the plain store.
    for (const auto& [keyID, keyExpected] : three.mapKeys) {
        CKey found;
        ASSERT_TRUE(store.LookupKey(keyID, found));
        EXPECT_EQ(found.GetPubKey(), keyExpected.GetPubKey());
    }
}

TEST(CryptoKeyStoreTest, EncryptLockAndUnlockThreeKeys)
{
    ThreeKeys three;
    TestCryptoKeyStore& store = three.store;
    std::set<CKeyID> setBefore;
    store.ListKeyIDs(setBefore);
    ASSERT_EQ(setBefore.size(), 3u);

    const CSecureBytes vMasterKey = Material(0x40);
    ASSERT_TRUE(store.EncryptAllKeys(vMasterKey));
    EXPECT_TRUE(store.IsEncrypted());
    // Encrypting does not leave the store open: the master key has to be given again through
    // Unlock before private keys come out.
    EXPECT_TRUE(store.IsLocked());
    EXPECT_EQ(store.PlainKeyCount(), 0u);
    EXPECT_EQ(store.CryptedKeyCount(), 3u);
    EXPECT_EQ(store.nCryptedKeyCalls, 3); // every key went through the override
    EXPECT_EQ(store.nSignals, 0);         // the wallet fires it when its encryption is done
    // A second encryption is refused even with the same key, since the store is already in
    // encrypted mode.
    EXPECT_FALSE(store.EncryptAllKeys(vMasterKey));

    // The set starts with an identifier the store does not hold, so equality below shows that
    // ListKeyIDs replaces the contents of the set and does not add to them.
    std::set<CKeyID> setAfter = {CKeyID(uint160(5))};
    store.ListKeyIDs(setAfter);
    EXPECT_EQ(setAfter, setBefore);

    // Locked: public keys yes, private keys no.
    for (const auto& [keyID, keyExpected] : three.mapKeys) {
        EXPECT_TRUE(store.HasKey(keyID));
        CPublicKey vchPubKey;
        ASSERT_TRUE(store.LookupPubKey(keyID, vchPubKey));
        EXPECT_EQ(vchPubKey, keyExpected.GetPubKey());
        CKey found;
        EXPECT_FALSE(store.LookupKey(keyID, found));
        CKeySecret vchSecret;
        bool fCompressed = false;
        EXPECT_FALSE(store.LookupSecret(keyID, vchSecret, fCompressed));
    }
    // A new key would have to be encrypted, and a locked store has no master key to do it with.
    EXPECT_FALSE(store.AddKey(NewKey(true)));

    // Wrong material: refused, nothing fires.
    EXPECT_FALSE(store.Unlock(Material(0x41)));
    // Material of the wrong length is turned down like a wrong key: the store stays locked and no
    // signal is sent.
    EXPECT_FALSE(store.Unlock(CSecureBytes()));
    EXPECT_FALSE(store.Unlock(CSecureBytes(31, 0x40)));
    EXPECT_TRUE(store.IsLocked());
    EXPECT_EQ(store.nSignals, 0);

    // Right material: unlocked once.
    ASSERT_TRUE(store.Unlock(vMasterKey));
    EXPECT_FALSE(store.IsLocked());
    EXPECT_EQ(store.nSignals, 1);
    EXPECT_TRUE(store.fLockFreeDuringSignal);
    for (const auto& [keyID, keyExpected] : three.mapKeys) {
        CKey found;
        ASSERT_TRUE(store.LookupKey(keyID, found));
        EXPECT_EQ(found.IsCompressed(), keyExpected.IsCompressed());
        EXPECT_EQ(found.GetPubKey(), keyExpected.GetPubKey());
        EXPECT_EQ(SecretOf(found), SecretOf(keyExpected));
        CKeySecret vchSecret;
        // Set to the wrong answer beforehand, so the check below passes only if LookupSecret
        // writes the flag.
        bool fCompressed = !keyExpected.IsCompressed();
        ASSERT_TRUE(store.LookupSecret(keyID, vchSecret, fCompressed));
        EXPECT_EQ(vchSecret, SecretOf(keyExpected));
        EXPECT_EQ(fCompressed, keyExpected.IsCompressed());
    }

    // Wrong material on an unlocked store keeps what it holds.
    EXPECT_FALSE(store.Unlock(Material(0x41)));
    EXPECT_FALSE(store.IsLocked());
    EXPECT_EQ(store.nSignals, 1);

    // A key added while unlocked is encrypted and handed to the override.
    const CKey added = NewKey(true);
    ASSERT_TRUE(store.AddKey(added));
    // Three calls from EncryptAllKeys and one for this key, so the count reaches 4.
    EXPECT_EQ(store.nCryptedKeyCalls, 4);
    EXPECT_EQ(store.PlainKeyCount(), 0u);
    // A 32-byte secret takes 48 bytes once encrypted, because the cipher pads it up by a further
    // 16-byte block.
    EXPECT_EQ(store.CryptedSecret(GetKeyID(added.GetPubKey())).size(), 48u);

    // Lock forgets the material.
    ASSERT_TRUE(store.Lock());
    EXPECT_TRUE(store.IsLocked());
    EXPECT_EQ(store.nSignals, 2);
    CKey found;
    // Locking takes away only the private side: the lookup of the key fails, while the store still
    // knows that it has it.
    EXPECT_FALSE(store.LookupKey(GetKeyID(added.GetPubKey()), found));
    EXPECT_TRUE(store.HasKey(GetKeyID(added.GetPubKey())));

    ASSERT_TRUE(store.Unlock(vMasterKey));
    ASSERT_TRUE(store.LookupKey(GetKeyID(added.GetPubKey()), found));
    EXPECT_EQ(found.GetPubKey(), added.GetPubKey());
    // Unlock, Lock and Unlock again make three; the refused attempts in between added none.
    EXPECT_EQ(store.nSignals, 3);
}

TEST(CryptoKeyStoreTest, FailedEncryptAllKeysLeavesThePlainStoreAndCanBeRetried)
{
    // One way for EncryptAllKeys to fail: by its material, by a refused key, or by an exception
    // from the override. nRefusedCall and fThrow are handed to the store before the call.
    struct Case
    {
        const char* pszWhat;
        CSecureBytes vMasterKey;
        int nRefusedCall;
        bool fThrow;
    };
    const Case cases[] = {
        {"material of 31 bytes", CSecureBytes(31, 0x40), 0, false},
        {"empty material", CSecureBytes(), 0, false},
        {"first key refused", Material(0x40), 1, false},
        {"last key refused", Material(0x40), 3, false},
        {"second key throws", Material(0x40), 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        ThreeKeys three;
        TestCryptoKeyStore& store = three.store;
        store.nRefusedCall = c.nRefusedCall;
        store.fThrowWhenRefusing = c.fThrow;
        // The exception has to reach the caller, and the store must be as whole afterwards as when
        // false is returned.
        if (c.fThrow)
            EXPECT_THROW(store.EncryptAllKeys(c.vMasterKey), std::runtime_error);
        else
            EXPECT_FALSE(store.EncryptAllKeys(c.vMasterKey));

        // Plain as before: every key still held, and its private key given out.
        EXPECT_FALSE(store.IsEncrypted());
        EXPECT_FALSE(store.IsLocked());
        EXPECT_EQ(store.PlainKeyCount(), 3u);
        // When the last key is refused, two have already passed the override, so a count of 0
        // shows that those two were dropped again and not left beside the plain ones.
        EXPECT_EQ(store.CryptedKeyCount(), 0u);
        std::set<CKeyID> setIDs;
        store.ListKeyIDs(setIDs);
        EXPECT_EQ(setIDs.size(), 3u);
        for (const auto& [keyID, keyExpected] : three.mapKeys) {
            EXPECT_TRUE(store.HasKey(keyID));
            CKey found;
            ASSERT_TRUE(store.LookupKey(keyID, found));
            EXPECT_EQ(SecretOf(found), SecretOf(keyExpected));
            EXPECT_EQ(found.IsCompressed(), keyExpected.IsCompressed());
        }

        // A retry with good material and nothing refused encrypts all three.
        const CSecureBytes vMasterKey = Material(0x40);
        // Works on the same store with no reset by the test, because the refusal clears itself
        // after it has struck.
        ASSERT_TRUE(store.EncryptAllKeys(vMasterKey));
        EXPECT_TRUE(store.IsEncrypted());
        EXPECT_EQ(store.PlainKeyCount(), 0u);
        EXPECT_EQ(store.CryptedKeyCount(), 3u);
        ASSERT_TRUE(store.Unlock(vMasterKey));
        for (const auto& [keyID, keyExpected] : three.mapKeys) {
            CKey found;
            ASSERT_TRUE(store.LookupKey(keyID, found));
            EXPECT_EQ(SecretOf(found), SecretOf(keyExpected));
        }
    }
}

TEST(CryptoKeyStoreTest, EncryptedSecretsUseThePublicKeyHashAsIV)
{
    ThreeKeys three;
    const CSecureBytes vMasterKey = Material(0x10);
    ASSERT_TRUE(three.store.EncryptAllKeys(vMasterKey));
    // The store's ciphertext must match, byte for byte, one made from the same three inputs. If
    // the choice of IV changed, secrets encrypted earlier would no longer decrypt to the right
    // bytes.
    for (const auto& [keyID, key] : three.mapKeys)
        EXPECT_EQ(three.store.CryptedSecret(keyID), EncryptFor(vMasterKey, SecretOf(key), key.GetPubKey()));
}

TEST(CryptoKeyStoreTest, UnlockChecksOnlyTheFirstEncryptedKey)
{
    const CSecureBytes vMasterKey = Material(0x22);
    // An entry whose public key is A's but whose secret is B's.
    const CKey keyA = NewKey(false);
    const CKey keyB = NewKey(false);
    const CKeyID idA = GetKeyID(keyA.GetPubKey());

    {
        // As the first (only) entry it makes Unlock fail.
        TestCryptoKeyStore store;
        ASSERT_TRUE(
            store.AddCryptedKey(keyA.GetPubKey(), EncryptFor(vMasterKey, SecretOf(keyB), keyA.GetPubKey())));
        EXPECT_TRUE(store.IsEncrypted());
        // The ciphertext decrypts without trouble, but the secret is B's and its public key is not
        // A's. Unlock compares the two and refuses, although the master key is right.
        EXPECT_FALSE(store.Unlock(vMasterKey));
        EXPECT_TRUE(store.IsLocked());
    }

    // Behind a sound entry with a smaller identifier, Unlock succeeds, and LookupKey of the
    // mismatched entry gives a key whose public key is not the stored one.
    CKey keyGood;
    // Keys are drawn until one has an identifier below A's, because the entry that Unlock tries is
    // the first in order of identifier.
    do
        keyGood = NewKey(true);
    while (!(GetKeyID(keyGood.GetPubKey()) < idA));
    TestCryptoKeyStore store;
    // The mismatched entry is added first on purpose: Unlock still succeeds below, so the order of
    // adding does not decide which entry is tried.
    ASSERT_TRUE(
        store.AddCryptedKey(keyA.GetPubKey(), EncryptFor(vMasterKey, SecretOf(keyB), keyA.GetPubKey())));
    ASSERT_TRUE(store.AddCryptedKey(keyGood.GetPubKey(),
                                    EncryptFor(vMasterKey, SecretOf(keyGood), keyGood.GetPubKey())));
    ASSERT_TRUE(store.Unlock(vMasterKey));
    CKey found;
    // The lookup derives the key from the decrypted secret and does not compare it with the stored
    // public key, so success here does not prove that the key belongs to the identifier asked for.
    ASSERT_TRUE(store.LookupKey(idA, found));
    EXPECT_EQ(found.GetPubKey(), keyB.GetPubKey());
    EXPECT_NE(found.GetPubKey(), keyA.GetPubKey());
    CPublicKey vchStored;
    ASSERT_TRUE(store.LookupPubKey(idA, vchStored));
    EXPECT_EQ(vchStored, keyA.GetPubKey());
}

TEST(CryptoKeyStoreTest, AddCryptedKeyTwiceKeepsTheSecond)
{
    TestCryptoKeyStore store;
    const CKey key = NewKey(true);
    const std::vector<unsigned char> vchFirst(48, 1);
    const std::vector<unsigned char> vchSecond(48, 2);
    // Neither ciphertext is real. They are accepted because adding an encrypted key only stores
    // it; decryption waits until the store is unlocked or asked for the key.
    ASSERT_TRUE(store.AddCryptedKey(key.GetPubKey(), vchFirst));
    ASSERT_TRUE(store.AddCryptedKey(key.GetPubKey(), vchSecond));
    EXPECT_EQ(store.CryptedKeyCount(), 1u);
    EXPECT_EQ(store.CryptedSecret(GetKeyID(key.GetPubKey())), vchSecond);
    EXPECT_TRUE(store.IsLocked()); // added while locked, nothing decrypted
}

TEST(CryptoKeyStoreTest, LookupKeyFollowsTheStoredPublicKeyForm)
{
    const CSecureBytes vMasterKey = Material(0x33);
    const CKey uncompressed = NewKey(false);
    TestCryptoKeyStore store;
    ASSERT_TRUE(store.AddCryptedKey(
        uncompressed.GetPubKey(), EncryptFor(vMasterKey, SecretOf(uncompressed), uncompressed.GetPubKey())));
    ASSERT_TRUE(store.Unlock(vMasterKey));

    // An out key that was compressed before does not make the stored key compressed.
    CKey out = NewKey(true);
    // The key object is reused with the compressed form already set. The lookup must take the form
    // from the stored public key, or the key would come out with a different public key and
    // identifier.
    ASSERT_TRUE(store.LookupKey(GetKeyID(uncompressed.GetPubKey()), out));
    EXPECT_FALSE(out.IsCompressed());
    EXPECT_EQ(out.GetPubKey(), uncompressed.GetPubKey());
}

TEST(CryptoKeyStoreTest, DecryptionsThatAreNotThirtyTwoBytesAreRefused)
{
    // An entry whose ciphertext decrypts (valid padding) to 16 bytes.
    const CSecureBytes vMasterKey = Material(0x44);
    const CKey key = NewKey(false);
    const CPublicKey vchPubKey = key.GetPubKey();
    std::vector<unsigned char> vchShort;
    // 16 bytes encrypt and decrypt properly, so only a check on the length of the result can tell
    // that this is no private key.
    ASSERT_TRUE(EncryptKeySecret(vMasterKey, CKeySecret(16, 0x55),
                                 DoubleSha256(vchPubKey.begin(), vchPubKey.end()), vchShort));
    TestCryptoKeyStore store;
    ASSERT_TRUE(store.AddCryptedKey(vchPubKey, vchShort));
    EXPECT_FALSE(store.Unlock(vMasterKey));

    // Behind another sound first entry, the lookup of that entry fails.
    CKey keyGood;
    // Again a sound key with a smaller identifier is needed, so that Unlock tries that one and the
    // short entry is met only by its own lookup.
    do
        keyGood = NewKey(false);
    while (!(GetKeyID(keyGood.GetPubKey()) < GetKeyID(vchPubKey)));
    ASSERT_TRUE(store.AddCryptedKey(keyGood.GetPubKey(),
                                    EncryptFor(vMasterKey, SecretOf(keyGood), keyGood.GetPubKey())));
    ASSERT_TRUE(store.Unlock(vMasterKey));
    CKey found;
    EXPECT_FALSE(store.LookupKey(GetKeyID(vchPubKey), found));
    // One bad entry does not spoil the others: the sound key still comes out of the same unlocked
    // store.
    EXPECT_TRUE(store.LookupKey(GetKeyID(keyGood.GetPubKey()), found));
}

TEST(CryptoKeyStoreTest, PassphraseToUnlockedStore)
{
    // The way the wallet unlocks: passphrase -> master-key record -> master key -> Unlock.
    ThreeKeys three;
    const CSecureBytes vMasterKey = Material(0x66);
    CMasterKey masterKey;
    masterKey.vchSalt = {1, 2, 3, 4, 5, 6, 7, 8};
    masterKey.nDeriveIterations = 100;
    {
        // This crypter, keyed by the passphrase, encrypts only the master key, and the master key
        // encrypts the private keys. The salt and the iteration count have to be kept with the
        // result, since the same key is derived from them again below.
        CKeyCrypter crypter;
        ASSERT_TRUE(crypter.SetKeyFromPassphrase(LockedString("open sesame"), masterKey.vchSalt,
                                                 masterKey.nDeriveIterations, masterKey.nDerivationMethod));
        ASSERT_TRUE(crypter.Encrypt(vMasterKey, masterKey.vchCryptedKey));
    }
    ASSERT_TRUE(three.store.EncryptAllKeys(vMasterKey));

    // The right passphrase comes first, so the two wrong ones are tried on a store that is already
    // open.
    for (const char* pszPassphrase : {"open sesame", "open sesame!", ""}) {
        CKeyCrypter crypter;
        ASSERT_TRUE(crypter.SetKeyFromPassphrase(LockedString(pszPassphrase), masterKey.vchSalt,
                                                 masterKey.nDeriveIterations, masterKey.nDerivationMethod));
        CSecureBytes vDecrypted;
        // A wrong passphrase can fail at either step: usually the padding does not fit and Decrypt
        // refuses, but should it fit by chance, Unlock still finds that the material opens no key.
        const bool fUnlocked =
            crypter.Decrypt(masterKey.vchCryptedKey, vDecrypted) && three.store.Unlock(vDecrypted);
        EXPECT_EQ(fUnlocked, std::string(pszPassphrase) == "open sesame") << pszPassphrase;
    }
    EXPECT_FALSE(three.store.IsLocked());
    // Only the first round sent a signal, and the wrong passphrases after it did not lock the
    // store again.
    EXPECT_EQ(three.store.nSignals, 1);
}
