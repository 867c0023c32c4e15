/*
 * Exercises CKey: making keys, DER and compact signatures, public key recovery, loading and
 * storing secrets, and copying. Freshly made keys cover the round trips, while a fixed fixture
 * key, with a signature and DER files from an outside tool, ties the results to values that this
 * code did not produce. Three things have to agree for a key to be valid: the secret, the
 * compressed flag and the form of the public key. Many tests also check that a refused call leaves
 * the key as it was, so a caller can go on using it.
 */
#include "key/key.h"

#include "crypto/hash.h"
#include "util/strencodings.h"

#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/obj_mac.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {
// The key of tests/data/keys/secp256k1_explicit.der, as the command-line tool prints it.
const char* FIXTURE_SECRET_HEX = "041688fbe02c3e37611dd02e1984a4e2e08d142aa3ccfe1676b7f053e7f47f3f";
// 65 bytes: the header 04, then X and Y with 32 bytes each.
const char* FIXTURE_PUBKEY_HEX = "040e13ddd73096ff6ab61a1167b318f97b546104f538a0c7d2115d6efea8343d86"
                                 "4b2c58634c9203fe3b858b7f208515fd268b41ef13b9f8cdcb35ebb49029f79f";
// The same X behind a header that gives the parity of Y: Y ends in 9f and is odd, hence 03.
const char* FIXTURE_PUBKEY_COMPRESSED_HEX =
    "030e13ddd73096ff6ab61a1167b318f97b546104f538a0c7d2115d6efea8343d86";

// A signature of the fixture key made by the command-line tool: the DER signature of the SHA-256
// digest of the text "signed by the command-line tool".
const char* TOOL_DIGEST_HEX = "b1e6e486d451f549332de2b255cef791f6dc1a9139ae029c55914afd88716bd1";
// r starts with 6e and s with 53, both below 80, so neither needs a leading zero byte. That gives
// 0x44 = 68 bytes of content and 70 in all.
const char* TOOL_SIGNATURE_HEX =
    "304402206e79c8f6b7d8c41e592e4e7d6c7cfc705187445401a21b86cb6dbf0c2fb3f5ac0220537686023c039cb5"
    "0f7fc8a5a87ae7f0f2897e5ead4d9bcfc565a5f073210f75";

// A file that cannot be opened is recorded as a failure, and the caller then gets an empty key
// structure.
CPrivKey ReadFixture(const std::string& strName)
{
    std::ifstream file(std::string(SOLVENAR_TEST_DATA_DIR) + "/keys/" + strName, std::ios::binary);
    EXPECT_TRUE(file.good()) << strName;
    // istreambuf_iterator keeps bytes that look like white space, which a formatted read would
    // skip. The extra parentheses stop the line from being parsed as a function declaration.
    std::vector<char> vch((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return CPrivKey(vch.begin(), vch.end());
}

CKeySecret SecretFromHex(const char* psz)
{
    std::vector<unsigned char> vch = HexToBytes(psz);
    return CKeySecret(vch.begin(), vch.end());
}

// A hash whose bytes in memory are the given digest bytes.
uint256 HashFromDigestHex(const char* psz)
{
    std::vector<unsigned char> vch = HexToBytes(psz);
    uint256 hash;
    // Copies 32 bytes whatever the input, so the text must hold at least 64 hex digits.
    std::memcpy(hash.begin(), vch.data(), 32);
    return hash;
}

// The same n gives the same hash on each run, and different numbers give different ones, so
// TestHash(i + 100) can stand for a message that was not signed.
uint256 TestHash(int n)
{
    std::string str = "message " + std::to_string(n);
    return DoubleSha256(str.begin(), str.end());
}

// Catches key_error alone; another exception type goes on to the test framework and fails the
// test. The text returned when nothing is thrown matches no expected message.
std::string KeyErrorText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const key_error& e) {
        return e.what();
    }
    return "(no key_error)";
}

// The DER signature with its first integer (r) written with one more leading zero byte.
std::vector<unsigned char> PadFirstInteger(const std::vector<unsigned char>& vchSig)
{
    std::vector<unsigned char> v(vchSig);
    // 30 len 02 lenR r... 02 lenS s...  (short lengths on this curve)
    v[1] += 1;
    // The total length and the length of r both grow by one, so the structure stays consistent and
    // the needless zero is the one thing wrong with it. The total is at most 70 before, so it
    // still fits the short form.
    v[3] += 1;
    v.insert(v.begin() + 4, 0x00);
    return v;
}

// The DER signature with its outer length in the long form (0x81 len).
std::vector<unsigned char> LongFormLength(const std::vector<unsigned char>& vchSig)
{
    std::vector<unsigned char> v(vchSig);
    // 30 44 becomes 30 81 44. The 44 stays, as it counts only the bytes after the length. DER
    // demands the short form below 128.
    v.insert(v.begin() + 1, 0x81);
    return v;
}
} // namespace

TEST(KeyTest, EmptyKey)
{
    CKey key;
    EXPECT_TRUE(key.IsEmpty());
    EXPECT_FALSE(key.IsCompressed());
    EXPECT_FALSE(key.IsValid());
    std::vector<unsigned char> vchSig;
    // Without a key Sign answers false instead of throwing, unlike GetPubKey and GetSecret.
    EXPECT_FALSE(key.Sign(TestHash(1), vchSig));
    EXPECT_TRUE(vchSig.empty());
}

