/*
 * Checks how output scripts are recognized, built and matched to keys, mostly through tables whose
 * rows give a script and the expected answers. Small helpers assemble scripts byte by byte or
 * without checking counts, so that malformed ones can be fed in as well. The tests cover template
 * matching and its leftover solutions, then the destinations derived from a match, the reverse
 * step from destination to script, and ownership against a key store. The last one pins the sort
 * order that lets destinations serve as map keys. Output variables are often preset to wrong
 * values, which shows whether a call wrote them or left them alone.
 */
#include "script/standard.h"

#include "crypto/hash.h"
#include "script/keystore.h"
#include "script/testkeys.h"
#include "util/strencodings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using testkeys::FixedKey;
using testkeys::IdOf;

namespace {
typedef std::vector<unsigned char> Bytes;

// Takes the bytes as they are, which allows encodings that the << operator would not produce, such
// as a longer push form than needed or a push cut short.
CScript ScriptOfBytes(const Bytes& vch)
{
    return CScript(vch.begin(), vch.end());
}

// m and n are not compared with the keys, so a test can build a script whose counts are wrong.
// Both must stay within 0 to 16, the range of the small number opcodes.
CScript Multisig(int m, const std::vector<Bytes>& vKeys, int n)
{
    CScript script;
    script << CScript::EncodeSmallNumber(m);
    for (const Bytes& vchKey : vKeys)
        script << vchKey;
    script << CScript::EncodeSmallNumber(n) << OP_CHECKMULTISIG;
    return script;
}

CScript P2SHBytes(const Bytes& vchHash)
{
    // The bytes are OP_HASH160, a direct push of 20 bytes and, at the end, OP_EQUAL. The push
    // length is fixed, so vchHash has to hold exactly 20 bytes to give a well-formed script.
    Bytes vch = {0xa9, 0x14};
    vch.insert(vch.end(), vchHash.begin(), vchHash.end());
    vch.push_back(0x87);
    return ScriptOfBytes(vch);
}
} // namespace

