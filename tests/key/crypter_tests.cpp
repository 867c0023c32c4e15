/*
 * Checks passphrase key derivation, AES-256-CBC encryption, the encryption of key secrets and the
 * stored master key record. The tests do not read a derived key out of a crypter: they encrypt the
 * same plaintext with two crypters and compare the ciphertexts, which agree when key and IV agree.
 * A CKeyCrypter has to be keyed, by SetKey or SetKeyFromPassphrase, before Encrypt or Decrypt
 * succeeds, and a refused derivation leaves it unkeyed. The helpers build the reference side by
 * calling SHA-512 directly.
 */
#include "key/crypter.h"

#include "crypto/hash.h"
#include "key/key.h"
#include "serialize/streams.h"
#include "util/strencodings.h"

#include <gtest/gtest.h>

#include <openssl/sha.h>

#include <unistd.h>

#include <cstdlib>
#include <new>

#include <string>
#include <vector>

namespace {
// Eight bytes, the length the derivation accepts. The 0x00 inside would expose a derivation that
// stopped at a zero byte.
const std::vector<unsigned char> SALT = {0x5a, 0x17, 0x00, 0xfe, 0x33, 0x81, 0x02, 0x9c};

CSecureBytes SecureFromHex(const char* psz)
{
    std::vector<unsigned char> vch = HexToBytes(psz);
    return CSecureBytes(vch.begin(), vch.end());
}

CSecureBytes Bytes(size_t n, unsigned char c)
{
    return CSecureBytes(n, c);
}

// The key (bytes 0-31) and IV (bytes 32-47) of the passphrase derivation, computed by hand:
// D = SHA-512(passphrase || salt), then D = SHA-512(D) for each further round.
std::vector<unsigned char> DeriveByHand(const std::string& strPassphrase,
                                        const std::vector<unsigned char>& vchSalt, unsigned int nRounds)
{
    // Passphrase and salt are joined with no separator or length between them, so the salt starts
    // right after the last passphrase byte.
    std::vector<unsigned char> vchInput(strPassphrase.begin(), strPassphrase.end());
    vchInput.insert(vchInput.end(), vchSalt.begin(), vchSalt.end());
    unsigned char digest[SHA512_DIGEST_LENGTH];
    SHA512(vchInput.data(), vchInput.size(), digest);
    // Starts at 1 because the hash above is the first round: three rounds are that one plus two
    // here. Hashing in place works, as the input is consumed before the digest is written.
    for (unsigned int i = 1; i < nRounds; i++)
        SHA512(digest, sizeof(digest), digest);
    // Of the 64 digest bytes the last 16 are dropped.
    return std::vector<unsigned char>(digest, digest + 48);
}

// A crypter keyed with the hand-derived key and IV (IV padded to 32 bytes).
bool SetKeyByHand(CKeyCrypter& crypter, const std::string& strPassphrase, unsigned int nRounds)
{
    // The salt is fixed here, so the result can be compared only with a crypter that was derived
    // with SALT too.
    std::vector<unsigned char> vchDerived = DeriveByHand(strPassphrase, SALT, nRounds);
    CSecureBytes vchKey(vchDerived.begin(), vchDerived.begin() + 32);
    std::vector<unsigned char> vchIV(vchDerived.begin() + 32, vchDerived.end());
    // SetKey refuses a 16-byte IV. The zeros added are not used by the cipher, so their value does
    // not affect the comparison.
    vchIV.resize(32, 0);
    return crypter.SetKey(vchKey, vchIV);
}

std::vector<unsigned char> Encrypted(const CKeyCrypter& crypter, const CSecureBytes& vchPlain)
{
    std::vector<unsigned char> vchCipher;
    // An EXPECT, since ASSERT cannot be used in a function that returns a value. After a failure
    // the caller still gets whatever vchCipher holds.
    EXPECT_TRUE(crypter.Encrypt(vchPlain, vchCipher));
    return vchCipher;
}
} // namespace

