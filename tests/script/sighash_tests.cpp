#include "script/interpreter.h"

#include "common/logcapture.h"
#include "crypto/hash.h"
#include "key/key.h"
#include "script/script_text.h"
#include "script/scriptoptions.h"
#include "script/sigcache.h"
#include "script/transaction.h"
#include "serialize/streams.h"
#include "util/args.h"
#include "util/log.h"
#include "util/strencodings.h"
#include "util/version.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using script_text::ParseScript;

namespace {

const uint256 ONE(1);

CTransaction MakeTransaction(int nInputs, int nOutputs)
{
    CTransaction tx;
    tx.nLockTime = 77;
    for (int i = 0; i < nInputs; i++) {
        uint256 hashPrev;
        hashPrev.begin()[0] = static_cast<unsigned char>(0x10 + i);
        tx.vin.push_back(CTxIn(hashPrev, i, ParseScript("[ab] " + std::to_string(i + 1)), 100 + i));
    }
    for (int i = 0; i < nOutputs; i++)
        tx.vout.push_back(CTxOut(1000 * (i + 1), ParseScript("DUP " + std::to_string(i + 1))));
    return tx;
}

uint256 DigestOf(const CTransaction& txCopy, int32_t nHashType)
{
    CDataStream ss(SERIAL_HASH, 0);
    ss << txCopy << nHashType;
    return DoubleSha256(ss.begin(), ss.end());
}

std::vector<unsigned char> Sign(const CKey& key, const uint256& hash, int nHashType)
{
    std::vector<unsigned char> vchSig;
    EXPECT_TRUE(key.Sign(hash, vchSig));
    vchSig.push_back(static_cast<unsigned char>(nHashType));
    return vchSig;
}

} // namespace

TEST(SignatureHashTest, InputIndexOutOfRange)
{
    CTransaction tx = MakeTransaction(2, 2);
    uint256 hash;
    std::string strLog = CaptureDebugLog([&] { hash = SignatureHash(CScript(), tx, 2, HASHTYPE_ALL); });
    EXPECT_TRUE(hash == ONE);
    EXPECT_EQ(strLog, "ERROR: SignatureHash() : nIn=2 out of range\n");
}

TEST(SignatureHashTest, SingleWithoutMatchingOutput)
{
    CTransaction tx = MakeTransaction(3, 2);
    CScript scriptCode = ParseScript("DUP CHECKSIG");
    uint256 hash;
    std::string strLog = CaptureDebugLog([&] { hash = SignatureHash(scriptCode, tx, 2, HASHTYPE_SINGLE); });
    EXPECT_TRUE(hash == ONE);
    EXPECT_EQ(strLog, "ERROR: SignatureHash() : nOut=2 out of range\n");

    // Verification goes on with the value 1: a signature made over it verifies.
    CKey key;
    key.MakeNewKey(true);
    std::vector<unsigned char> vchSig = Sign(key, ONE, HASHTYPE_SINGLE);
    CaptureDebugLog([&] { EXPECT_TRUE(CheckSignature(vchSig, key.GetPubKey(), scriptCode, tx, 2, 0)); });
    // With a matching output the digest is a real one.
    EXPECT_FALSE(SignatureHash(scriptCode, tx, 1, HASHTYPE_SINGLE) == ONE);
}

