/*
 * Signs and merges scriptSigs with fixed keys, then checks the result both by running the scripts
 * and by taking the pushed items apart. The fixture's MakeSpend builds a funding transaction and a
 * one-input spend of its output 1. A test then gives a key store and both transactions to
 * SignTxInput, which writes the scriptSig into the spend, and Verifies or Pushes reads it back.
 * The merge tests sign separate copies of the spend and join their scriptSigs with
 * MergeScriptSigs. MakeSpend has to come before signing or verifying, and each call discards
 * earlier signatures.
 */
#include "script/sign.h"

#include "common/logcapture.h"
#include "crypto/hash.h"
#include "script/interpreter.h"
#include "script/keystore.h"
#include "script/standard.h"
#include "script/testkeys.h"
#include "script/transaction.h"
#include "util/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using testkeys::FixedKey;
using testkeys::IdOf;

namespace {
typedef std::vector<unsigned char> Bytes;

CScript PayTo(const CDestination& dest)
{
    CScript script;
    PayToDestination(script, dest);
    return script;
}

// The order of keys is their order in the script, and the tests rely on signatures following it.
// EXPECT_TRUE is used because googletest's fatal ASSERT macros need a function returning void;
// after a refusal the script comes back empty.
CScript MultisigOf(int nRequired, const std::vector<CKey>& keys)
{
    CScript script;
    EXPECT_TRUE(PayToMultisig(script, nRequired, keys));
    return script;
}

// A redeem script travels as one pushed data item, so it has to become a plain byte vector before
// it can be compared with an entry of Pushes.
Bytes BytesOf(const CScript& script)
{
    return Bytes(script.begin(), script.end());
}

// The pushed items of a push-only script.
std::vector<Bytes> Pushes(const CScript& script)
{
    std::vector<Bytes> items;
    CScript::const_iterator pc = script.begin();
    ScriptOpcode opcode;
    Bytes vch;
    while (pc != script.end()) {
        // OP_0 lies below OP_PUSHDATA4 and passes as an empty item, which is how the multisig
        // dummy shows up. OP_1 to OP_16 lie above it and count as a failure here, although they
        // push numbers. The break ends the loop after a failed read, when pc can no longer be
        // relied on.
        if (!script.ReadOp(pc, opcode, vch) || opcode > OP_PUSHDATA4) {
            ADD_FAILURE() << "not a push-only script";
            break;
        }
        items.push_back(vch);
    }
    return items;
}

// Googletest builds a new fixture object for each test, so a test may change txFrom and txTo
// freely. Within one test they are shared by the helpers, which read their current state.
class SignTest : public ::testing::Test
{
protected:
    CKey key1 = FixedKey(1, true);
    // The second argument chooses the compressed form. key2 is the uncompressed one, with a
    // 65-byte public key, so the multisig scripts below mix both forms.
    CKey key2 = FixedKey(2, false);
    CKey key3 = FixedKey(3, true);
    CTransaction txFrom;
    CTransaction txTo;

    // The flag is global and outlives the fixture. TearDown also runs after a failed ASSERT, so
    // the setting doesn't leak into tests that follow.
    void SetUp() override { fLogToConsole = true; }
    void TearDown() override { fLogToConsole = false; }

    // txFrom pays to scriptPubKey (as output 1, beside an unrelated output 0); txTo spends it.
    void MakeSpend(const CScript& scriptPubKey)
    {
        // Starting from empty transactions lets a loop call this once per case without piling up
        // inputs, outputs or old scriptSigs.
        txFrom = CTransaction();
        txFrom.vin.push_back(CTxIn(uint256(77), 0));
        // This output moves the one being spent to index 1 while the spending input is number 0.
        // Code that mixed up the two indexes would pick this script and fail.
        txFrom.vout.push_back(CTxOut(1, CScript() << OP_1));
        txFrom.vout.push_back(CTxOut(5000, scriptPubKey));
        txTo = CTransaction();
        // The outpoint stores the hash of txFrom, so both outputs must be in place before it is
        // taken. Changing txFrom later would break the link.
        txTo.vin.push_back(CTxIn(txFrom.GetHash(), 1));
        txTo.vout.push_back(CTxOut(4000, PayTo(IdOf(key3))));
    }