TEST(KeyCrypterTest, PassphraseDerivationRefusesBadParameters)
{
    struct Case
    {
        size_t nSaltSize;
        unsigned int nRounds;
        unsigned int nMethod;
    };
    // Each row has one bad value: a salt of 7, 9 or 0 bytes, no rounds at all, or a method other
    // than 0.
    const Case cases[] = {{7, 25000, 0}, {9, 25000, 0}, {0, 25000, 0}, {8, 0, 0}, {8, 10, 1}};
    for (const Case& c : cases) {
        CKeyCrypter crypter;
        std::vector<unsigned char> vchSalt(c.nSaltSize, 0x42);
        EXPECT_FALSE(crypter.SetKeyFromPassphrase(LockedString("passphrase"), vchSalt, c.nRounds, c.nMethod))
            << c.nSaltSize << " " << c.nRounds << " " << c.nMethod;
        std::vector<unsigned char> vchCipher;
        // The refusal must also leave the crypter without a key, or data could be encrypted under
        // a half-made one.
        EXPECT_FALSE(crypter.Encrypt(Bytes(32, 1), vchCipher));
    }

    // A failed derivation takes away a key that was loaded before.
    CKeyCrypter crypter;
    ASSERT_TRUE(crypter.SetKeyFromPassphrase(LockedString("passphrase"), SALT, 10, 0));
    // Differs from the call above in the method alone, so the method is what is refused.
    EXPECT_FALSE(crypter.SetKeyFromPassphrase(LockedString("passphrase"), SALT, 10, 1));
    std::vector<unsigned char> vchCipher;
    EXPECT_FALSE(crypter.Encrypt(Bytes(32, 1), vchCipher));
    CSecureBytes vchPlain;
    // 48 bytes are three whole blocks, so the length is no reason for the refusal; the missing key
    // is.
    EXPECT_FALSE(crypter.Decrypt(std::vector<unsigned char>(48, 0), vchPlain));
}

TEST(KeyCrypterTest, DerivationIsRepeatedSha512OfPassphraseAndSalt)
{
    struct Case
    {
        const char* pszPassphrase;
        unsigned int nRounds;
    };
    // One round runs the first hash alone, two add the first repetition. An empty passphrase is
    // accepted, and then the first round hashes the salt by itself.
    const Case cases[] = {{"correct horse", 1}, {"correct horse", 2}, {"correct horse", 1000}, {"", 3}};
    const CSecureBytes vchPlain = Bytes(32, 0x77);
    for (const Case& c : cases) {
        CKeyCrypter derived;
        ASSERT_TRUE(derived.SetKeyFromPassphrase(LockedString(c.pszPassphrase), SALT, c.nRounds, 0));
        CKeyCrypter byHand;
        ASSERT_TRUE(SetKeyByHand(byHand, c.pszPassphrase, c.nRounds));
        EXPECT_EQ(Encrypted(derived, vchPlain), Encrypted(byHand, vchPlain))
            << c.pszPassphrase << " " << c.nRounds;
    }

    // One more round gives another key and IV.
    CKeyCrypter a, b;
    ASSERT_TRUE(a.SetKeyFromPassphrase(LockedString("x"), SALT, 25000, 0));
    ASSERT_TRUE(b.SetKeyFromPassphrase(LockedString("x"), SALT, 25001, 0));
    EXPECT_NE(Encrypted(a, vchPlain), Encrypted(b, vchPlain));
}