TEST(SignatureHashTest, BlankingByHashType)
{
    CTransaction tx = MakeTransaction(3, 5);
    CScript scriptCode = ParseScript("DUP HASH160 [0102] EQUALVERIFY CHECKSIG");

    // All: every other input's script blanked, input 1 carries the script code.
    CTransaction all = tx;
    for (CTxIn& txin : all.vin)
        txin.scriptSig.clear();
    all.vin[1].scriptSig = scriptCode;
    EXPECT_TRUE(SignatureHash(scriptCode, tx, 1, HASHTYPE_ALL) == DigestOf(all, HASHTYPE_ALL));
    // Other modes are all; the other bits are hashed as they are.
    EXPECT_TRUE(SignatureHash(scriptCode, tx, 1, 0x41) == DigestOf(all, 0x41));
    EXPECT_TRUE(SignatureHash(scriptCode, tx, 1, 0) == DigestOf(all, 0));
    EXPECT_TRUE(SignatureHash(scriptCode, tx, 1, 4) == DigestOf(all, 4));
    EXPECT_FALSE(SignatureHash(scriptCode, tx, 1, 0x41) == SignatureHash(scriptCode, tx, 1, HASHTYPE_ALL));

    // None: no outputs; other inputs' sequence numbers zeroed.
    CTransaction none = all;
    none.vout.clear();
    none.vin[0].nSequence = 0;
    none.vin[2].nSequence = 0;
    EXPECT_TRUE(SignatureHash(scriptCode, tx, 1, HASHTYPE_NONE) == DigestOf(none, HASHTYPE_NONE));
    EXPECT_TRUE(SignatureHash(scriptCode, tx, 1, 0x22) == DigestOf(none, 0x22));

    // Single with anyone-can-pay, input 1 of three, five outputs: one input (the former input 1,
    // its sequence kept) and two outputs, the first the null output.
    CTransaction single = all;
    single.vin.assign(1, all.vin[1]);
    single.vout.resize(2);
    single.vout[0] = CTxOut(-1, CScript());
    ASSERT_EQ(single.vin[0].nSequence, 101u);
    EXPECT_TRUE(SignatureHash(scriptCode, tx, 1, 0x83) == DigestOf(single, 0x83));

    // Anyone-can-pay with all: only the input being signed, every output.
    CTransaction acp = all;
    acp.vin.assign(1, all.vin[1]);
    EXPECT_TRUE(SignatureHash(scriptCode, tx, 1, 0x81) == DigestOf(acp, 0x81));

    // The transaction itself is not changed.
    EXPECT_TRUE(tx == MakeTransaction(3, 5));
}

TEST(SignatureHashTest, CodeSeparatorsAtBoundariesOnly)
{
    CTransaction tx = MakeTransaction(1, 1);
    // OP_CODESEPARATOR as operations, and the byte 0xab inside a push.
    CScript withSeparators = ParseScript("CODESEPARATOR DUP [ab] CODESEPARATOR CODESEPARATOR CHECKSIG");
    CScript without = ParseScript("DUP [ab] CHECKSIG");
    EXPECT_TRUE(SignatureHash(withSeparators, tx, 0, HASHTYPE_ALL) ==
                SignatureHash(without, tx, 0, HASHTYPE_ALL));
    EXPECT_FALSE(SignatureHash(ParseScript("DUP CHECKSIG"), tx, 0, HASHTYPE_ALL) ==
                 SignatureHash(without, tx, 0, HASHTYPE_ALL));
}

