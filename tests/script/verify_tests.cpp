#include "script/interpreter.h"

#include "crypto/hash.h"
#include "key/key.h"
#include "script/script_text.h"
#include "script/transaction.h"
#include "util/strencodings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using script_text::ParseScript;
using script_text::StackText;

namespace {

typedef std::vector<std::vector<unsigned char>> Stack;

std::vector<unsigned char> Bytes(const CScript& script)
{
    return std::vector<unsigned char>(script.begin(), script.end());
}

CScript PayToScriptHash(const CScript& redeem)
{
    CScript script;
    script << OP_HASH160 << Hash160(redeem.begin(), redeem.end()) << OP_EQUAL;
    return script;
}

// A spending transaction with two inputs (the one under test is input 1) and one output.
CTransaction MakeSpender(const CTransaction& txFrom, uint32_t nOut)
{
    CTransaction tx;
    tx.vin.push_back(CTxIn(uint256(99), 0));
    tx.vin.push_back(CTxIn(txFrom.GetHash(), nOut));
    tx.vout.push_back(CTxOut(5000, ParseScript("1")));
    return tx;
}

class SignedScriptTest : public testing::Test
{
protected:
    CKey keys[3];
    CTransaction txTo;

    void SetUp() override
    {
        for (CKey& key : keys)
            key.MakeNewKey(true);
        txTo.vin.resize(2);
        txTo.vin[1].nSequence = 7;
        txTo.vout.push_back(CTxOut(1234, ParseScript("DUP")));
    }

    std::vector<unsigned char> Sign(const CKey& key, const CScript& scriptCode, int nHashType = HASHTYPE_ALL)
    {
        std::vector<unsigned char> vchSig;
        EXPECT_TRUE(key.Sign(SignatureHash(scriptCode, txTo, 1, nHashType), vchSig));
        vchSig.push_back(static_cast<unsigned char>(nHashType));
        return vchSig;
    }

    bool Eval(const CScript& script, Stack& stack) { return EvaluateScript(stack, script, txTo, 1, 0); }

    bool Verify(const CScript& scriptSig, const CScript& scriptPubKey, bool fCheckP2SH = true)
    {
        return VerifyInputScripts(scriptSig, scriptPubKey, txTo, 1, fCheckP2SH, 0);
    }

    CScript Multisig(int nRequired)
    {
        CScript script;
        script << static_cast<int64_t>(nRequired);
        for (const CKey& key : keys)
            script << key.GetPubKey();
        script << 3 << OP_CHECKMULTISIG;
        return script;
    }
};

} // namespace

TEST_F(SignedScriptTest, PayToPubKeyAndKeyHash)
{
    CScript p2pk;
    p2pk << keys[0].GetPubKey() << OP_CHECKSIG;
    CScript scriptSig;
    scriptSig << Sign(keys[0], p2pk);
    EXPECT_TRUE(Verify(scriptSig, p2pk));

    CPublicKey pub = keys[1].GetPubKey();
    CScript p2pkh;
    p2pkh << OP_DUP << OP_HASH160 << Hash160(pub.begin(), pub.end()) << OP_EQUALVERIFY << OP_CHECKSIG;
    CScript scriptSig2;
    scriptSig2 << Sign(keys[1], p2pkh) << pub;
    EXPECT_TRUE(Verify(scriptSig2, p2pkh));
    // The wrong key's signature, or the right signature over another input.
    CScript scriptSig3;
    scriptSig3 << Sign(keys[0], p2pkh) << pub;
    EXPECT_FALSE(Verify(scriptSig3, p2pkh));
    EXPECT_FALSE(VerifyInputScripts(scriptSig2, p2pkh, txTo, 0, true, 0));
}

TEST_F(SignedScriptTest, FailedCheckPushesFalse)
{
    CScript p2pk;
    p2pk << keys[0].GetPubKey() << OP_CHECKSIG;
    std::vector<unsigned char> vchSig = Sign(keys[0], p2pk);
    vchSig[10] ^= 0x01;

    Stack stack = {vchSig};
    EXPECT_TRUE(Eval(p2pk, stack));
    EXPECT_EQ(StackText(stack), "_");

    // An empty signature is refused by the check; the run goes on.
    Stack stack2 = {{}};
    EXPECT_TRUE(Eval(p2pk, stack2));
    EXPECT_EQ(StackText(stack2), "_");

    // The verifying form fails the run.
    CScript verify;
    verify << keys[0].GetPubKey() << OP_CHECKSIGVERIFY << OP_1;
    Stack stack3 = {vchSig};
    EXPECT_FALSE(Eval(verify, stack3));
    Stack stack4 = {Sign(keys[0], verify)};
    EXPECT_TRUE(Eval(verify, stack4));
    EXPECT_EQ(StackText(stack4), "01");

    Stack stack5 = {vchSig};
    EXPECT_FALSE(Eval(ParseScript("CHECKSIG"), stack5));
}