TEST(KeyCrypterTest, AesCbcKnownAnswer)
{
    // The AES-256-CBC example of NIST SP 800-38A (F.2.5), then one block of PKCS#7 padding.
    CKeyCrypter crypter;
    std::vector<unsigned char> vchIV = HexToBytes("000102030405060708090a0b0c0d0e0f");
    vchIV.resize(32, 0xEE); // bytes 16-31 are carried along and not used
    ASSERT_TRUE(crypter.SetKey(
        SecureFromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"), vchIV));
    // Four full blocks. PKCS#7 always adds padding, so a fifth block follows and the expected
    // ciphertext has 80 bytes.
    const CSecureBytes vchPlain =
        SecureFromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const std::vector<unsigned char> vchExpected =
        HexToBytes("f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
                   "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"
                   "3f461796d6b0d6b2e0c2a72b4d80e644");
    EXPECT_EQ(Encrypted(crypter, vchPlain), vchExpected);
    CSecureBytes vchDecrypted;
    // Decrypting the expected bytes, not the output of Encrypt, tests this direction on its own.
    ASSERT_TRUE(crypter.Decrypt(vchExpected, vchDecrypted));
    EXPECT_EQ(vchDecrypted, vchPlain);
}

TEST(KeyCrypterTest, SetKeyWantsThirtyTwoBytesOfEach)
{
    struct Case
    {
        size_t nKey;
        size_t nIV;
    };
    // The pair of 32 and 16 is refused although the cipher needs just 16 IV bytes: callers have to
    // pass 32.
    const Case cases[] = {{31, 32}, {33, 32}, {32, 16}, {32, 33}, {0, 0}};
    for (const Case& c : cases) {
        CKeyCrypter crypter;
        EXPECT_FALSE(crypter.SetKey(Bytes(c.nKey, 1), std::vector<unsigned char>(c.nIV, 2)));
        std::vector<unsigned char> vchCipher;
        EXPECT_FALSE(crypter.Encrypt(Bytes(16, 3), vchCipher));
    }
}

TEST(KeyCrypterTest, EncryptedSizesAndRoundTrip)
{
    CKeyCrypter crypter;
    ASSERT_TRUE(crypter.SetKeyFromPassphrase(LockedString("sizes"), SALT, 5, 0));
    struct Case
    {
        size_t nPlain;
        size_t nCipher;
    };
    // Padding adds 1 to 16 bytes, so the size is (n / 16 + 1) * 16: 15 gives 16, 16 gives 32 and
    // 33 gives 48.
    const Case cases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 32}, {32, 48}, {33, 48}};
    for (const Case& c : cases) {
        CSecureBytes vchPlain(c.nPlain);
        // Every position gets its own value, from 1 up to 32 * 7 + 1 = 225 without wrapping, so
        // swapped or shifted bytes would be noticed.
        for (size_t i = 0; i < c.nPlain; i++)
            vchPlain[i] = static_cast<unsigned char>(i * 7 + 1);
        std::vector<unsigned char> vchCipher = Encrypted(crypter, vchPlain);
        EXPECT_EQ(vchCipher.size(), c.nCipher) << c.nPlain;
        // Filled beforehand to show that Decrypt replaces the contents and does not append. For
        // the empty plaintext the vector has to end up empty.
        CSecureBytes vchDecrypted(3, 9);
        ASSERT_TRUE(crypter.Decrypt(vchCipher, vchDecrypted)) << c.nPlain;
        EXPECT_EQ(vchDecrypted, vchPlain);
    }
}

TEST(KeyCrypterTest, DecryptRefusesBadCiphertexts)
{
    CKeyCrypter crypter;
    ASSERT_TRUE(crypter.SetKeyFromPassphrase(LockedString("right"), SALT, 5, 0));
    const std::vector<unsigned char> vchCipher = Encrypted(crypter, Bytes(32, 0x42));
    ASSERT_EQ(vchCipher.size(), 48u);

    CSecureBytes vchPlain;
    // An empty ciphertext is refused too, as even an empty plaintext encrypts to one block.
    EXPECT_FALSE(crypter.Decrypt(std::vector<unsigned char>(), vchPlain));
    EXPECT_FALSE(
        crypter.Decrypt(std::vector<unsigned char>(vchCipher.begin(), vchCipher.end() - 1), vchPlain));
    EXPECT_EQ(vchPlain.size(), 47u); // keeps the ciphertext's length after a failure

    // Under another key the last block does not decrypt to valid padding.
    CKeyCrypter wrong;
    ASSERT_TRUE(wrong.SetKeyFromPassphrase(LockedString("wrong"), SALT, 5, 0));
    // Padding is no integrity check: a random wrong key passes it about once in 256 times.
    // Passphrases, salt and plaintext are fixed here, so the outcome is the same on each run.
    // Changing one of them may need another "wrong" passphrase.
    EXPECT_FALSE(wrong.Decrypt(vchCipher, vchPlain));
}

TEST(KeyCrypterTest, IVUsesItsFirstSixteenBytesOnly)
{
    const CSecureBytes vchKey = Bytes(32, 0x10);
    std::vector<unsigned char> vchIV1(32, 0x20);
    std::vector<unsigned char> vchIV2(vchIV1);
    // Index 20 lies in the unused half of the IV, while index 15 below is the last byte the cipher
    // reads.
    vchIV2[20] = 0x99;
    std::vector<unsigned char> vchIV3(vchIV1);
    vchIV3[15] = 0x99;
    CKeyCrypter c1, c2, c3;
    ASSERT_TRUE(c1.SetKey(vchKey, vchIV1));
    ASSERT_TRUE(c2.SetKey(vchKey, vchIV2));
    ASSERT_TRUE(c3.SetKey(vchKey, vchIV3));
    const CSecureBytes vchPlain = Bytes(32, 0x30);
    EXPECT_EQ(Encrypted(c1, vchPlain), Encrypted(c2, vchPlain));
    EXPECT_NE(Encrypted(c1, vchPlain), Encrypted(c3, vchPlain));
}