    bool Verifies() const { return VerifySignature(txFrom, txTo, 0, true, 0); }

    // A signature of key for txTo's input 0 spending scriptCode with the hash type.
    bool IsSignatureOf(const Bytes& vchSig, const CKey& key, const CScript& scriptCode,
                       int nHashType = 1) const
    {
        // The last byte of a signature is its hash type. The empty check comes first because
        // back() on an empty vector is undefined. For a scripthash output, scriptCode has to be
        // the redeem script, not the output's own script.
        return !vchSig.empty() && vchSig.back() == nHashType &&
               CheckSignature(vchSig, key.GetPubKey(), scriptCode, txTo, 0, nHashType);
    }
};

} // namespace

// Takes each output kind through three states: unsigned fails, signed passes, and a change made
// after signing fails again.
TEST_F(SignTest, StandardOutputsSignAndVerify)
{
    CBasicKeyStore keystore;
    keystore.AddKey(key1);
    keystore.AddKey(key2);
    // With all three keys held, the 2-of-3 cases also show that signing stops at the required
    // count instead of adding a third signature.
    keystore.AddKey(key3);

    CScript scriptMultisig = MultisigOf(2, {key1, key2, key3});
    CScript scriptRedeemKeyHash = PayTo(IdOf(key2));
    // A scripthash output holds only a hash, so the signer must find the redeem script in the
    // store by its id.
    keystore.AddCScript(scriptMultisig);
    keystore.AddCScript(scriptRedeemKeyHash);

    // nPushes is the number of scriptSig items. The scripthash 2-of-3 has 4: the empty dummy, two
    // signatures and the redeem script. The scripthash of a pubkeyhash has 3: signature, public
    // key and redeem script.
    struct Case
    {
        const char* name;
        CScript scriptPubKey;
        size_t nPushes;
    };
    const Case cases[] = {
        {"pubkey, compressed", CScript() << key1.GetPubKey() << OP_CHECKSIG, 1},
        {"pubkey, uncompressed", CScript() << key2.GetPubKey() << OP_CHECKSIG, 1},
        {"pubkeyhash, compressed", PayTo(IdOf(key1)), 2},
        {"pubkeyhash, uncompressed", PayTo(IdOf(key2)), 2},
        {"bare 2-of-3", scriptMultisig, 3},
        {"scripthash 2-of-3", PayTo(GetScriptID(scriptMultisig)), 4},
        {"scripthash of a pubkeyhash", PayTo(GetScriptID(scriptRedeemKeyHash)), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeSpend(c.scriptPubKey);
        EXPECT_FALSE(Verifies()); // not yet signed
        // Asking for the hash before signing is deliberate: if a transaction remembered its hash,
        // the stale value would show up in the two comparisons after signing.
        const uint256 hashUnsigned = txTo.GetHash();
        EXPECT_TRUE(SignTxInput(keystore, txFrom, txTo, 0, HASHTYPE_ALL));
        EXPECT_TRUE(Verifies());
        // The hash asked for before signing is not the signed transaction's.
        EXPECT_NE(txTo.GetHash(), hashUnsigned);
        EXPECT_EQ(txTo.GetHash(), HashOfSerialized(txTo));
        EXPECT_EQ(Pushes(txTo.vin[0].scriptSig).size(), c.nPushes);

        // The signature commits to the outputs.
        txTo.vout[0].nValue++;
        // Output 0 went from 4000 to 4001. Under HASHTYPE_ALL that changes the digest, so the
        // signature no longer fits.
        EXPECT_FALSE(Verifies());
    }
}

TEST_F(SignTest, PubKeyHashScriptSigShape)
{
    CBasicKeyStore keystore;
    keystore.AddKey(key2);
    MakeSpend(PayTo(IdOf(key2)));
    // ASSERT stops the test here, since without a complete scriptSig the item indexes below would
    // read past the end.
    ASSERT_TRUE(SignTxInput(keystore, txFrom, txTo, 0, HASHTYPE_ALL));
    std::vector<Bytes> items = Pushes(txTo.vin[0].scriptSig);
    ASSERT_EQ(items.size(), 2u);
    // The signature comes first and the public key last, because the output's OP_DUP and
    // OP_HASH160 work on the top of the stack. For an output that is not a scripthash, scriptCode
    // is its own script.
    EXPECT_TRUE(IsSignatureOf(items[0], key2, txFrom.vout[1].scriptPubKey));
    EXPECT_EQ(items[1], key2.GetPubKey());
    EXPECT_EQ(items[1].size(), 65u);
}

TEST_F(SignTest, HashTypesTravelInTheSignature)
{
    CBasicKeyStore keystore;
    keystore.AddKey(key1);
    const int hashTypes[] = {HASHTYPE_ALL,
                             HASHTYPE_NONE,
                             HASHTYPE_SINGLE,
                             HASHTYPE_ALL | HASHTYPE_ANYONECANPAY,
                             HASHTYPE_NONE | HASHTYPE_ANYONECANPAY,
                             HASHTYPE_SINGLE | HASHTYPE_ANYONECANPAY};
    for (int nHashType : hashTypes) {
        SCOPED_TRACE(nHashType);
        // A new spend for each type makes sure that the scriptSig being checked comes from this
        // pass. Input 0 has an output 0 beside it, so the "single" types can be signed as well.
        MakeSpend(PayTo(IdOf(key1)));
        ASSERT_TRUE(SignTxInput(keystore, txFrom, txTo, 0, nHashType));
        EXPECT_TRUE(Verifies());
        std::vector<Bytes> items = Pushes(txTo.vin[0].scriptSig);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].back(), (unsigned char)nHashType);
    }
}