// Each row goes through MatchScriptTemplate and IsStandardScript, as a script can match a template
// and still not be standard.
TEST(StandardTest, TemplateTable)
{
    // The contents are filler, not real public keys. Matching looks at the length of the push
    // alone.
    const Bytes key33(33, 0x02);
    const Bytes key65(65, 0x04);
    const Bytes hash20(20, 0x77);
    // The same 20 bytes pushed through OP_PUSHDATA1 with a length byte. The pubkeyhash template
    // compares parsed operations and still matches.
    Bytes hash20PushData1 = {OP_DUP, OP_HASH160, OP_PUSHDATA1, 20};
    hash20PushData1.insert(hash20PushData1.end(), hash20.begin(), hash20.end());
    hash20PushData1.push_back(OP_EQUALVERIFY);
    hash20PushData1.push_back(OP_CHECKSIG);
    // For scripthash the same change must not match, because that form is recognized by its exact
    // bytes.
    Bytes p2shPushData1 = {0xa9, OP_PUSHDATA1, 20};
    p2shPushData1.insert(p2shPushData1.end(), hash20.begin(), hash20.end());
    p2shPushData1.push_back(0x87);
    // A scripthash script is 23 bytes long: 1 + 1 + 20 + 1. One more byte makes 24 and must end
    // the match.
    Bytes p2sh24 = P2SHBytes(hash20);
    p2sh24.push_back(OP_NOP);

    struct Case
    {
        const char* name;
        CScript script;
        bool fMatch;
        // Expected even when there is no match: a multisig with bad counts still reports
        // OUTPUT_MULTISIG, while other failures report OUTPUT_NONSTANDARD.
        ScriptOutputType type;
        std::vector<Bytes> vSolutions; // checked only for a match
        bool fStandard;
    };
    // The rows sit on the edges of the rules. A key push of 33 to 120 bytes is accepted, so 32 and
    // 121 fail. A multisig match yields m, the keys and n in script order. 1-of-4 matches but has
    // too many keys to be standard. OP_PUBKEY is a marker for templates, so a script that contains
    // it literally must not match.
    const std::vector<Case> cases = {
        {"pubkey 33", CScript() << key33 << OP_CHECKSIG, true, OUTPUT_PUBKEY, {key33}, true},
        {"pubkey 65", CScript() << key65 << OP_CHECKSIG, true, OUTPUT_PUBKEY, {key65}, true},
        {"pubkey of 32 bytes",
         CScript() << Bytes(32, 2) << OP_CHECKSIG,
         false,
         OUTPUT_NONSTANDARD,
         {},
         false},
        {"pubkey of 120 bytes",
         CScript() << Bytes(120, 2) << OP_CHECKSIG,
         true,
         OUTPUT_PUBKEY,
         {Bytes(120, 2)},
         true},
        {"pubkey of 121 bytes",
         CScript() << Bytes(121, 2) << OP_CHECKSIG,
         false,
         OUTPUT_NONSTANDARD,
         {},
         false},
        {"pubkey with a trailing op",
         CScript() << key33 << OP_CHECKSIG << OP_NOP,
         false,
         OUTPUT_NONSTANDARD,
         {},
         false},
        {"pubkeyhash",
         CScript() << OP_DUP << OP_HASH160 << hash20 << OP_EQUALVERIFY << OP_CHECKSIG,
         true,
         OUTPUT_PUBKEYHASH,
         {hash20},
         true},
        {"pubkeyhash with OP_PUSHDATA1",
         ScriptOfBytes(hash20PushData1),
         true,
         OUTPUT_PUBKEYHASH,
         {hash20},
         true},
        {"pubkeyhash of 21 bytes",
         CScript() << OP_DUP << OP_HASH160 << Bytes(21, 1) << OP_EQUALVERIFY << OP_CHECKSIG,
         false,
         OUTPUT_NONSTANDARD,
         {},
         false},
        {"scripthash", P2SHBytes(hash20), true, OUTPUT_SCRIPTHASH, {hash20}, true},
        {"scripthash plus one byte", ScriptOfBytes(p2sh24), false, OUTPUT_NONSTANDARD, {}, false},
        {"scripthash with OP_PUSHDATA1", ScriptOfBytes(p2shPushData1), false, OUTPUT_NONSTANDARD, {}, false},
        {"1-of-2", Multisig(1, {key33, key65}, 2), true, OUTPUT_MULTISIG, {{1}, key33, key65, {2}}, true},
        {"3-of-3",
         Multisig(3, {key33, key33, key33}, 3),
         true,
         OUTPUT_MULTISIG,
         {{3}, key33, key33, key33, {3}},
         true},
        {"1-of-4 matches but is not standard",
         Multisig(1, {key33, key33, key33, key33}, 4),
         true,
         OUTPUT_MULTISIG,
         {{1}, key33, key33, key33, key33, {4}},
         false},
        {"n disagrees with the key count", Multisig(1, {key33, key33}, 3), false, OUTPUT_MULTISIG, {}, false},
        {"m of 0", Multisig(0, {key33}, 1), false, OUTPUT_MULTISIG, {}, false},
        {"m above n", Multisig(2, {key33}, 1), false, OUTPUT_MULTISIG, {}, false},
        {"no keys", Multisig(1, {}, 1), false, OUTPUT_MULTISIG, {}, false},
        {"multisig key too short", Multisig(1, {Bytes(32, 2)}, 1), false, OUTPUT_NONSTANDARD, {}, false},
        {"empty", CScript(), false, OUTPUT_NONSTANDARD, {}, false},
        {"truncated push", ScriptOfBytes({0x21, 0x02}), false, OUTPUT_NONSTANDARD, {}, false},
        {"placeholder opcode in a script",
         CScript() << OP_PUBKEY << OP_CHECKSIG,
         false,
         OUTPUT_NONSTANDARD,
         {},
         false},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Preset to a real type, so that a nonstandard result has to be written by the call and
        // can't be a leftover.
        ScriptOutputType type = OUTPUT_PUBKEY;
        ScriptSolutions vSolutions;
        EXPECT_EQ(MatchScriptTemplate(c.script, type, vSolutions), c.fMatch);
        EXPECT_EQ(type, c.type);
        if (c.fMatch) {
            EXPECT_EQ(vSolutions, c.vSolutions);
        } else if (c.type == OUTPUT_NONSTANDARD) {
            // A failed multisig is left out of this check because it does leave solutions behind;
            // the next test covers that.
            EXPECT_TRUE(vSolutions.empty());
        }
        EXPECT_EQ(IsStandardScript(c.script), c.fStandard);
    }
}