TEST(KeyCrypterTest, KeyArraysArePageLockedWhileKeyed)
{
    // The crypter in a page of its own, so that no other lock shares its page.
    const size_t nPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // aligned_alloc wants a size that is a multiple of the alignment; one page of each meets that.
    void* pPage = std::aligned_alloc(nPage, nPage);
    ASSERT_NE(pPage, nullptr);
    auto* pcrypter = new (pPage) CKeyCrypter();
    // Construction alone locks nothing; locking starts with the first key.
    EXPECT_EQ(GetPageLockCount(pPage), 0u);
    ASSERT_TRUE(pcrypter->SetKey(Bytes(32, 1), std::vector<unsigned char>(32, 2)));
    EXPECT_EQ(GetPageLockCount(pPage), 2u); // the key and the IV array
    ASSERT_TRUE(pcrypter->SetKeyFromPassphrase(LockedString("again"), SALT, 2, 0));
    EXPECT_EQ(GetPageLockCount(pPage), 2u); // a second key does not lock again
    // Called by hand because the object was built with placement new. The memory stays allocated,
    // so the lock count and the bytes can still be looked at.
    pcrypter->~CKeyCrypter();
    EXPECT_EQ(GetPageLockCount(pPage), 0u);
    // Destruction wiped the arrays.
    const unsigned char* pb = static_cast<const unsigned char*>(pPage);
    // 64 bytes are the 32 of the key and the 32 of the IV. The check expects both arrays at the
    // front of the object, so a member placed before them would break it.
    for (size_t i = 0; i < 64; i++)
        EXPECT_EQ(pb[i], 0) << i;
    std::free(pPage);
}

TEST(KeySecretEncryptionTest, RoundTripWithThePublicKeyHashAsIV)
{
    CKey key;
    key.MakeNewKey(true);
    const CPublicKey vchPubKey = key.GetPubKey();
    bool fCompressed = false;
    const CKeySecret vchSecret = key.GetSecret(fCompressed);
    const CSecureBytes vMasterKey = Bytes(32, 0xA5);
    // The hash has 32 bytes, the IV size SetKey wants, and the cipher uses the first 16 of them.
    const uint256 ivSource = DoubleSha256(vchPubKey.begin(), vchPubKey.end());

    std::vector<unsigned char> vchCipher;
    ASSERT_TRUE(EncryptKeySecret(vMasterKey, vchSecret, ivSource, vchCipher));
    // A 32-byte secret fills two blocks and the padding takes a third.
    EXPECT_EQ(vchCipher.size(), 48u);

    // The same as a crypter keyed with the master key and the hash's bytes in memory order.
    CKeyCrypter crypter;
    ASSERT_TRUE(crypter.SetKey(vMasterKey, std::vector<unsigned char>(ivSource.begin(), ivSource.end())));
    EXPECT_EQ(Encrypted(crypter, vchSecret), vchCipher);

    CKeySecret vchDecrypted;
    ASSERT_TRUE(DecryptKeySecret(vMasterKey, vchCipher, ivSource, vchDecrypted));
    EXPECT_EQ(vchDecrypted, vchSecret);
}

TEST(KeySecretEncryptionTest, RefusesMasterKeysOfTheWrongSize)
{
    const CKeySecret vchSecret(32, 0x01);
    const uint256 ivSource(12345);
    // The secret and the 48-byte ciphertext have proper sizes, so the master key's size alone
    // decides.
    for (size_t nSize : {0, 31, 33}) {
        std::vector<unsigned char> vchCipher;
        EXPECT_FALSE(EncryptKeySecret(Bytes(nSize, 7), vchSecret, ivSource, vchCipher)) << nSize;
        CKeySecret vchOut;
        EXPECT_FALSE(DecryptKeySecret(Bytes(nSize, 7), std::vector<unsigned char>(48, 0), ivSource, vchOut))
            << nSize;
    }
}