TEST(KeyTest, NewKeysAreValidInBothForms)
{
    for (bool fCompressed : {false, true}) {
        CKey key;
        key.MakeNewKey(fCompressed);
        EXPECT_FALSE(key.IsEmpty());
        EXPECT_EQ(key.IsCompressed(), fCompressed);
        EXPECT_TRUE(key.IsValid());
        const CPublicKey vchPubKey = key.GetPubKey();
        // The form decides the size: a header and X make 33 bytes, a header, X and Y make 65.
        ASSERT_EQ(vchPubKey.size(), fCompressed ? 33u : 65u);
        if (fCompressed)
            EXPECT_TRUE(vchPubKey[0] == 0x02 || vchPubKey[0] == 0x03);
        else
            EXPECT_EQ(vchPubKey[0], 0x04);
        EXPECT_TRUE(IsValidPubKey(vchPubKey));
    }
    EXPECT_FALSE(IsValidPubKey(CPublicKey()));
    // The header 04 is right for the full form, but 64 bytes are one short of it.
    EXPECT_FALSE(IsValidPubKey(CPublicKey(64, 4)));
}

TEST(KeyTest, SignAndVerifyDER)
{
    CKey key;
    key.MakeNewKey(true);
    CKey other;
    other.MakeNewKey(true);
    for (int i = 0; i < 4; i++) {
        const uint256 hash = TestHash(i);
        std::vector<unsigned char> vchSig;
        ASSERT_TRUE(key.Sign(hash, vchSig));
        // The largest case: two bytes of outer header, then twice a two-byte header with 33 bytes,
        // a zero pad included: 2 + 2 * 35 = 72.
        EXPECT_LE(vchSig.size(), 72u);
        EXPECT_TRUE(key.Verify(hash, vchSig));
        EXPECT_FALSE(key.Verify(TestHash(i + 100), vchSig));
        EXPECT_FALSE(other.Verify(hash, vchSig));

        // A public-only key verifies as well.
        CKey pub;
        ASSERT_TRUE(pub.SetPubKey(key.GetPubKey()));
        EXPECT_TRUE(pub.Verify(hash, vchSig));
    }
}

TEST(KeyTest, SignaturesThatAreNotExactDERDoNotVerify)
{
    CKey key;
    key.MakeNewKey(false);
    const uint256 hash = TestHash(7);
    std::vector<unsigned char> vchSig;
    ASSERT_TRUE(key.Sign(hash, vchSig));
    // The unchanged signature verifies, so each refusal below is due to the change made to it.
    ASSERT_TRUE(key.Verify(hash, vchSig));

    std::vector<unsigned char> vchAppended(vchSig);
    vchAppended.push_back(0x00);
    std::vector<unsigned char> vchTruncated(vchSig.begin(), vchSig.end() - 1);

    // Each entry except the truncated and the empty one still carries the correct r and s. They
    // are refused for their encoding, which keeps one signature from having several accepted
    // spellings.
    const std::vector<std::vector<unsigned char>> vBad = {
        vchAppended,             // one byte appended
        LongFormLength(vchSig),  // non-minimal length
        PadFirstInteger(vchSig), // an integer with an extra zero pad
        vchTruncated,
        std::vector<unsigned char>(),
    };
    for (size_t i = 0; i < vBad.size(); i++)
        EXPECT_FALSE(key.Verify(hash, vBad[i])) << "case " << i;
}

TEST(KeyTest, VerifiesSignatureOfTheCommandLineTool)
{
    CKey key;
    ASSERT_TRUE(key.SetPubKey(HexToBytes(FIXTURE_PUBKEY_HEX)));
    const uint256 hash = HashFromDigestHex(TOOL_DIGEST_HEX);
    const std::vector<unsigned char> vchSig = HexToBytes(TOOL_SIGNATURE_HEX);
    // Signature, digest and public key all come from outside, so an error shared by Sign and
    // Verify would not hide here.
    EXPECT_TRUE(key.Verify(hash, vchSig));
    std::vector<unsigned char> vchAppended(vchSig);
    vchAppended.push_back(0x01);
    EXPECT_FALSE(key.Verify(hash, vchAppended));
}

TEST(KeyTest, CompactSignRecoverGivesTheSignersPublicKey)
{
    for (bool fCompressed : {false, true}) {
        CKey key;
        key.MakeNewKey(fCompressed);
        const CPublicKey vchPubKey = key.GetPubKey();
        // Several hashes, since the recovery id depends on the signature and one message would
        // show a single id per form.
        for (int i = 0; i < 8; i++) {
            const uint256 hash = TestHash(i);
            std::vector<unsigned char> vchSig;
            ASSERT_TRUE(key.SignCompact(hash, vchSig));
            ASSERT_EQ(vchSig.size(), 65u);
            if (fCompressed) {
                // The header is 27 plus the recovery id (0 to 3), plus 4 for a compressed key: 27
                // to 30 or 31 to 34.
                EXPECT_GE(vchSig[0], 31);
                EXPECT_LE(vchSig[0], 34);
            } else {
                EXPECT_GE(vchSig[0], 27);
                EXPECT_LE(vchSig[0], 30);
            }

            // Starts empty, so both the point and the compressed flag can come only from the
            // signature.
            CKey recovered;
            ASSERT_TRUE(recovered.RecoverCompact(hash, vchSig));
            EXPECT_FALSE(recovered.IsEmpty());
            EXPECT_EQ(recovered.IsCompressed(), fCompressed);
            EXPECT_EQ(recovered.GetPubKey(), vchPubKey);
            EXPECT_TRUE(key.VerifyCompact(hash, vchSig));

            // Another hash recovers another key (or none).
            EXPECT_FALSE(key.VerifyCompact(TestHash(i + 100), vchSig));
        }
    }
}