// Digests computed apart from this code by tests/data/sighash_vector.py.
TEST(SignatureHashTest, MatchesIndependentVector)
{
    std::ifstream file(std::string(SOLVENAR_TEST_DATA_DIR) + "/sighash_vector.txt");
    ASSERT_TRUE(file.is_open());
    std::string strLine;
    CTransaction tx;
    CScript scriptCode;
    bool fHaveTx = false, fHaveCode = false;
    int nCases = 0, nOnes = 0;
    while (std::getline(file, strLine)) {
        if (strLine.empty() || strLine[0] == '#') continue;
        std::istringstream in(strLine);
        std::string strFirst;
        in >> strFirst;
        if (strFirst == "tx") {
            std::string strHex;
            in >> strHex;
            std::vector<unsigned char> vch = HexToBytes(strHex);
            CDataStream ss(vch, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
            ss >> tx;
            ASSERT_TRUE(ss.empty());
            // The record reads back to the same bytes.
            CDataStream ssOut(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
            ssOut << tx;
            ASSERT_EQ(BytesToHex(ssOut.begin(), ssOut.end()), strHex);
            fHaveTx = true;
        } else if (strFirst == "scriptcode") {
            std::string strHex;
            in >> strHex;
            std::vector<unsigned char> vch = HexToBytes(strHex);
            scriptCode = CScript(vch.data(), vch.data() + vch.size());
            fHaveCode = true;
        } else {
            ASSERT_TRUE(fHaveTx && fHaveCode);
            unsigned int nIn = std::stoul(strFirst);
            std::string strType, strDigest;
            in >> strType >> strDigest;
            int nHashType = std::stoi(strType, nullptr, 16);
            uint256 hash;
            CaptureDebugLog([&] { hash = SignatureHash(scriptCode, tx, nIn, nHashType); });
            EXPECT_EQ(BytesToHex(hash.begin(), hash.end()), strDigest)
                << "nIn " << nIn << " type " << strType;
            nCases++;
            if (hash == ONE) nOnes++;
        }
    }
    // The fixture holds real digests and the out-of-range cases.
    EXPECT_GT(nCases, nOnes);
    EXPECT_GT(nOnes, 0);
}

TEST(CheckSignatureTest, HashTypeFromTheSignature)
{
    CTransaction tx = MakeTransaction(2, 2);
    CScript scriptCode = ParseScript("DUP CHECKSIG");
    CKey key;
    key.MakeNewKey(false);
    std::vector<unsigned char> vchSig = Sign(key, SignatureHash(scriptCode, tx, 1, 0x81), 0x81);

    // Hash type 0 takes it from the last byte; another given type must match that byte.
    EXPECT_TRUE(CheckSignature(vchSig, key.GetPubKey(), scriptCode, tx, 1, 0));
    EXPECT_TRUE(CheckSignature(vchSig, key.GetPubKey(), scriptCode, tx, 1, 0x81));
    EXPECT_FALSE(CheckSignature(vchSig, key.GetPubKey(), scriptCode, tx, 1, HASHTYPE_ALL));
    EXPECT_FALSE(CheckSignature(vchSig, key.GetPubKey(), scriptCode, tx, 1, 0x181));

    // Another input, another script code, another key, another hash-type byte.
    EXPECT_FALSE(CheckSignature(vchSig, key.GetPubKey(), scriptCode, tx, 0, 0));
    EXPECT_FALSE(CheckSignature(vchSig, key.GetPubKey(), ParseScript("CHECKSIG"), tx, 1, 0));
    CKey other;
    other.MakeNewKey(false);
    EXPECT_FALSE(CheckSignature(vchSig, other.GetPubKey(), scriptCode, tx, 1, 0));
    std::vector<unsigned char> vchSigAll = vchSig;
    vchSigAll.back() = HASHTYPE_ALL;
    EXPECT_FALSE(CheckSignature(vchSigAll, key.GetPubKey(), scriptCode, tx, 1, 0));

    // An empty signature, a key that does not load, bytes that are not DER.
    EXPECT_FALSE(CheckSignature(std::vector<unsigned char>(), key.GetPubKey(), scriptCode, tx, 1, 0));
    EXPECT_FALSE(CheckSignature(vchSig, std::vector<unsigned char>(33, 0x02), scriptCode, tx, 1, 0));
    std::vector<unsigned char> vchTrailing(vchSig.begin(), vchSig.end() - 1);
    vchTrailing.push_back(0x00);
    vchTrailing.push_back(0x81);
    EXPECT_FALSE(CheckSignature(vchTrailing, key.GetPubKey(), scriptCode, tx, 1, 0));
}

TEST(CheckSignatureTest, CachedTripleIsNotVerifiedAgain)
{
    CTransaction tx = MakeTransaction(1, 1);
    CScript scriptCode = ParseScript("CHECKSIG");
    CKey key;
    key.MakeNewKey(true);
    uint256 hash = SignatureHash(scriptCode, tx, 0, HASHTYPE_ALL);

    // A triple that would never verify, placed in the cache: the check answers from the cache.
    std::vector<unsigned char> vchBogus = {0x30, 0x00};
    EXPECT_FALSE(
        CheckSignature(std::vector<unsigned char>{0x30, 0x00, 0x01}, key.GetPubKey(), scriptCode, tx, 0, 0));
    GetSigCache().Set(hash, vchBogus, key.GetPubKey());
    EXPECT_TRUE(
        CheckSignature(std::vector<unsigned char>{0x30, 0x00, 0x01}, key.GetPubKey(), scriptCode, tx, 0, 0));

    // A real signature is cached without its hash-type byte, under its digest.
    std::vector<unsigned char> vchSig = Sign(key, hash, HASHTYPE_ALL);
    std::vector<unsigned char> vchDer(vchSig.begin(), vchSig.end() - 1);
    EXPECT_FALSE(GetSigCache().Contains(hash, vchDer, key.GetPubKey()));
    EXPECT_TRUE(CheckSignature(vchSig, key.GetPubKey(), scriptCode, tx, 0, 0));
    EXPECT_TRUE(GetSigCache().Contains(hash, vchDer, key.GetPubKey()));
    EXPECT_TRUE(CheckSignature(vchSig, key.GetPubKey(), scriptCode, tx, 0, 0));

    // A failure is not cached.
    size_t nSize = GetSigCache().GetSize();
    CKey other;
    other.MakeNewKey(true);
    EXPECT_FALSE(CheckSignature(vchSig, other.GetPubKey(), scriptCode, tx, 0, 0));
    EXPECT_EQ(GetSigCache().GetSize(), nSize);
}

TEST(CheckSignatureTest, ZeroBoundCachesNothing)
{
    mapArgValues["-maxsigcachesize"] = "0";
    SetScriptOptions(ReadScriptOptions());
    size_t nSizeBefore = GetSigCache().GetSize();
    CTransaction tx = MakeTransaction(1, 1);
    CScript scriptCode = ParseScript("CHECKSIG");
    CKey key;
    key.MakeNewKey(true);
    uint256 hash = SignatureHash(scriptCode, tx, 0, HASHTYPE_ALL);
    std::vector<unsigned char> vchSig = Sign(key, hash, HASHTYPE_ALL);
    EXPECT_TRUE(CheckSignature(vchSig, key.GetPubKey(), scriptCode, tx, 0, 0));
    EXPECT_TRUE(CheckSignature(vchSig, key.GetPubKey(), scriptCode, tx, 0, 0));
    EXPECT_EQ(GetSigCache().GetSize(), nSizeBefore);
    std::vector<unsigned char> vchDer(vchSig.begin(), vchSig.end() - 1);
    EXPECT_FALSE(GetSigCache().Contains(hash, vchDer, key.GetPubKey()));

    mapArgValues["-maxsigcachesize"] = "-5";
    SetScriptOptions(ReadScriptOptions());
    GetSigCache().Set(hash, vchDer, key.GetPubKey());
    EXPECT_EQ(GetSigCache().GetSize(), nSizeBefore);
    mapArgValues.erase("-maxsigcachesize");
    SetScriptOptions(ReadScriptOptions());
}

TEST(SigCacheTest, BoundWithRandomEviction)
{
    mapArgValues["-maxsigcachesize"] = "2";
    SetScriptOptions(ReadScriptOptions());
    CSigCache cache;
    std::vector<uint256> hashes;
    for (int i = 0; i < 6; i++) {
        uint256 hash;
        hash.begin()[31] = static_cast<unsigned char>(0x20 * i + 1);
        hashes.push_back(hash);
    }
    const std::vector<unsigned char> vchSig = {0x30, 0x01}, vchKey = {0x02, 0x03};

    // The bound is checked before an insertion, so the cache holds at most bound + 1 entries.
    cache.Set(hashes[0], vchSig, vchKey);
    cache.Set(hashes[1], vchSig, vchKey);
    cache.Set(hashes[2], vchSig, vchKey);
    EXPECT_EQ(cache.GetSize(), 3u);
    cache.Set(hashes[3], vchSig, vchKey);
    EXPECT_EQ(cache.GetSize(), 3u);
    EXPECT_TRUE(cache.Contains(hashes[3], vchSig, vchKey));
    int nKept = 0;
    for (int i = 0; i < 3; i++)
        nKept += cache.Contains(hashes[i], vchSig, vchKey) ? 1 : 0;
    EXPECT_EQ(nKept, 2);

    // A triple already present is not added twice; the eviction before it still happens, so
    // two or three entries remain, the triple among them.
    cache.Set(hashes[3], vchSig, vchKey);
    EXPECT_GE(cache.GetSize(), 2u);
    EXPECT_LE(cache.GetSize(), 3u);
    EXPECT_TRUE(cache.Contains(hashes[3], vchSig, vchKey));

    // Each insertion takes the bound of the options at that moment.
    mapArgValues["-maxsigcachesize"] = "1";
    SetScriptOptions(ReadScriptOptions());
    cache.Set(hashes[4], vchSig, vchKey);
    EXPECT_EQ(cache.GetSize(), 2u);
    EXPECT_TRUE(cache.Contains(hashes[4], vchSig, vchKey));
    mapArgValues.erase("-maxsigcachesize");
    SetScriptOptions(ReadScriptOptions());
}

TEST(SigCacheTest, EntriesDifferBySignatureAndKey)
{
    CSigCache cache;
    uint256 hash(7);
    const std::vector<unsigned char> a = {0x01}, ab = {0x01, 0x02}, b = {0x02};
    cache.Set(hash, a, b);
    EXPECT_TRUE(cache.Contains(hash, a, b));
    EXPECT_FALSE(cache.Contains(hash, ab, b));
    EXPECT_FALSE(cache.Contains(hash, a, ab));
    EXPECT_FALSE(cache.Contains(hash, b, a));
    EXPECT_FALSE(cache.Contains(uint256(8), a, b));
    cache.Set(hash, ab, b);
    cache.Set(hash, a, b);
    EXPECT_EQ(cache.GetSize(), 2u);
}