TEST(StandardTest, BadCountsKeepTheMultisigSolutions)
{
    // The merger relies on what a failed multisig match leaves behind.
    const Bytes key(33, 3);
    ScriptOutputType type;
    ScriptSolutions vSolutions;
    // 2-of-1 parses fully, so the type and solutions are filled in before the comparison of 2 with
    // 1 fails.
    EXPECT_FALSE(MatchScriptTemplate(Multisig(2, {key}, 1), type, vSolutions));
    EXPECT_EQ(type, OUTPUT_MULTISIG);
    // m stands first, n last and the keys between them. Code that reads these solutions depends on
    // that layout, even after a failed match.
    EXPECT_EQ(vSolutions, (ScriptSolutions{{2}, key, {1}}));
}

TEST(StandardTest, TypeNamesAndExpectedArgs)
{
    // Plain numbers as keys pin the numeric value of each type as well as its name, so reordering
    // the enum would fail here.
    const std::map<int, const char*> names = {
        {0, "nonstandard"}, {1, "pubkey"}, {2, "pubkeyhash"}, {3, "scripthash"}, {4, "multisig"}};
    for (const auto& entry : names)
        EXPECT_STREQ(GetOutputTypeName(entry.first), entry.second);
    // 5 and -1 are the nearest values outside the range, one on each side, and must give null
    // instead of reading past the names.
    EXPECT_EQ(GetOutputTypeName(5), nullptr);
    EXPECT_EQ(GetOutputTypeName(-1), nullptr);

    EXPECT_EQ(ExpectedScriptSigArgs(OUTPUT_PUBKEY, {}), 1);
    EXPECT_EQ(ExpectedScriptSigArgs(OUTPUT_PUBKEYHASH, {}), 2);
    // Counts just the redeem script; the arguments that the redeem script itself needs are not
    // included.
    EXPECT_EQ(ExpectedScriptSigArgs(OUTPUT_SCRIPTHASH, {}), 1);
    // With m = 2 the answer is 2 signatures plus the extra item OP_CHECKMULTISIG removes, so 3.
    // The number of keys plays no part.
    EXPECT_EQ(ExpectedScriptSigArgs(OUTPUT_MULTISIG, {{2}, Bytes(33, 2), Bytes(33, 2), Bytes(33, 2), {3}}),
              3);
    // Without solutions, or with an empty first one as in the next line, m can't be read and the
    // answer is -1.
    EXPECT_EQ(ExpectedScriptSigArgs(OUTPUT_MULTISIG, {}), -1);
    EXPECT_EQ(ExpectedScriptSigArgs(OUTPUT_MULTISIG, {{}}), -1);
    EXPECT_EQ(ExpectedScriptSigArgs(OUTPUT_NONSTANDARD, {}), -1);
}