TEST_F(SignedScriptTest, MultisigKeyOrder)
{
    CScript script = Multisig(2);
    std::vector<unsigned char> sig0 = Sign(keys[0], script), sig1 = Sign(keys[1], script),
                               sig2 = Sign(keys[2], script);
    struct Case
    {
        std::vector<std::vector<unsigned char>> sigs;
        bool fOk;
    };
    const Case cases[] = {
        {{sig0, sig1}, true},
        {{sig0, sig2}, true},
        {{sig1, sig2}, true},
        // Signatures out of the keys' order.
        {{sig1, sig0}, false},
        {{sig2, sig0}, false},
        // The same signature twice, and too few signatures.
        {{sig0, sig0}, false},
        {{sig0, {}}, false},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
        CScript scriptSig;
        scriptSig << OP_0;
        for (const auto& sig : cases[i].sigs)
            scriptSig << sig;
        EXPECT_EQ(Verify(scriptSig, script), cases[i].fOk) << "case " << i;
    }

    // The extra element's content is never looked at.
    CScript scriptSig;
    scriptSig << std::vector<unsigned char>{0xde, 0xad} << sig0 << sig2;
    EXPECT_TRUE(Verify(scriptSig, script));
    // Without it the run fails, although it would never be read.
    CScript scriptSigShort;
    scriptSigShort << sig0 << sig2;
    Stack stack;
    EXPECT_TRUE(Eval(scriptSigShort, stack));
    EXPECT_FALSE(Eval(script, stack));
}

TEST_F(SignedScriptTest, MultisigVerifyAndCounts)
{
    CScript script = Multisig(1);
    script.back() = OP_CHECKMULTISIGVERIFY;
    script << OP_1;
    CScript scriptSig;
    scriptSig << OP_0 << Sign(keys[2], script);
    EXPECT_TRUE(Verify(scriptSig, script));

    CScript scriptSigBad;
    scriptSigBad << OP_0 << Sign(keys[2], ParseScript("1"));
    EXPECT_FALSE(Verify(scriptSigBad, script));
}

TEST_F(SignedScriptTest, CodeSeparator)
{
    CScript script;
    script << keys[0].GetPubKey() << OP_CODESEPARATOR << OP_CHECKSIG;
    CScript after = ParseScript("CHECKSIG");

    // An executed separator: the signature covers only the part after it.
    Stack stack = {Sign(keys[0], after)};
    EXPECT_TRUE(Eval(script, stack));
    EXPECT_EQ(StackText(stack), "01");
    Stack stack2 = {Sign(keys[0], script)};
    EXPECT_TRUE(Eval(script, stack2));
    EXPECT_EQ(StackText(stack2), "_");

    // One in a branch that does not execute leaves the code start where it was.
    CScript notTaken;
    notTaken << keys[0].GetPubKey() << OP_0 << OP_IF << OP_CODESEPARATOR << OP_ENDIF << OP_CHECKSIG;
    Stack stack3 = {Sign(keys[0], notTaken)};
    EXPECT_TRUE(Eval(notTaken, stack3));
    EXPECT_EQ(StackText(stack3), "01");
    Stack stack4 = {Sign(keys[0], ParseScript("ENDIF CHECKSIG"))};
    EXPECT_TRUE(Eval(notTaken, stack4));
    EXPECT_EQ(StackText(stack4), "_");
}