TEST(KeyTest, CompactRecoveryOfTheCommandLineToolSignature)
{
    // Exactly one recovery id turns the tool's (r, s) into the fixture's public key.
    const std::vector<unsigned char> vchDER = HexToBytes(TOOL_SIGNATURE_HEX);
    // 30 44 02 20 r(32) 02 20 s(32)
    ASSERT_EQ(vchDER.size(), 70u);
    // One header byte, then r in bytes 1 to 32 and s in bytes 33 to 64. In the DER form r starts
    // at 4 and s at 38, after its own two-byte header.
    std::vector<unsigned char> vchCompact(65);
    std::copy(vchDER.begin() + 4, vchDER.begin() + 36, vchCompact.begin() + 1);
    std::copy(vchDER.begin() + 38, vchDER.end(), vchCompact.begin() + 33);
    const uint256 hash = HashFromDigestHex(TOOL_DIGEST_HEX);

    int nMatches = 0;
    for (int nRecId = 0; nRecId < 4; nRecId++) {
        // Written anew on each pass, because a match leaves the compressed header in this byte.
        vchCompact[0] = static_cast<unsigned char>(27 + nRecId);
        CKey key;
        // A wrong id may give no key or the key of another point; both count as no match.
        if (key.RecoverCompact(hash, vchCompact) && key.GetPubKey() == HexToBytes(FIXTURE_PUBKEY_HEX)) {
            nMatches++;
            // The compressed header with the same r and s gives the same point in 33-byte form.
            vchCompact[0] = static_cast<unsigned char>(31 + nRecId);
            CKey keyCompressed;
            ASSERT_TRUE(keyCompressed.RecoverCompact(hash, vchCompact));
            EXPECT_EQ(keyCompressed.GetPubKey(), HexToBytes(FIXTURE_PUBKEY_COMPRESSED_HEX));
        }
    }
    EXPECT_EQ(nMatches, 1);
}

TEST(KeyTest, RecoverCompactRefusesWrongLengthsAndHeaders)
{
    CKey key;
    key.MakeNewKey(false);
    const uint256 hash = TestHash(3);
    std::vector<unsigned char> vchSig;
    ASSERT_TRUE(key.SignCompact(hash, vchSig));

    std::vector<unsigned char> vchShort(vchSig.begin(), vchSig.end() - 1);
    std::vector<unsigned char> vchLong(vchSig);
    vchLong.push_back(0);
    // 26 and 35 lie just outside the accepted headers 27 to 34.
    std::vector<unsigned char> vchHeader26(vchSig);
    vchHeader26[0] = 26;
    std::vector<unsigned char> vchHeader35(vchSig);
    vchHeader35[0] = 35;
    for (const std::vector<unsigned char>& v :
         {vchShort, vchLong, vchHeader26, vchHeader35, std::vector<unsigned char>()}) {
        CKey recovered;
        // The message guards against the empty vector, which has no first byte to print.
        EXPECT_FALSE(recovered.RecoverCompact(hash, v)) << v.size() << " " << (v.empty() ? 0 : v[0]);
        EXPECT_FALSE(key.VerifyCompact(hash, v));
    }
}

TEST(KeyTest, RecoverPubKeyFromSigRefusesImpossibleCandidates)
{
    EC_KEY* eckey = EC_KEY_new_by_curve_name(NID_secp256k1);
    ASSERT_NE(eckey, nullptr);
    const uint256 hash = TestHash(1);

    struct Case
    {
        const char* pszR; // hex
        int nRecId;
        int nExpected;
    };
    // Ids 2 and 3 mean x = r + n. With r = 2^255 the sum is past the field prime, so there is no
    // such x. Ids 0 and 1 take x = r and choose between the two Y values, so for one x both
    // succeed or both fail: x = 1 gives 1 + 7 = 8, which is a square.
    const Case cases[] = {
        // r + n is not below the field prime
        {"8000000000000000000000000000000000000000000000000000000000000000", 2, 0},
        {"8000000000000000000000000000000000000000000000000000000000000000", 3, 0},
        // the curve has no point with x = 5 (5^3 + 7 is not a square), but one with x = 1
        {"05", 0, 0},
        {"05", 1, 0},
        {"01", 0, 1},
        {"01", 1, 1},
    };
    for (const Case& c : cases) {
        ECDSA_SIG* sig = ECDSA_SIG_new();
        BIGNUM* r = nullptr;
        BIGNUM* s = nullptr;
        // BN_hex2bn allocates the number when the pointer is null, so both have to start as
        // nullptr.
        BN_hex2bn(&r, c.pszR);
        BN_hex2bn(&s, "1234");
        // The signature takes ownership of r and s. Freeing sig below frees them too, and they
        // must not be freed separately.
        ECDSA_SIG_set0(sig, r, s);
        // The outcome has to be the same with the flag off and on.
        for (int fCheck : {0, 1})
            EXPECT_EQ(RecoverPubKeyFromSig(eckey, sig, hash.begin(), 32, c.nRecId, fCheck), c.nExpected)
                << c.pszR << " recid " << c.nRecId << " check " << fCheck;
        ECDSA_SIG_free(sig);
    }
    // Null arguments give 0, the same answer as a candidate without a point.
    EXPECT_EQ(RecoverPubKeyFromSig(nullptr, nullptr, hash.begin(), 32, 0, 0), 0);
    EC_KEY_free(eckey);
}