// Compares the two lookups on the same scripts: the single destination, which a multisig doesn't
// have, and the full list with the required count.
TEST(StandardTest, DestinationsOfOutputs)
{
    CKey key1 = FixedKey(1, true);
    CKey key2 = FixedKey(2, false);
    CScript scriptRedeem = CScript() << OP_1;
    CScriptID scriptID = GetScriptID(scriptRedeem);
    // A script id is the Hash160 of the raw script bytes, without a length prefix.
    EXPECT_EQ(scriptID, CScriptID(Hash160(scriptRedeem.begin(), scriptRedeem.end())));

    CScript scriptKeyHash, scriptScriptHash;
    PayToDestination(scriptKeyHash, IdOf(key1));
    PayToDestination(scriptScriptHash, scriptID);

    struct Case
    {
        const char* name;
        CScript script;
        // False for the multisig row, where no one destination stands for the output, although the
        // list lookup still succeeds with two.
        bool fSingle;
        CDestination dest;
        ScriptOutputType type;
        std::vector<CDestination> vDests;
        int nRequired;
    };
    const CDestination none;
    const std::vector<Case> cases = {
        {"pubkey (not checked as a key)",
         CScript() << Bytes(40, 9) << OP_CHECKSIG,
         true,
         CKeyID(Hash160(Bytes(40, 9))),
         OUTPUT_PUBKEY,
         {CKeyID(Hash160(Bytes(40, 9)))},
         1},
        {"pubkeyhash", scriptKeyHash, true, IdOf(key1), OUTPUT_PUBKEYHASH, {IdOf(key1)}, 1},
        {"scripthash", scriptScriptHash, true, scriptID, OUTPUT_SCRIPTHASH, {scriptID}, 1},
        {"multisig",
         Multisig(1, {key1.GetPubKey(), key2.GetPubKey()}, 2),
         false,
         none,
         OUTPUT_MULTISIG,
         {IdOf(key1), IdOf(key2)},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failure leaves the destination as it was.
        CDestination dest = CKeyID(uint160(12345));
        EXPECT_EQ(GetScriptDestination(c.script, dest), c.fSingle);
        // A successful lookup gives the row's destination; otherwise the preset 12345 must still
        // be there.
        EXPECT_TRUE(dest == (c.fSingle ? c.dest : CDestination(CKeyID(uint160(12345)))));

        ScriptOutputType type;
        // Starts with a stale entry, so the comparison below also shows that old contents are
        // cleared and not appended to.
        std::vector<CDestination> vDests = {none};
        int nRequired = -1;
        EXPECT_TRUE(GetScriptDestinations(c.script, type, vDests, nRequired));
        EXPECT_EQ(type, c.type);
        EXPECT_TRUE(vDests == c.vDests);
        EXPECT_EQ(nRequired, c.nRequired);
    }

    ScriptOutputType type = OUTPUT_PUBKEY;
    std::vector<CDestination> vDests = {none};
    int nRequired = -1;
    // OP_RETURN alone fits no template: the call fails, changes the type to nonstandard and still
    // empties the list.
    EXPECT_FALSE(GetScriptDestinations(CScript() << OP_RETURN, type, vDests, nRequired));
    EXPECT_EQ(type, OUTPUT_NONSTANDARD);
    EXPECT_TRUE(vDests.empty());
}

TEST(StandardTest, PayToDestinationBytes)
{
    uint160 id;
    // The bytes run from 1 to 20, all different, so a reversed or shifted id would show in the
    // hex.
    for (unsigned int i = 0; i < id.size(); i++)
        id.begin()[i] = (unsigned char)(i + 1);
    const std::string strId = "0102030405060708090a0b0c0d0e0f1011121314";

    // Starts with an opcode and is then reused for each call, which shows that the script is
    // replaced and never appended to.
    CScript script = CScript() << OP_NOP;
    PayToDestination(script, CKeyID(id));
    // 76 a9 14 are OP_DUP, OP_HASH160 and a push of 0x14 = 20 bytes; 88 ac are OP_EQUALVERIFY and
    // OP_CHECKSIG.
    EXPECT_EQ(BytesToHex(script), "76a914" + strId + "88ac");
    PayToDestination(script, CScriptID(id));
    EXPECT_EQ(BytesToHex(script), "a914" + strId + "87");
    EXPECT_TRUE(script.IsP2SH());
    // There is nothing to pay to, so the script from the previous call is cleared.
    PayToDestination(script, CNoDestination());
    EXPECT_TRUE(script.empty());
}

TEST(StandardTest, PayToMultisigBuildsAndRefuses)
{
    std::vector<CKey> keys = {FixedKey(1, true), FixedKey(2, false), FixedKey(3, true)};
    CScript script;
    ASSERT_TRUE(PayToMultisig(script, 2, keys));
    // The n at the end comes from the number of keys, and each key is written in its own form, so
    // key 2 is pushed with 65 bytes.
    EXPECT_EQ(script, Multisig(2, {keys[0].GetPubKey(), keys[1].GetPubKey(), keys[2].GetPubKey()}, 3));
    EXPECT_TRUE(IsStandardScript(script));

    // One key repeated is enough, since the builder doesn't reject duplicates and only the count
    // matters here. 16 is the highest number with an opcode of its own.
    std::vector<CKey> sixteen(16, FixedKey(4, true));
    std::vector<CKey> seventeen(17, FixedKey(4, true));
    EXPECT_TRUE(PayToMultisig(script, 16, sixteen));
    EXPECT_EQ(script.back(), OP_CHECKMULTISIG);
    // n stands just before the final opcode, in a single byte.
    EXPECT_EQ(script[script.size() - 2], OP_16);

    struct Refusal
    {
        int nRequired;
        const std::vector<CKey>* pKeys;
    };
    const std::vector<CKey> none;
    // The rows break one bound or several: a required count below 1, one above the number of keys
    // such as 4 of 3, more than 16 keys, or no keys at all.
    const Refusal refusals[] = {
        {0, &keys}, {-1, &keys}, {4, &keys}, {17, &seventeen}, {1, &seventeen}, {1, &none}, {0, &none},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(testing::Message() << r.nRequired << " of " << r.pKeys->size());
        // The marker opcode must survive each refusal, so a caller's script is unchanged when
        // false comes back.
        CScript scriptOut = CScript() << OP_NOP;
        EXPECT_FALSE(PayToMultisig(scriptOut, r.nRequired, *r.pKeys));
        EXPECT_EQ(scriptOut, CScript() << OP_NOP);
    }
}

// An output counts as mine when the store could satisfy it with its own keys; for multisig that
// means holding every key, not merely enough of them.
TEST(StandardTest, IsMineTable)
{
    CKey key1 = FixedKey(1, true), key2 = FixedKey(2, false), key3 = FixedKey(3, true);
    CKey keyOther = FixedKey(9, true);
    CBasicKeyStore keystore;
    keystore.AddKey(key1);
    keystore.AddKey(key2);

    CScript scriptKeyHash1, scriptKeyHashOther;
    PayToDestination(scriptKeyHash1, IdOf(key1));
    PayToDestination(scriptKeyHashOther, IdOf(keyOther));
    CScript scriptHeld = scriptKeyHash1; // a redeem script the store knows
    keystore.AddCScript(scriptHeld);
    CScript scriptP2SHHeld, scriptP2SHUnknown, scriptP2SHOfNotMine;
    PayToDestination(scriptP2SHHeld, GetScriptID(scriptHeld));
    PayToDestination(scriptP2SHUnknown, GetScriptID(CScript() << OP_2));
    // The store now knows this redeem script but not the key it pays to. Knowing a script must not
    // be enough for ownership.
    keystore.AddCScript(scriptKeyHashOther);
    PayToDestination(scriptP2SHOfNotMine, GetScriptID(scriptKeyHashOther));

    // The compressed and the uncompressed form of one key are two identities.
    CKey key1Uncompressed = FixedKey(1, false);

    struct Case
    {
        const char* name;
        CScript script;
        bool fMine;
    };
    // 2-of-3 with two held could be signed but is still not mine, because other holders take part
    // in it. 1-of-2 counts only because both keys are held. For a scripthash the redeem script
    // must be known and must itself be mine.
    const std::vector<Case> cases = {
        {"pubkey held", CScript() << key1.GetPubKey() << OP_CHECKSIG, true},
        {"pubkey of the other form", CScript() << key1Uncompressed.GetPubKey() << OP_CHECKSIG, false},
        {"pubkey not held", CScript() << keyOther.GetPubKey() << OP_CHECKSIG, false},
        {"pubkeyhash held", scriptKeyHash1, true},
        {"pubkeyhash not held", scriptKeyHashOther, false},
        {"scripthash of a held pubkeyhash", scriptP2SHHeld, true},
        {"scripthash of an unknown script", scriptP2SHUnknown, false},
        {"scripthash of a known script paying another key", scriptP2SHOfNotMine, false},
        {"2-of-2 both held", Multisig(2, {key1.GetPubKey(), key2.GetPubKey()}, 2), true},
        {"1-of-2 both held", Multisig(1, {key1.GetPubKey(), key2.GetPubKey()}, 2), true},
        {"2-of-3 with two held", Multisig(2, {key1.GetPubKey(), key2.GetPubKey(), key3.GetPubKey()}, 3),
         false},
        {"nonstandard", CScript() << OP_1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsMine(keystore, c.script), c.fMine);
    }

    EXPECT_TRUE(IsMine(keystore, CDestination(IdOf(key1))));
    EXPECT_FALSE(IsMine(keystore, CDestination(IdOf(keyOther))));
    EXPECT_TRUE(IsMine(keystore, CDestination(GetScriptID(scriptHeld))));
    EXPECT_FALSE(IsMine(keystore, CDestination(GetScriptID(CScript() << OP_2))));
    // An empty destination belongs to nobody and must give false.
    EXPECT_FALSE(IsMine(keystore, CDestination()));

    // key1 and key2 are held and key3 is not. The 3-byte entry is no public key and simply doesn't
    // count, so 2 of the 4 remain.
    EXPECT_EQ(CountHeldKeys({key1.GetPubKey(), key3.GetPubKey(), key2.GetPubKey(), Bytes(3, 1)}, keystore),
              2u);
}

TEST(StandardTest, DestinationOrder)
{
    uint160 low(1);
    uint160 high;
    // The bytes are stored with the least significant first, so index 19 is the top byte.
    // Comparing from byte 0 upwards would wrongly put this value below 1.
    high.begin()[19] = 1; // most significant word larger, every lower word zero
    uint160 lowWordsFull;
    // Fills the lower 128 bits. The value is still smaller than high, which catches a comparison
    // that starts at the low words.
    for (int i = 0; i < 16; i++)
        lowWordsFull.begin()[i] = 0xff;

    const CDestination none1, none2;
    // Neither is less than the other, which is how an ordered map decides that two keys are the
    // same.
    EXPECT_FALSE(none1 < none2);
    EXPECT_FALSE(none2 < none1);
    EXPECT_TRUE(none1 == none2);

    // The kind is compared before the value: none, then key ids, then script ids. That is why the
    // large key id in the next line still sorts below a script id of zero.
    EXPECT_TRUE(none1 < CDestination(CKeyID(uint160())));
    EXPECT_TRUE(CDestination(CKeyID(high)) < CDestination(CScriptID(uint160())));
    EXPECT_TRUE(CDestination(CKeyID(low)) < CDestination(CKeyID(high)));
    EXPECT_TRUE(CDestination(CKeyID(lowWordsFull)) < CDestination(CKeyID(high)));
    EXPECT_FALSE(CDestination(CScriptID(high)) < CDestination(CScriptID(lowWordsFull)));

    // As the key of an ordered map: one entry for all empty destinations.
    std::map<CDestination, int> mapBook;
    // Inserted in reverse order, so the first and last entries checked below come from the
    // ordering and not from the insertion. Four writes leave three entries.
    mapBook[CScriptID(low)] = 3;
    mapBook[CKeyID(high)] = 2;
    mapBook[none1] = 1;
    mapBook[none2] = 1;
    ASSERT_EQ(mapBook.size(), 3u);
    EXPECT_EQ(mapBook.begin()->second, 1);
    EXPECT_EQ(mapBook.rbegin()->second, 3);
}