TEST_F(SignedScriptTest, SignaturePushLeavesTheScriptCode)
{
    // The script code signed is the script without the push of the signature itself.
    CScript tail;
    tail << OP_DROP << keys[0].GetPubKey() << OP_CHECKSIG;
    std::vector<unsigned char> vchSig = Sign(keys[0], tail);
    CScript script;
    script << vchSig;
    script += tail;
    Stack stack = {vchSig};
    EXPECT_TRUE(Eval(script, stack));
    EXPECT_EQ(StackText(stack), "01");

    // The same bytes inside a longer push stay in the script code. The signature below signs
    // what a deletion at byte positions would leave of script2 (the longer push's length byte,
    // its final 00, then the tail); the check keeps the longer push and so fails. The length byte
    // depends on the signature's length, so signatures are made until one has the expected 72
    // bytes (71 DER bytes and the hash type).
    CScript tail2;
    tail2 << OP_DROP << keys[0].GetPubKey() << OP_CHECKSIG;
    CScript byteWise;
    byteWise.push_back(1 + 72 + 1);
    byteWise.push_back(0x00);
    byteWise += tail2;
    std::vector<unsigned char> vchSig2;
    for (int i = 0; i < 1000 && vchSig2.size() != 72; i++)
        vchSig2 = Sign(keys[0], byteWise);
    ASSERT_EQ(vchSig2.size(), 72u);
    CScript pushOfSig;
    pushOfSig << vchSig2;
    std::vector<unsigned char> vchLonger = Bytes(pushOfSig);
    vchLonger.push_back(0x00);
    CScript script2;
    script2 << vchLonger;
    script2 += tail2;
    ASSERT_EQ(script2[0], 1 + 72 + 1);
    Stack stack2 = {vchSig2};
    EXPECT_TRUE(Eval(script2, stack2));
    EXPECT_EQ(StackText(stack2), "_");
}

TEST_F(SignedScriptTest, PayToScriptHashWithSignature)
{
    CScript redeem = Multisig(1);
    CScript p2sh = PayToScriptHash(redeem);
    ASSERT_TRUE(p2sh.IsP2SH());
    CScript scriptSig;
    scriptSig << OP_0 << Sign(keys[1], redeem) << Bytes(redeem);
    EXPECT_TRUE(Verify(scriptSig, p2sh, true));
    EXPECT_TRUE(Verify(scriptSig, p2sh, false));

    // A signature over the output script instead of the redeem script.
    CScript scriptSigBad;
    scriptSigBad << OP_0 << Sign(keys[1], p2sh) << Bytes(redeem);
    EXPECT_FALSE(Verify(scriptSigBad, p2sh, true));
    EXPECT_TRUE(Verify(scriptSigBad, p2sh, false));
}

TEST(VerifyInputScriptsTest, PayToScriptHashRule)
{
    CTransaction txTo;
    txTo.vin.resize(1);
    txTo.vout.resize(1);
    struct Case
    {
        const char* pszRedeem;
        const char* pszBefore; // scriptSig before the push of the redeem script
        const char* pszAfter;  // scriptSig after it
        bool fWithRule;
        bool fWithoutRule;
    };
    const Case cases[] = {
        {"1", "", "", true, true},
        {"EQUAL", "7 7", "", true, true},
        {"EQUAL", "7 8", "", false, true},
        // A redeem script that fails, leaves false on top, or leaves an empty stack.
        {"RETURN", "", "", false, true},
        {"0", "", "", false, true},
        {"1 DROP", "", "", false, true},
        {"DROP", "", "", false, true},
        // The scriptSig must be push-only; OP_MINUS1 and OP_1-OP_16 count as pushes.
        {"1", "1 DROP", "", false, true},
        {"1", "", "DUP DROP", false, true},
        {"DROP DROP 1", "OP_MINUS1 16", "", true, true},
        // The redeem script's data itself is not bound by the push-only rule.
        {"DUP DROP", "5", "", true, true},
    };
    for (const Case& c : cases) {
        CScript redeem = ParseScript(c.pszRedeem);
        CScript scriptSig = ParseScript(c.pszBefore);
        scriptSig << Bytes(redeem);
        scriptSig += ParseScript(c.pszAfter);
        CScript p2sh = PayToScriptHash(redeem);
        EXPECT_EQ(VerifyInputScripts(scriptSig, p2sh, txTo, 0, true, 0), c.fWithRule) << c.pszRedeem;
        EXPECT_EQ(VerifyInputScripts(scriptSig, p2sh, txTo, 0, false, 0), c.fWithoutRule) << c.pszRedeem;
    }
}