// In the signature hash, "single" for an input without an output of the same number yields a
// constant instead of a digest of the transaction. A signature over that constant would not be
// tied to this spend, so signing has to refuse.
TEST_F(SignTest, RefusesInputsWhoseDigestWouldBeTheConstantOne)
{
    CBasicKeyStore keystore;
    keystore.AddKey(key1);
    MakeSpend(PayTo(IdOf(key1)));
    // A second input beyond the single output: "single" has no output to commit to there.
    txTo.vin.push_back(CTxIn(txFrom.GetHash(), 1, CScript() << OP_NOP));
    CScript scriptPubKey = txFrom.vout[1].scriptPubKey;

    // The cast gives both list elements the type int, as a braced list in a range-based for needs
    // one common type.
    for (int nHashType : {(int)HASHTYPE_SINGLE, HASHTYPE_SINGLE | HASHTYPE_ANYONECANPAY}) {
        SCOPED_TRACE(nHashType);
        // Starting from true means that only a call that really ran and returned false can satisfy
        // the check below.
        bool fSigned = true;
        std::string strLog =
            CaptureDebugLog([&] { fSigned = SignTxInput(keystore, scriptPubKey, txTo, 1, nHashType); });
        EXPECT_FALSE(fSigned);
        EXPECT_EQ(strLog, "ERROR: SignTxInput() : no output 1 for a single-output signature\n");
        // OP_NOP is a marker put there beforehand: a refused call must leave the existing
        // scriptSig alone.
        EXPECT_EQ(txTo.vin[1].scriptSig, CScript() << OP_NOP);
    }

    // The same input signs under the other modes, and input 0 under "single".
    EXPECT_TRUE(SignTxInput(keystore, scriptPubKey, txTo, 1, HASHTYPE_ALL));
    EXPECT_TRUE(SignTxInput(keystore, scriptPubKey, txTo, 1, HASHTYPE_NONE));
    // One output exists, so number 0 is in range for "single" while number 1 is not.
    EXPECT_TRUE(SignTxInput(keystore, scriptPubKey, txTo, 0, HASHTYPE_SINGLE));

    // Input numbers out of range are refused instead of signing the constant.
    bool fSigned = true;
    // txTo has two inputs, which makes 2 the first number past the end.
    std::string strLog =
        CaptureDebugLog([&] { fSigned = SignTxInput(keystore, scriptPubKey, txTo, 2, HASHTYPE_ALL); });
    EXPECT_FALSE(fSigned);
    EXPECT_EQ(strLog, "ERROR: SignTxInput() : nIn=2 out of range\n");
    // This overload takes the previous transaction and must check nIn before it can look up that
    // input's outpoint.
    strLog = CaptureDebugLog([&] { fSigned = SignTxInput(keystore, txFrom, txTo, 5, HASHTYPE_ALL); });
    EXPECT_FALSE(fSigned);
    EXPECT_EQ(strLog, "ERROR: SignTxInput() : nIn=5 out of range\n");

    // An outpoint that the given previous transaction does not have.
    txTo.vin[0].prevout.n = 2;
    // txFrom has outputs 0 and 1, so 2 is one past the last. The hash in the outpoint still
    // matches; only the index is wrong.
    strLog = CaptureDebugLog([&] { fSigned = SignTxInput(keystore, txFrom, txTo, 0, HASHTYPE_ALL); });
    EXPECT_FALSE(fSigned);
    EXPECT_EQ(strLog, "ERROR: SignTxInput() : prevout.n=2 out of range\n");
}