TEST(KeySecretEncryptionTest, EachPublicKeyGivesItsOwnIV)
{
    const CSecureBytes vMasterKey = Bytes(32, 0x3C);
    CKey key;
    key.MakeNewKey(false);
    bool fCompressed = false;
    const CKeySecret vchSecret = key.GetSecret(fCompressed);
    CKey compressed;
    // The same scalar in a fresh key, but marked compressed: its public key has 33 bytes instead
    // of 65 and therefore another hash.
    compressed.SetSecret(vchSecret, true);
    CKey other;
    other.MakeNewKey(false);

    // Equal secrets, three public keys: the uncompressed and compressed forms of one point, and
    // another key's.
    std::vector<std::vector<unsigned char>> vCiphers;
    for (const CKey* pkey : {&key, &compressed, &other}) {
        const CPublicKey vchPubKey = pkey->GetPubKey();
        std::vector<unsigned char> vchCipher;
        // The same secret is encrypted each time, even for the unrelated key, so a difference can
        // come from the IV alone. This keeps equal secrets from showing as equal ciphertexts.
        ASSERT_TRUE(EncryptKeySecret(vMasterKey, vchSecret, DoubleSha256(vchPubKey.begin(), vchPubKey.end()),
                                     vchCipher));
        vCiphers.push_back(vchCipher);
    }
    EXPECT_NE(vCiphers[0], vCiphers[1]);
    EXPECT_NE(vCiphers[0], vCiphers[2]);
    EXPECT_NE(vCiphers[1], vCiphers[2]);
}

TEST(MasterKeyTest, DefaultRecordBytes)
{
    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ss << CMasterKey();
    const std::vector<unsigned char> vch(ss.begin(), ss.end());
    // In order: an empty encrypted key, an empty salt, method 0, 25000 rounds (0x61a8,
    // little-endian) and empty other parameters. Wallet files hold records of this layout, so a
    // changed default or field order shows here.
    EXPECT_EQ(vch, HexToBytes("00"
                              "00"
                              "00000000"
                              "a8610000"
                              "00"));
}

TEST(MasterKeyTest, RecordRoundTrip)
{
    // The master key as the wallet makes it: 32 bytes encrypted under the passphrase's key.
    CKeyCrypter crypter;
    CMasterKey masterKey;
    masterKey.vchSalt = SALT;
    masterKey.nDeriveIterations = 1234;
    ASSERT_TRUE(crypter.SetKeyFromPassphrase(LockedString("wallet passphrase"), masterKey.vchSalt,
                                             masterKey.nDeriveIterations, masterKey.nDerivationMethod));
    const CSecureBytes vMasterKey = Bytes(32, 0x5E);
    ASSERT_TRUE(crypter.Encrypt(vMasterKey, masterKey.vchCryptedKey));
    ASSERT_EQ(masterKey.vchCryptedKey.size(), 48u);

    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ss << masterKey;
    const std::vector<unsigned char> vch(ss.begin(), ss.end());
    // 67 bytes: three vectors with a one-byte length before each, and two four-byte integers.
    ASSERT_EQ(vch.size(), 1u + 48 + 1 + 8 + 4 + 4 + 1);
    EXPECT_EQ(vch[0], 48);
    EXPECT_EQ(vch[49], 8);
    // Offset 58 is 1 + 48 + 1 + 8, just past the salt. Bytes 58 to 61 are the method and 62 to 65
    // the rounds: 1234 is 0x04d2, written as d2 04 00 00.
    EXPECT_EQ(std::vector<unsigned char>(vch.begin() + 58, vch.begin() + 66), HexToBytes("00000000"
                                                                                         "d2040000"));

    CMasterKey loaded;
    ss >> loaded;
    EXPECT_EQ(loaded.vchCryptedKey, masterKey.vchCryptedKey);
    EXPECT_EQ(loaded.vchSalt, SALT);
    EXPECT_EQ(loaded.nDerivationMethod, 0u);
    EXPECT_EQ(loaded.nDeriveIterations, 1234u);
    EXPECT_TRUE(loaded.vchOtherDerivationParameters.empty());

    // Unlocking: the same passphrase and parameters give the master key back; another does not.
    CKeyCrypter unlocker;
    // Keyed from the loaded record, not from masterKey, which shows that the record plus the
    // passphrase is enough to unlock.
    ASSERT_TRUE(unlocker.SetKeyFromPassphrase(LockedString("wallet passphrase"), loaded.vchSalt,
                                              loaded.nDeriveIterations, loaded.nDerivationMethod));
    CSecureBytes vDecrypted;
    ASSERT_TRUE(unlocker.Decrypt(loaded.vchCryptedKey, vDecrypted));
    EXPECT_EQ(vDecrypted, vMasterKey);
}
