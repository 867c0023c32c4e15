/*
 * Adds keys and scripts to CBasicKeyStore and looks them up again by identifier, which for both is
 * the Hash160 of the bytes: the serialized public key or the script itself. Since the compressed
 * and uncompressed forms of a secret serialize differently, the form decides which entry is found.
 * Output variables mostly start with values that a correct call must replace on success and keep
 * on a miss. Tests that need the number of stored keys use a derived store that counts the map
 * under the store's lock.
 */
#include "script/keystore.h"

#include "crypto/hash.h"
#include "script/testkeys.h"
#include "util/strencodings.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using testkeys::NewKey;

namespace {
// A plain store that lets the tests look at its key map.
class InspectableKeyStore : public CBasicKeyStore
{
public:
    size_t KeyMapSize() const
    {
        // The map is read under the same lock that guards it in the store, so the method must not
        // be moved out of that scope.
        LOCK(cs_KeyStore);
        return mapKeys.size();
    }
};
} // namespace

TEST(BasicKeyStoreTest, AddingOneKeyTwiceKeepsOneEntry)
{
    InspectableKeyStore store;
    const CKey key = NewKey(false);
    EXPECT_TRUE(store.AddKey(key));
    // Adding a key that is already there is reported as success, not as an error.
    EXPECT_TRUE(store.AddKey(key));
    EXPECT_EQ(store.KeyMapSize(), 1u);
    EXPECT_TRUE(store.HasKey(GetKeyID(key.GetPubKey())));
}

TEST(BasicKeyStoreTest, BothFormsOfOneSecretAreTwoEntries)
{
    InspectableKeyStore store;
    const CKey uncompressed = NewKey(false);
    bool fCompressed = false;
    CKey compressedKey;
    // GetSecret writes the key's own form into fCompressed, but the literal true decides the form
    // here: same secret, different public key, hence a different identifier.
    compressedKey.SetSecret(uncompressed.GetSecret(fCompressed), true);
    const CKey& compressed = compressedKey;
    ASSERT_TRUE(store.AddKey(uncompressed));
    ASSERT_TRUE(store.AddKey(compressed));
    EXPECT_EQ(store.KeyMapSize(), 2u);

    // If the store lost the compression flag, the key found would have the other form's public key
    // and would no longer hash to the identifier it was found under.
    for (const CKey* pkey : {&uncompressed, &compressed}) {
        const CKeyID keyID = GetKeyID(pkey->GetPubKey());
        CKey found;
        ASSERT_TRUE(store.LookupKey(keyID, found));
        EXPECT_EQ(found.IsCompressed(), pkey->IsCompressed());
        EXPECT_EQ(found.GetPubKey(), pkey->GetPubKey());
        EXPECT_EQ(GetKeyID(found.GetPubKey()), keyID);
    }
}

TEST(BasicKeyStoreTest, AbsentIdentifiersLeaveTheOutArgumentsAlone)
{
    CBasicKeyStore store;
    store.AddKey(NewKey(true));
    CScript script;
    script.push_back(0x51);
    store.AddCScript(script);

    // The store already holds one key and one script, so these misses are tested against filled
    // maps and not just empty ones.
    const CKeyID absentKey(uint160(42));
    const CScriptID absentScript(uint160(43));
    EXPECT_FALSE(store.HasKey(absentKey));
    EXPECT_FALSE(store.HasCScript(absentScript));

    const CKey before = NewKey(true);
    // Starting from a real key shows whether a failed lookup clears or overwrites its output.
    CKey out(before);
    EXPECT_FALSE(store.LookupKey(absentKey, out));
    EXPECT_EQ(out.GetPubKey(), before.GetPubKey());

    CScript scriptOut;
    scriptOut.push_back(0x6a);
    EXPECT_FALSE(store.LookupCScript(absentScript, scriptOut));
    EXPECT_EQ(scriptOut.size(), 1u);
    EXPECT_EQ(scriptOut[0], 0x6a);

    CPublicKey vchPubKey(3, 7);
    EXPECT_FALSE(store.LookupPubKey(absentKey, vchPubKey));
    EXPECT_EQ(vchPubKey, CPublicKey(3, 7));
    CKeySecret vchSecret(2, 9);
    bool fCompressed = true;
    EXPECT_FALSE(store.LookupSecret(absentKey, vchSecret, fCompressed));
    EXPECT_EQ(vchSecret, CKeySecret(2, 9));
}