TEST_F(SignTest, PartialMultisigSigning)
{
    CScript scriptMultisig = MultisigOf(2, {key1, key2, key3});

    // Keys 1 and 3: complete, signatures in key order.
    CBasicKeyStore keystore13;
    keystore13.AddKey(key1);
    keystore13.AddKey(key3);
    MakeSpend(scriptMultisig);
    EXPECT_TRUE(SignTxInput(keystore13, txFrom, txTo, 0, HASHTYPE_ALL));
    std::vector<Bytes> items = Pushes(txTo.vin[0].scriptSig);
    ASSERT_EQ(items.size(), 3u);
    // OP_CHECKMULTISIG takes one more item off the stack than it uses, and this empty push
    // supplies it.
    EXPECT_TRUE(items[0].empty());
    EXPECT_TRUE(IsSignatureOf(items[1], key1, scriptMultisig));
    // OP_CHECKMULTISIG walks signatures and keys in the same direction, so key1's signature must
    // precede key3's or the script fails.
    EXPECT_TRUE(IsSignatureOf(items[2], key3, scriptMultisig));

    // Only key 2: the partial scriptSig stays, the result is false.
    CBasicKeyStore keystore2;
    keystore2.AddKey(key2);
    MakeSpend(scriptMultisig);
    // False means incomplete here, not untouched: one of the two required signatures is written
    // and can be merged later.
    EXPECT_FALSE(SignTxInput(keystore2, txFrom, txTo, 0, HASHTYPE_ALL));
    items = Pushes(txTo.vin[0].scriptSig);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0].empty());
    EXPECT_TRUE(IsSignatureOf(items[1], key2, scriptMultisig));

    // All three keys for 1-of-3: only the first in script order signs.
    CBasicKeyStore keystoreAll;
    keystoreAll.AddKey(key1);
    keystoreAll.AddKey(key2);
    keystoreAll.AddKey(key3);
    // key3 is listed first in the script but added last to the store, so the result shows which of
    // the two orders decides.
    CScript script1of3 = MultisigOf(1, {key3, key1, key2});
    MakeSpend(script1of3);
    EXPECT_TRUE(SignTxInput(keystoreAll, txFrom, txTo, 0, HASHTYPE_ALL));
    items = Pushes(txTo.vin[0].scriptSig);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(IsSignatureOf(items[1], key3, script1of3));
}