TEST(VerifyInputScriptsTest, PayToScriptHashOnlyByExactBytes)
{
    CTransaction txTo;
    txTo.vin.resize(1);
    CScript redeem = ParseScript("RETURN");
    uint160 hash = Hash160(redeem.begin(), redeem.end());
    CScript scriptSig;
    scriptSig << Bytes(redeem);

    // The same hash pushed with OP_PUSHDATA1: an ordinary script, the redeem script never runs.
    CScript lookalike;
    lookalike << OP_HASH160;
    lookalike.push_back(OP_PUSHDATA1);
    lookalike.push_back(20);
    lookalike.insert(lookalike.end(), hash.begin(), hash.end());
    lookalike << OP_EQUAL;
    ASSERT_FALSE(lookalike.IsP2SH());
    EXPECT_TRUE(VerifyInputScripts(scriptSig, lookalike, txTo, 0, true, 0));
    EXPECT_FALSE(VerifyInputScripts(scriptSig, PayToScriptHash(redeem), txTo, 0, true, 0));
}

TEST(VerifyInputScriptsTest, EachScriptRunsOnItsOwn)
{
    CTransaction txTo;
    txTo.vin.resize(1);
    struct Case
    {
        const char* pszScriptSig;
        const char* pszScriptPubKey;
        bool fOk;
    };
    const Case cases[] = {
        {"", "1", true},
        {"", "0", false},
        {"", "", false},
        {"1", "", true},
        {"[80]", "", false},
        {"0", "NOT", true},
        // A branch opened in scriptSig cannot be closed in scriptPubKey.
        {"1 IF", "ENDIF 1", false},
        {"1", "IF", false},
        // Not push-only, not pay-to-script-hash: accepted here.
        {"1 DUP", "EQUAL", true},
        {"1 1 CHECKSIG", "NOT", true},
        // The alternate stack does not carry over.
        {"1 TOALTSTACK", "FROMALTSTACK", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            VerifyInputScripts(ParseScript(c.pszScriptSig), ParseScript(c.pszScriptPubKey), txTo, 0, true, 0),
            c.fOk)
            << c.pszScriptSig << " / " << c.pszScriptPubKey;
    }

    // Each script has its own operation count; the stack is shared with its element limit.
    CScript nops;
    for (int i = 0; i < 201; i++)
        nops << OP_NOP;
    EXPECT_TRUE(VerifyInputScripts(nops + ParseScript("1"), nops, txTo, 0, true, 0));
    CScript thousand;
    for (int i = 0; i < 1000; i++)
        thousand << OP_1;
    EXPECT_TRUE(VerifyInputScripts(thousand, CScript(), txTo, 0, true, 0));
    EXPECT_FALSE(VerifyInputScripts(thousand, ParseScript("1"), txTo, 0, true, 0));
}

TEST(VerifySignatureTest, NamedOutputOfTheRightTransaction)
{
    CTransaction txFrom;
    txFrom.vin.resize(1);
    txFrom.vout.push_back(CTxOut(100, ParseScript("0")));
    txFrom.vout.push_back(CTxOut(200, ParseScript("1")));

    CTransaction txTo = MakeSpender(txFrom, 1);
    EXPECT_TRUE(VerifySignature(txFrom, txTo, 1, true, 0));
    // The output's script decides.
    EXPECT_FALSE(VerifySignature(txFrom, MakeSpender(txFrom, 0), 1, true, 0));
    // prevout.n equal to the number of outputs.
    EXPECT_FALSE(VerifySignature(txFrom, MakeSpender(txFrom, 2), 1, true, 0));
    // Input 0 names another transaction.
    EXPECT_FALSE(VerifySignature(txFrom, txTo, 0, true, 0));

    // A txFrom changed after the spender was made is no longer the transaction it names: its
    // hash is computed afresh for every check.
    txFrom.vout[0].nValue = 101;
    EXPECT_FALSE(VerifySignature(txFrom, txTo, 1, true, 0));
    txFrom.vout[0].nValue = 100;
    EXPECT_TRUE(VerifySignature(txFrom, txTo, 1, true, 0));
}

TEST(VerifySignatureDeathTest, InputIndexOutOfRangeStops)
{
    CTransaction txFrom;
    txFrom.vout.push_back(CTxOut(1, ParseScript("1")));
    CTransaction txTo = MakeSpender(txFrom, 0);
    EXPECT_DEATH(VerifySignature(txFrom, txTo, 2, true, 0), "nIn < txTo.vin.size\\(\\)");
}