TEST(KeyTest, SetSecretAndGetSecret)
{
    // Leading zero bytes of the scalar are kept in front.
    const CKeySecret vchSecret =
        SecretFromHex("000bad3c35a4ade2f8c3aadfeb94e5953785d7d55a231874c71d7c5ec33bad6a");
    for (bool fCompressed : {false, true}) {
        CKey key;
        ASSERT_TRUE(key.SetSecret(vchSecret, fCompressed));
        EXPECT_FALSE(key.IsEmpty());
        EXPECT_EQ(key.IsCompressed(), fCompressed);
        // Starts as the opposite of the expected value, so the check below fails unless GetSecret
        // really writes it.
        bool fCompressedOut = !fCompressed;
        const CKeySecret vchOut = key.GetSecret(fCompressedOut);
        // Written as a bare number the scalar would take 29 bytes; the three zero bytes in front
        // have to come back.
        EXPECT_EQ(vchOut, vchSecret);
        EXPECT_EQ(fCompressedOut, fCompressed);
        EXPECT_TRUE(key.IsValid());
    }

    // The fixture's secret gives the fixture's public key.
    CKey key;
    key.SetSecret(SecretFromHex(FIXTURE_SECRET_HEX), false);
    EXPECT_EQ(key.GetPubKey(), HexToBytes(FIXTURE_PUBKEY_HEX));
    // A key that was compressed stays so; Clear first to take the flag as given.
    CKey compressed;
    compressed.MakeNewKey(true);
    // The false does not undo the compressed flag that MakeNewKey set.
    compressed.SetSecret(SecretFromHex(FIXTURE_SECRET_HEX), false);
    EXPECT_TRUE(compressed.IsCompressed());
    EXPECT_EQ(compressed.GetPubKey(), HexToBytes(FIXTURE_PUBKEY_COMPRESSED_HEX));
    compressed.Clear();
    compressed.SetSecret(SecretFromHex(FIXTURE_SECRET_HEX), false);
    EXPECT_EQ(compressed.GetPubKey(), HexToBytes(FIXTURE_PUBKEY_HEX));
}