// The signer resolves the output's hash to a redeem script, signs that script and appends it. Each
// refusal below takes away or changes one part of this chain.
TEST_F(SignTest, ScriptHashSigning)
{
    CScript scriptRedeem = MultisigOf(1, {key1, key2});
    CBasicKeyStore keystore;
    keystore.AddKey(key2);
    keystore.AddCScript(scriptRedeem);
    MakeSpend(PayTo(GetScriptID(scriptRedeem)));
    EXPECT_TRUE(SignTxInput(keystore, txFrom, txTo, 0, HASHTYPE_ALL));
    std::vector<Bytes> items = Pushes(txTo.vin[0].scriptSig);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[0].empty());
    // Only key2 is held, so the signer has to pass over key1, the first key in the script. The
    // signature covers the redeem script.
    EXPECT_TRUE(IsSignatureOf(items[1], key2, scriptRedeem));
    EXPECT_EQ(items[2], BytesOf(scriptRedeem));

    // Without the redeem script nothing can be signed.
    CBasicKeyStore keystoreNoScript;
    // The key alone is of no use: the output shows a script hash, from which the signer can't tell
    // that key2 is involved.
    keystoreNoScript.AddKey(key2);
    MakeSpend(PayTo(GetScriptID(scriptRedeem)));
    EXPECT_FALSE(SignTxInput(keystoreNoScript, txFrom, txTo, 0, HASHTYPE_ALL));

    // A redeem script that is itself a scripthash output is never signed.
    CScript scriptInner = PayTo(IdOf(key2));
    CScript scriptOuterRedeem = PayTo(GetScriptID(scriptInner));
    // The key and both scripts are now in the store, so the refusal can only come from the
    // nesting, not from something missing.
    keystore.AddCScript(scriptInner);
    keystore.AddCScript(scriptOuterRedeem);
    MakeSpend(PayTo(GetScriptID(scriptOuterRedeem)));
    EXPECT_FALSE(SignTxInput(keystore, txFrom, txTo, 0, HASHTYPE_ALL));
    EXPECT_FALSE(Verifies());
}

TEST_F(SignTest, MergingPartialMultisigInEitherOrder)
{
    CScript scriptMultisig = MultisigOf(2, {key1, key2, key3});
    CBasicKeyStore keystore1, keystore3;
    keystore1.AddKey(key1);
    keystore3.AddKey(key3);
    // The redeem script matters only in the scripthash pass; the bare pass finds the keys in the
    // output itself.
    keystore1.AddCScript(scriptMultisig);
    keystore3.AddCScript(scriptMultisig);

    for (bool fScriptHash : {false, true}) {
        SCOPED_TRACE(fScriptHash ? "scripthash" : "bare");
        CScript scriptPubKey = fScriptHash ? PayTo(GetScriptID(scriptMultisig)) : scriptMultisig;
        MakeSpend(scriptPubKey);
        // Both copies are taken while txTo is unsigned. Signature digests leave out the other
        // scriptSigs' contents, so signatures made in the copies are valid for txTo, which serves
        // as the context of the merge.
        CTransaction txPartial1 = txTo, txPartial3 = txTo;
        EXPECT_FALSE(SignTxInput(keystore1, txFrom, txPartial1, 0, HASHTYPE_ALL));
        EXPECT_FALSE(SignTxInput(keystore3, txFrom, txPartial3, 0, HASHTYPE_ALL));
        CScript scriptSig1 = txPartial1.vin[0].scriptSig;
        CScript scriptSig3 = txPartial3.vin[0].scriptSig;

        CScript merged13 = MergeScriptSigs(scriptPubKey, txTo, 0, scriptSig1, scriptSig3);
        CScript merged31 = MergeScriptSigs(scriptPubKey, txTo, 0, scriptSig3, scriptSig1);
        // The result follows the key order in the script, not the order of the arguments, so two
        // signers can merge either way and get the same bytes.
        EXPECT_EQ(merged13, merged31);
        std::vector<Bytes> items = Pushes(merged13);
        ASSERT_EQ(items.size(), fScriptHash ? 4u : 3u);
        EXPECT_TRUE(items[0].empty());
        EXPECT_TRUE(IsSignatureOf(items[1], key1, scriptMultisig));
        EXPECT_TRUE(IsSignatureOf(items[2], key3, scriptMultisig));
        if (fScriptHash) {
            EXPECT_EQ(items[3], BytesOf(scriptMultisig));
        }
        txTo.vin[0].scriptSig = merged13;
        EXPECT_TRUE(Verifies());

        // Merging a signature with itself adds nothing but the placeholder of the missing one.
        std::vector<Bytes> itemsSelf = Pushes(MergeScriptSigs(scriptPubKey, txTo, 0, scriptSig1, scriptSig1));
        // The dummy, the one signature and one blank for the second required signature: a
        // signature given twice still fills just one slot. A scripthash adds the redeem script at
        // the end.
        std::vector<Bytes> expected = {Bytes(), Pushes(scriptSig1)[1], Bytes()};
        if (fScriptHash) expected.push_back(BytesOf(scriptMultisig));
        EXPECT_EQ(itemsSelf, expected);
    }
}