TEST(BasicKeyStoreTest, LookupKeyTakesTheStoredFlagAlone)
{
    CBasicKeyStore store;
    const CKey key = NewKey(false);
    store.AddKey(key);
    // The output starts with the opposite form, so a lookup that could set the flag but not clear
    // it would be caught.
    CKey out = NewKey(true); // compressed before the lookup
    ASSERT_TRUE(store.LookupKey(GetKeyID(key.GetPubKey()), out));
    EXPECT_FALSE(out.IsCompressed());
    EXPECT_EQ(out.GetPubKey(), key.GetPubKey());
}

TEST(BasicKeyStoreTest, ListKeyIDsGivesExactlyTheStoresIdsInOrder)
{
    CBasicKeyStore store;
    std::set<CKeyID> setExpected;
    for (int i = 0; i < 5; i++) {
        const CKey key = NewKey(i % 2 == 0);
        store.AddKey(key);
        setExpected.insert(GetKeyID(key.GetPubKey()));
    }
    // These two identifiers are not in the store and must be gone afterwards: ListKeyIDs replaces
    // the set's contents and does not add to them.
    std::set<CKeyID> setIDs = {CKeyID(uint160(1)), CKeyID(uint160(2))};
    store.ListKeyIDs(setIDs);
    EXPECT_EQ(setIDs, setExpected);
    // Ascending as 160-bit numbers.
    const CKeyID* pprev = nullptr;
    // Neighbours are compared with CompareTo, so the set's own ordering has to agree with it. The
    // pointer stays valid because the set is not changed during the loop.
    for (const CKeyID& id : setIDs) {
        if (pprev != nullptr) {
            EXPECT_LT(pprev->CompareTo(id), 0);
        }
        pprev = &id;
    }
}

TEST(BasicKeyStoreTest, PublicKeyAndSecretLookups)
{
    CBasicKeyStore store;
    for (bool fCompressed : {false, true}) {
        const CKey key = NewKey(fCompressed);
        store.AddKey(key);
        const CKeyID keyID = GetKeyID(key.GetPubKey());

        CPublicKey vchPubKey;
        ASSERT_TRUE(store.LookupPubKey(keyID, vchPubKey));
        // A compressed key is a prefix byte and one 32-byte coordinate, 33 bytes; an uncompressed
        // one carries both coordinates, 65 bytes.
        EXPECT_EQ(vchPubKey.size(), fCompressed ? 33u : 65u);
        EXPECT_EQ(CKeyID(Hash160(vchPubKey.begin(), vchPubKey.end())), keyID);

        CKeySecret vchSecret;
        // Starts as the wrong answer, so the check below fails if the lookup does not write the
        // flag.
        bool fCompressedOut = !fCompressed;
        ASSERT_TRUE(store.LookupSecret(keyID, vchSecret, fCompressedOut));
        EXPECT_EQ(vchSecret.size(), 32u);
        EXPECT_EQ(fCompressedOut, fCompressed);
        bool fIgnored = false;
        EXPECT_EQ(vchSecret, key.GetSecret(fIgnored));
    }
}

TEST(BasicKeyStoreTest, ScriptsAreKeptUnderTheirHash)
{
    CBasicKeyStore store;
    const CScript empty;
    // An empty script is a valid entry, filed under the hash of zero bytes.
    ASSERT_TRUE(store.AddCScript(empty));
    const std::vector<unsigned char> vchNothing;
    const CScriptID emptyID(Hash160(vchNothing.begin(), vchNothing.end()));
    EXPECT_TRUE(store.HasCScript(emptyID));
    CScript out;
    // The output is not empty beforehand, so finding the empty script must really replace its
    // contents.
    out.push_back(0x51);
    ASSERT_TRUE(store.LookupCScript(emptyID, out));
    EXPECT_TRUE(out.empty());

    CScript script;
    for (unsigned char c : HexToBytes("76a914000102030405060708090a0b0c0d0e0f1011121388ac"))
        script.push_back(c);
    ASSERT_TRUE(store.AddCScript(script));
    ASSERT_TRUE(store.AddCScript(script)); // replaces, stays one entry
    const CScriptID scriptID(Hash160(script.begin(), script.end()));
    ASSERT_TRUE(store.LookupCScript(scriptID, out));
    EXPECT_EQ(out, script);
}

TEST(BasicKeyStoreTest, PublicOnlyKeyThrowsAndStoresNothing)
{
    InspectableKeyStore store;
    CKey pubOnly;
    // With only the public half set, the key still has an identifier, which the last check uses to
    // prove that no entry was left behind.
    ASSERT_TRUE(pubOnly.SetPubKey(NewKey(true).GetPubKey()));
    EXPECT_THROW(store.AddKey(pubOnly), key_error);
    EXPECT_EQ(store.KeyMapSize(), 0u);
    EXPECT_FALSE(store.HasKey(GetKeyID(pubOnly.GetPubKey())));
}