// A secret of the right length but outside 1 to n - 1 makes SetSecret return false. A wrong length
// makes it throw key_error instead, so callers have to handle both.
TEST(KeyTest, ASecretOutsideOneToTheOrderIsRefusedAndLeavesTheKeyAsItWas)
{
    const CKeySecret vchFixture = SecretFromHex(FIXTURE_SECRET_HEX);
    struct Case
    {
        const char* pszSecretHex;
        bool fValid;
    };
    const Case cases[] = {
        {"0000000000000000000000000000000000000000000000000000000000000000", false},
        {"0000000000000000000000000000000000000000000000000000000000000001", true},
        {"fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364140", true}, // n - 1
        {"fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364141", false}, // n
        {"fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364142", false}, // n + 1
        {"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszSecretHex);
        const CKeySecret vchSecret = SecretFromHex(c.pszSecretHex);
        EXPECT_EQ(IsValidSecret(vchSecret), c.fValid);
        CKey key;
        // Loaded with a known secret first, so that after a refusal it can be seen that the old
        // one is still there.
        ASSERT_TRUE(key.SetSecret(vchFixture, true));
        EXPECT_EQ(key.SetSecret(vchSecret, true), c.fValid);
        bool fCompressed = false;
        // Accepted: the new secret. Refused: the fixture's, unchanged.
        EXPECT_EQ(key.GetSecret(fCompressed), c.fValid ? vchSecret : vchFixture);
        EXPECT_TRUE(key.IsValid());
        EXPECT_EQ(key.GetPubKey().size(), 33u);
    }
}

// What an older wallet may hold: the DER structure of a scalar at or above the order. One that is
// the order itself gives no public key and is not valid; a larger one is the key of its remainder.
TEST(KeyTest, AStoredScalarAtOrAboveTheOrderIsReadAsItsRemainder)
{
    // Built with OpenSSL directly, because CKey's own SetSecret refuses such scalars. The one
    // EC_KEY is reused by both calls of the lambda.
    EC_KEY* eckey = EC_KEY_new_by_curve_name(NID_secp256k1);
    ASSERT_NE(eckey, nullptr);
    auto derOf = [&](const char* pszHex, bool fWithPoint) {
        BIGNUM* bn = nullptr;
        BN_hex2bn(&bn, pszHex);
        // OpenSSL keeps its own copy of the number, so bn is still ours to free.
        EC_KEY_set_private_key(eckey, bn);
        if (fWithPoint) EC_KEY_regenerate_key(eckey, bn);
        // Set on each call, since the flag would otherwise carry over from the call before. The
        // order times the generator is the point at infinity, which has no ordinary encoding, so
        // that structure is written without a public key.
        EC_KEY_set_enc_flags(eckey, fWithPoint ? 0 : EC_PKEY_NO_PUBKEY);
        BN_free(bn);
        // The first call with a null pointer returns the size alone. The second one writes and
        // moves p past the end, which is why it gets a separate pointer and not the buffer's own.
        const int nSize = i2d_ECPrivateKey(eckey, nullptr);
        CPrivKey der(nSize > 0 ? nSize : 0, 0);
        unsigned char* p = der.data();
        if (nSize > 0) i2d_ECPrivateKey(eckey, &p);
        return der;
    };

    CKey keyPlus;
    ASSERT_TRUE(keyPlus.SetPrivKey(derOf("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEBAAEDCE6AF48A03BBFD25E8CD0364142", true)));
    bool fCompressed = false;
    // n + 1 leaves the remainder 1, so this key and the one made from the secret 1 are the same.
    EXPECT_EQ(keyPlus.GetSecret(fCompressed),
              SecretFromHex("0000000000000000000000000000000000000000000000000000000000000001"));
    EXPECT_TRUE(keyPlus.IsValid());
    CKey keyOne;
    ASSERT_TRUE(keyOne.SetSecret(SecretFromHex("0000000000000000000000000000000000000000000000000000000000000001")));
    EXPECT_EQ(keyPlus.GetPubKey(), keyOne.GetPubKey());

    CKey keyOrder;
    ASSERT_TRUE(keyOrder.SetPrivKey(derOf("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEBAAEDCE6AF48A03BBFD25E8CD0364141", false)));
    // n leaves the remainder 0. Loading succeeds and GetSecret returns 32 zero bytes, so IsValid
    // is what tells a caller that the key cannot be used.
    EXPECT_EQ(keyOrder.GetSecret(fCompressed), CKeySecret(32, 0));
    EXPECT_FALSE(keyOrder.IsValid());
    EC_KEY_free(eckey);
}

TEST(KeyTest, KeyErrorTexts)
{
    CKey empty;
    // Together with the empty key this covers both ways of lacking a secret: no key at all, and a
    // public half alone.
    CKey pubOnly;
    ASSERT_TRUE(pubOnly.SetPubKey(HexToBytes(FIXTURE_PUBKEY_HEX)));
    bool fCompressed = false;

    struct Case
    {
        std::function<void()> f;
        const char* pszText;
    };
    // The texts are compared whole, so rewording a message in CKey breaks this table. An empty key
    // and a public-only key report the same text for a missing secret.
    const Case cases[] = {
        {[] {
             CKey k;
             k.SetSecret(CKeySecret(31, 1));
         },
         "CKey::SetSecret() : secret must be 32 bytes"},
        {[] {
             CKey k;
             k.SetSecret(CKeySecret(33, 1));
         },
         "CKey::SetSecret() : secret must be 32 bytes"},
        {[] {
             CKey k;
             k.SetSecret(CKeySecret());
         },
         "CKey::SetSecret() : secret must be 32 bytes"},
        {[&] { pubOnly.GetSecret(fCompressed); }, "CKey::GetSecret() : EC_KEY_get0_private_key failed"},
        {[&] { empty.GetSecret(fCompressed); }, "CKey::GetSecret() : EC_KEY_get0_private_key failed"},
        {[&] { empty.GetPubKey(); }, "CKey::GetPubKey() : i2o_ECPublicKey failed"},
        {[&] { empty.GetPrivKey(); }, "CKey::GetPrivKey() : i2d_ECPrivateKey failed"},
        {[&] { pubOnly.GetPrivKey(); }, "CKey::GetPrivKey() : i2d_ECPrivateKey failed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyErrorText(c.f), c.pszText);

    // key_error is a runtime error.
    EXPECT_THROW(empty.GetPubKey(), std::runtime_error);
}

TEST(KeyTest, IsValidAnswersForAPublicKeyAlone)
{
    for (const char* pszPubKey : {FIXTURE_PUBKEY_HEX, FIXTURE_PUBKEY_COMPRESSED_HEX}) {
        CKey pubOnly;
        ASSERT_TRUE(pubOnly.SetPubKey(HexToBytes(pszPubKey)));
        // Starts true, so that a false afterwards must come from the call.
        bool fValid = true;
        // GetSecret throws for such a key; IsValid has to turn that into a plain false, so that it
        // can be asked of any key.
        EXPECT_NO_THROW(fValid = pubOnly.IsValid()) << pszPubKey;
        EXPECT_FALSE(fValid) << pszPubKey;
    }
}

namespace {
// What a key shows of itself, to compare before and after a failed call.
struct KeyView
{
    bool fEmpty;
    bool fCompressed;
    bool fValid;
    CPublicKey vchPubKey; // empty for an empty key
    // Compares all members, so one added later takes part without a change here.
    bool operator==(const KeyView&) const = default;
};

KeyView ViewOf(const CKey& key)
{
    // GetPubKey throws on an empty key, so it is called for the others only. The secret is not
    // copied, but fValid shows its loss: a public half alone is not valid.
    return {key.IsEmpty(), key.IsCompressed(), key.IsValid(), key.IsEmpty() ? CPublicKey() : key.GetPubKey()};
}

// The keys a failed call must leave as they were: empty, full in both forms, public only.
std::vector<CKey> KeysOfEveryKind()
{
    // Index 0 stays empty. 1 and 2 hold the secret, uncompressed and compressed, and 3 and 4 hold
    // the public key in the same two forms. The failure trace prints this index.
    std::vector<CKey> vKeys(5);
    vKeys[1].SetSecret(SecretFromHex(FIXTURE_SECRET_HEX), false);
    vKeys[2].SetSecret(SecretFromHex(FIXTURE_SECRET_HEX), true);
    vKeys[3].SetPubKey(HexToBytes(FIXTURE_PUBKEY_HEX));
    vKeys[4].SetPubKey(HexToBytes(FIXTURE_PUBKEY_COMPRESSED_HEX));
    return vKeys;
}

// A compact signature with a well-formed header whose r is the x of no curve point, so that
// recovery gives no key.
std::vector<unsigned char> UnrecoverableCompact(unsigned char nHeader)
{
    // Byte 32 is the last one of r, so r = 5, and bytes 63 and 64 end s, so s = 0x1234. The zeros
    // in front fill both up to 32 bytes.
    std::vector<unsigned char> vchSig(65, 0);
    vchSig[0] = nHeader;
    vchSig[32] = 0x05;
    vchSig[63] = 0x12;
    vchSig[64] = 0x34;
    return vchSig;
}
} // namespace

TEST(KeyTest, FailedSetSecretAndRecoverCompactLeaveTheKeyAsItWas)
{
    const uint256 hash = TestHash(4);
    struct Case
    {
        const char* pszWhat;
        std::function<void(CKey&)> f;
    };
    // Covers both kinds of failure, a thrown key_error and a returned false. The compressed flag
    // asked for differs from that of some of the keys, so a flag set before the failure would
    // show.
    const Case cases[] = {
        {"31-byte secret",
         [](CKey& k) { EXPECT_THROW(k.SetSecret(CKeySecret(31, 1), true), key_error); }},
        {"empty secret", [](CKey& k) { EXPECT_THROW(k.SetSecret(CKeySecret(), false), key_error); }},
        {"unrecoverable, uncompressed header",
         [&](CKey& k) { EXPECT_FALSE(k.RecoverCompact(hash, UnrecoverableCompact(27))); }},
        {"unrecoverable, compressed header",
         [&](CKey& k) { EXPECT_FALSE(k.RecoverCompact(hash, UnrecoverableCompact(31))); }},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so that damage done by one case cannot reach the next.
        std::vector<CKey> vKeys = KeysOfEveryKind();
        for (size_t i = 0; i < vKeys.size(); i++) {
            SCOPED_TRACE(std::string(c.pszWhat) + ", key " + std::to_string(i));
            const KeyView before = ViewOf(vKeys[i]);
            c.f(vKeys[i]);
            EXPECT_TRUE(ViewOf(vKeys[i]) == before);
            // True for the two keys that hold a secret. The view does not include the secret
            // itself, so signing proves that it still works.
            if (!before.fEmpty && before.fValid) {
                // The private key is still there and still signs.
                std::vector<unsigned char> vchSig;
                EXPECT_TRUE(vKeys[i].Sign(hash, vchSig));
                EXPECT_TRUE(vKeys[i].Verify(hash, vchSig));
            }
        }
    }
}

TEST(KeyTest, SetPubKeyKeepsTheFormItWasGiven)
{
    struct Case
    {
        const char* pszHex;
        bool fCompressed;
    };
    const Case cases[] = {{FIXTURE_PUBKEY_HEX, false}, {FIXTURE_PUBKEY_COMPRESSED_HEX, true}};
    for (const Case& c : cases) {
        CKey key;
        ASSERT_TRUE(key.SetPubKey(HexToBytes(c.pszHex)));
        EXPECT_FALSE(key.IsEmpty());
        EXPECT_EQ(key.IsCompressed(), c.fCompressed);
        // The public key comes back byte for byte as it was given.
        EXPECT_EQ(key.GetPubKey(), HexToBytes(c.pszHex));
    }

    // The hybrid form (0x06 or 0x07 by the parity of Y, then X and Y) is a point too, and is
    // written back in that form.
    CPublicKey vchHybrid = HexToBytes(FIXTURE_PUBKEY_HEX);
    // Y is the last 32 bytes, so its parity is in byte 64. The fixture's ends in 9f, which is odd,
    // so the header becomes 07.
    vchHybrid[0] = (vchHybrid[64] & 1) ? 0x07 : 0x06;
    CKey hybrid;
    ASSERT_TRUE(hybrid.SetPubKey(vchHybrid));
    EXPECT_EQ(hybrid.GetPubKey(), vchHybrid);
}

TEST(KeyTest, KeyIDIsTheHashOfTheSerializedForm)
{
    // The two forms of one point are two keys with two identifiers.
    const CPublicKey vchFull = HexToBytes(FIXTURE_PUBKEY_HEX);
    const CPublicKey vchCompressed = HexToBytes(FIXTURE_PUBKEY_COMPRESSED_HEX);
    EXPECT_TRUE(GetKeyID(vchFull) == CKeyID(Hash160(vchFull.begin(), vchFull.end())));
    EXPECT_TRUE(GetKeyID(vchCompressed) == CKeyID(Hash160(vchCompressed.begin(), vchCompressed.end())));
    // A wallet that looks for one form's identifier will therefore not find the other's, though
    // one secret serves both.
    EXPECT_FALSE(GetKeyID(vchFull) == GetKeyID(vchCompressed));
}

TEST(KeyTest, SetPubKeyRefusesNonPointsAndKeepsTheKey)
{
    CPublicKey vchOffCurve = HexToBytes(FIXTURE_PUBKEY_HEX);
    // Flipping the lowest bit keeps the length and the header right, so the refusal has to come
    // from the curve equation.
    vchOffCurve[64] ^= 1; // Y no longer matches X
    CPublicKey vchWrongParity = HexToBytes(FIXTURE_PUBKEY_HEX);
    vchWrongParity[0] = (vchWrongParity[64] & 1) ? 0x06 : 0x07; // hybrid with the wrong parity
    const CPublicKey vchGood = HexToBytes(FIXTURE_PUBKEY_HEX);
    // The bad inputs differ in kind: nothing at all, an X without a point, a Y that does not fit,
    // a header that contradicts Y, a wrong length and an unknown header.
    const std::vector<CPublicKey> vBad = {
        CPublicKey(),
        HexToBytes("02" + std::string(62, '0') + "05"), // no point has x = 5
        vchOffCurve,
        vchWrongParity,
        CPublicKey(vchGood.begin(), vchGood.begin() + 64), // one byte short
        HexToBytes("05" + std::string(FIXTURE_PUBKEY_HEX).substr(2)),
    };
    for (size_t i = 0; i < vBad.size(); i++) {
        // Each input is tried on an empty key, which must stay empty, and on a full one, which
        // must keep its pair.
        CKey empty;
        EXPECT_FALSE(empty.SetPubKey(vBad[i])) << "case " << i;
        EXPECT_TRUE(empty.IsEmpty());

        // A full key that is given bad bytes is still the same key.
        CKey key;
        key.MakeNewKey(false);
        const CPublicKey vchBefore = key.GetPubKey();
        EXPECT_FALSE(key.SetPubKey(vBad[i])) << "case " << i;
        EXPECT_EQ(key.GetPubKey(), vchBefore);
        EXPECT_TRUE(key.IsValid());
    }
}

TEST(KeyTest, IsValidRefusesAForeignPublicKey)
{
    CKey key;
    key.MakeNewKey(false);
    CKey other;
    other.MakeNewKey(false);
    // The call succeeds, as the point itself is a good one. The check comes later, in IsValid,
    // which wants the public key to be that of the key's own secret.
    ASSERT_TRUE(key.SetPubKey(other.GetPubKey()));
    EXPECT_FALSE(key.IsValid());
}

TEST(KeyTest, PrivKeyRoundTrip)
{
    for (bool fCompressed : {false, true}) {
        CKey key;
        key.MakeNewKey(fCompressed);
        const CPrivKey vchPrivKey = key.GetPrivKey();
        EXPECT_FALSE(vchPrivKey.empty());

        CKey loaded;
        // SetPrivKey does not set the compressed flag from the structure, so without this the
        // loaded key would fail IsValid in the compressed round.
        if (fCompressed) loaded.UseCompressedPubKey();
        ASSERT_TRUE(loaded.SetPrivKey(vchPrivKey));
        EXPECT_FALSE(loaded.IsEmpty());
        EXPECT_EQ(loaded.GetPubKey(), key.GetPubKey());
        bool f1 = false, f2 = false;
        // f1 and f2 just receive the flags and are not compared.
        EXPECT_EQ(loaded.GetSecret(f1), key.GetSecret(f2));
        EXPECT_TRUE(loaded.IsValid());
    }

    CKey key;
    EXPECT_FALSE(key.SetPrivKey(CPrivKey()));
    // Read as DER, 30 30 announces a sequence of 48 bytes, but only 8 follow.
    EXPECT_FALSE(key.SetPrivKey(CPrivKey(10, 0x30)));
    EXPECT_TRUE(key.IsEmpty());
}

TEST(KeyTest, SetPrivKeyReadsTheExplicitParametersForm)
{
    const CPrivKey vchDER = ReadFixture("secp256k1_explicit.der");
    CKey key;
    ASSERT_TRUE(key.SetPrivKey(vchDER));
    EXPECT_FALSE(key.IsEmpty());
    // Starts true, so that the false below has to be written by GetSecret.
    bool fCompressed = true;
    EXPECT_EQ(key.GetSecret(fCompressed), SecretFromHex(FIXTURE_SECRET_HEX));
    EXPECT_FALSE(fCompressed);
    EXPECT_EQ(key.GetPubKey(), HexToBytes(FIXTURE_PUBKEY_HEX));
    EXPECT_TRUE(key.IsValid());

    // It signs as a key of the curve, and its own encoding reads back.
    const uint256 hash = TestHash(5);
    std::vector<unsigned char> vchSig;
    ASSERT_TRUE(key.Sign(hash, vchSig));
    CKey pub;
    ASSERT_TRUE(pub.SetPubKey(HexToBytes(FIXTURE_PUBKEY_HEX)));
    EXPECT_TRUE(pub.Verify(hash, vchSig));
    CKey again;
    // GetPrivKey's output goes through SetPrivKey again, so a key loaded from this form can be
    // stored and reloaded.
    ASSERT_TRUE(again.SetPrivKey(key.GetPrivKey()));
    EXPECT_EQ(again.GetPubKey(), key.GetPubKey());
}

TEST(KeyTest, SetPrivKeyTakesThePublicFormFromTheStructure)
{
    // The compressed structure makes GetPubKey write 33 bytes; the compressed flag is untouched.
    CKey key;
    ASSERT_TRUE(key.SetPrivKey(ReadFixture("secp256k1_explicit_compressed.der")));
    EXPECT_EQ(key.GetPubKey(), HexToBytes(FIXTURE_PUBKEY_COMPRESSED_HEX));
    EXPECT_FALSE(key.IsCompressed());
    // Starts true again; only the secret is compared after this call.
    bool fCompressed = true;
    EXPECT_EQ(key.GetSecret(fCompressed), SecretFromHex(FIXTURE_SECRET_HEX));
    // The public key is the secret's, but not in the form the flag gives.
    EXPECT_FALSE(key.IsValid());
    // Brings the flag into line with the 33-byte form, and the same key becomes valid. Code that
    // loads such a structure needs this call.
    key.UseCompressedPubKey();
    EXPECT_TRUE(key.IsValid());
}

TEST(KeyTest, SetPrivKeyRefusesAnotherCurve)
{
    CKey key;
    key.MakeNewKey(true);
    const CPublicKey vchBefore = key.GetPubKey();
    // The structure holds a key of the prime256v1 curve. It is refused and the secp256k1 key
    // already loaded survives.
    EXPECT_FALSE(key.SetPrivKey(ReadFixture("prime256v1_explicit.der")));
    EXPECT_EQ(key.GetPubKey(), vchBefore);
    EXPECT_TRUE(key.IsValid());

    // An empty target must not be left marked as filled by the refused call.
    CKey empty;
    EXPECT_FALSE(empty.SetPrivKey(ReadFixture("prime256v1_explicit.der")));
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(KeyTest, CopyAndAssignmentKeepKeyAndForm)
{
    CKey compressed;
    compressed.MakeNewKey(true);

    CKey copy(compressed);
    EXPECT_TRUE(copy.IsCompressed());
    EXPECT_EQ(copy.GetPubKey(), compressed.GetPubKey());

    // The flag follows the copied EC key, so secret, flag and public key stay in agreement.
    CKey assigned;
    assigned.MakeNewKey(false);
    // Source and target differ in form, so a flag that stayed behind would make IsValid fail
    // below.
    assigned = compressed;
    EXPECT_TRUE(assigned.IsCompressed());
    EXPECT_EQ(assigned.GetPubKey(), compressed.GetPubKey());
    EXPECT_TRUE(assigned.IsValid());

    CKey uncompressed;
    uncompressed.MakeNewKey(false);
    // The reverse direction: assignment clears a compressed flag, which SetSecret with false does
    // not.
    assigned = uncompressed;
    EXPECT_FALSE(assigned.IsCompressed());
    EXPECT_EQ(assigned.GetPubKey().size(), 65u);

    // A public-only source leaves no private key of the target behind.
    CKey pubOnly;
    ASSERT_TRUE(pubOnly.SetPubKey(HexToBytes(FIXTURE_PUBKEY_HEX)));
    CKey full;
    full.MakeNewKey(false);
    // The target had a secret of its own. Were it kept, the key would pair one key's secret with
    // another's public key.
    full = pubOnly;
    EXPECT_EQ(full.GetPubKey(), HexToBytes(FIXTURE_PUBKEY_HEX));
    bool fCompressed = false;
    EXPECT_THROW(full.GetSecret(fCompressed), key_error);
    std::vector<unsigned char> vchSig;
    EXPECT_FALSE(full.Sign(TestHash(1), vchSig));

    // The reference makes the self-assignment less obvious to the compiler, which may warn about
    // full = full. Assignment must not release the target's key before copying from it.
    CKey& self = full;
    full = self;
    EXPECT_EQ(full.GetPubKey(), HexToBytes(FIXTURE_PUBKEY_HEX));
}

TEST(KeyTest, PublicOnlyKeysCannotSign)
{
    CKey key;
    ASSERT_TRUE(key.SetPubKey(HexToBytes(FIXTURE_PUBKEY_COMPRESSED_HEX)));
    // Filled beforehand, so that the empty check below proves that Sign clears the output when it
    // fails, and a caller cannot mistake old bytes for a signature.
    std::vector<unsigned char> vchSig(5, 1);
    EXPECT_FALSE(key.Sign(TestHash(2), vchSig));
    EXPECT_TRUE(vchSig.empty());
    EXPECT_FALSE(key.SignCompact(TestHash(2), vchSig));
}