TEST_F(SignTest, MergingMultisigPlaceholdersAndForeignItems)
{
    CScript scriptMultisig = MultisigOf(2, {key1, key2, key3});
    CBasicKeyStore keystore1;
    keystore1.AddKey(key1);
    MakeSpend(scriptMultisig);
    CTransaction txPartial = txTo;
    EXPECT_FALSE(SignTxInput(keystore1, txFrom, txPartial, 0, HASHTYPE_ALL));
    CScript scriptSig1 = txPartial.vin[0].scriptSig;
    Bytes vchSig1 = Pushes(scriptSig1)[1];

    // A missing signature becomes an OP_0 placeholder.
    EXPECT_EQ(MergeScriptSigs(scriptMultisig, txTo, 0, scriptSig1, CScript()),
              CScript() << OP_0 << vchSig1 << OP_0);
    // With nothing to merge, the 2-of-3 script still gives three empty items: one dummy and two
    // placeholders for the required signatures.
    EXPECT_EQ(MergeScriptSigs(scriptMultisig, txTo, 0, CScript(), CScript()), CScript()
                                                                                  << OP_0 << OP_0 << OP_0);

    // Items that are no valid signature for any key drop out: a corrupted signature, a signature
    // of a key outside the script, a signature of another transaction.
    Bytes vchBad = vchSig1;
    // One flipped bit keeps the length and the trailing hash type, so the item still looks like a
    // signature and only checking it against the keys can rule it out.
    vchBad[10] ^= 1;
    CBasicKeyStore keystoreOther;
    CKey keyOther = FixedKey(9, true);
    keystoreOther.AddKey(keyOther);
    CScript scriptOther;
    // The hash is the right one for this spend and script, so the signature made from it is wrong
    // only in its key.
    uint256 hash = SignatureHash(scriptMultisig, txTo, 0, HASHTYPE_ALL);
    EXPECT_TRUE(SignWithKey(IdOf(keyOther), keystoreOther, hash, HASHTYPE_ALL, scriptOther));
    CTransaction txElse = txTo;
    // Changing the output from 4000 to 1 gives another digest, so key1's signature for txElse is a
    // real one but doesn't fit txTo.
    txElse.vout[0].nValue = 1;
    CTransaction txElsePartial = txElse;
    EXPECT_FALSE(SignTxInput(keystore1, txFrom, txElsePartial, 0, HASHTYPE_ALL));
    Bytes vchSigElse = Pushes(txElsePartial.vin[0].scriptSig)[1];

    // The three bad items come before the good signature of the second argument. If any of them
    // took a slot, it would appear in the merged script.
    CScript scriptJunk = CScript() << OP_0 << vchBad << Pushes(scriptOther)[0] << vchSigElse;
    EXPECT_EQ(MergeScriptSigs(scriptMultisig, txTo, 0, scriptJunk, scriptSig1),
              CScript() << OP_0 << vchSig1 << OP_0);
}

// Covers the types merged by shape. The byte items are not signatures, so rows that keep them show
// that these merges choose a side without checking it.
TEST_F(SignTest, MergingByTypeTable)
{
    CBasicKeyStore keystore;
    keystore.AddKey(key1);
    MakeSpend(PayTo(IdOf(key1)));
    ASSERT_TRUE(SignTxInput(keystore, txFrom, txTo, 0, HASHTYPE_ALL));
    CScript scriptSigFull = txTo.vin[0].scriptSig;
    CScript scriptKeyHash = txFrom.vout[1].scriptPubKey;
    CScript scriptPubKey = CScript() << key1.GetPubKey() << OP_CHECKSIG;
    // Fits no output template, so the merge falls back to comparing the number of items.
    CScript scriptNonstandard = CScript() << OP_DROP << OP_1;
    CScript two = CScript() << Bytes{1} << Bytes{2};
    CScript three = CScript() << Bytes{3} << Bytes{4} << Bytes{5};
    CScript twoOther = CScript() << Bytes{6} << Bytes{7};

    struct Case
    {
        const char* name;
        CScript scriptPubKey, scriptSig1, scriptSig2, expected;
    };
    // For pubkeyhash an empty first item counts as no signature, and the other side wins. For
    // nonstandard outputs 3 items beat 2 from either side, and 2 against 2 keeps the first. In the
    // evaluated row 1 + 2 leaves the single item {3}.
    const Case cases[] = {
        {"pubkeyhash, first empty", scriptKeyHash, CScript(), scriptSigFull, scriptSigFull},
        {"pubkeyhash, second empty", scriptKeyHash, scriptSigFull, CScript(), scriptSigFull},
        {"pubkeyhash, first starts with an empty item", scriptKeyHash, CScript() << OP_0 << Bytes{9},
         scriptSigFull, scriptSigFull},
        {"pubkeyhash, both present: the first", scriptKeyHash, two, scriptSigFull, two},
        {"pubkey, first empty", scriptPubKey, CScript(), two, two},
        {"nonstandard, more pushes win", scriptNonstandard, two, three, three},
        {"nonstandard, more pushes win either way", scriptNonstandard, three, two, three},
        {"nonstandard, tie keeps the first", scriptNonstandard, two, twoOther, two},
        // Not push-only: what the run left on the stack is what merges.
        {"nonstandard, evaluated", scriptNonstandard, CScript() << OP_1 << OP_2 << OP_ADD, CScript(),
         CScript() << Bytes{3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MergeScriptSigs(c.scriptPubKey, txTo, 0, c.scriptSig1, c.scriptSig2), c.expected);
    }
}

TEST_F(SignTest, MergingScriptHashWithoutARedeemScriptOnOneSide)
{
    CScript scriptRedeem = MultisigOf(1, {key1, key2});
    CScript scriptPubKey = PayTo(GetScriptID(scriptRedeem));
    // The item {1} is no valid signature. A real multisig merge would replace it with a
    // placeholder, so getting this script back unchanged shows that one side was taken whole.
    CScript withRedeem = CScript() << OP_0 << Bytes{1} << BytesOf(scriptRedeem);
    // The last item is where the redeem script belongs. An empty one counts as having none, even
    // though another item stands before it.
    CScript endsEmpty = CScript() << Bytes{2} << OP_0;
    MakeSpend(scriptPubKey);
    EXPECT_EQ(MergeScriptSigs(scriptPubKey, txTo, 0, CScript(), withRedeem), withRedeem);
    EXPECT_EQ(MergeScriptSigs(scriptPubKey, txTo, 0, endsEmpty, withRedeem), withRedeem);
    EXPECT_EQ(MergeScriptSigs(scriptPubKey, txTo, 0, withRedeem, endsEmpty), withRedeem);
    EXPECT_EQ(MergeScriptSigs(scriptPubKey, txTo, 0, withRedeem, CScript()), withRedeem);
}

TEST_F(SignTest, PushAllItems)
{
    EXPECT_TRUE(PushAllItems({}).empty());
    // An empty item becomes OP_0, and 0x81 stays a one-byte data push. 76 bytes is the first
    // length that no longer fits a direct push, which ends at 75, and so needs OP_PUSHDATA1.
    EXPECT_EQ(PushAllItems({{}, Bytes{0x81}, Bytes(76, 1)}), CScript()
                                                                 << OP_0 << Bytes{0x81} << Bytes(76, 1));
}

// MergeMultisigSigs reads the required count and the keys from the solutions; with fewer than two
// it stops the program in every build instead of reading past them.
TEST(MergeMultisigSigsDeathTest, TooFewSolutionsStop)
{
    CTransaction txTo;
    // Input 0 must exist so that the stop can only come from the number of solutions.
    txTo.vin.resize(1);
    for (const ScriptSolutions& vSolutions : {ScriptSolutions(), ScriptSolutions(1, Bytes(1, 1))}) {
        ScriptStack stack1, stack2;
        // EXPECT_DEATH runs the call in a child process, so the test program survives. The
        // expected text is a regular expression, hence the escaped parentheses.
        EXPECT_DEATH(MergeMultisigSigs(CScript(), txTo, 0, vSolutions, stack1, stack2),
                     "vSolutions.size\\(\\) > 1");
    }
}
