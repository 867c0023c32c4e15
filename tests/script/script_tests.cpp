/*
 * Checks how CScript encodes, reads, prints, counts and edits script bytes. Most tests run a table
 * of cases and print the failing case. RawScript supplies exact bytes, including broken encodings,
 * while ParseScript builds scripts from text tokens and lets operator<< choose the push form.
 * Results are mostly compared as hex, so a change in a single length byte shows up. A recurring
 * rule is that bytes inside push data are not operations, whatever their values.
 */
#include "script/script.h"

#include "crypto/bignum.h"
#include "script/script_text.h"
#include "util/strencodings.h"
#include "util/uint256.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using script_text::Bytes;
using script_text::ParseScript;

namespace {

std::string Hex(const CScript& script)
{
    return BytesToHex(script.begin(), script.end());
}

// Copies the bytes as they are, without operator<<, so truncated and non-shortest pushes can be
// built. Empty text gives an empty script; malformed hex makes Bytes throw.
CScript RawScript(const std::string& strHex)
{
    std::vector<unsigned char> vch = Bytes(strHex);
    return CScript(vch.data(), vch.data() + vch.size());
}

} // namespace

TEST(ScriptPushTest, ShortestFormAtEachBoundary)
{
    struct Case
    {
        size_t nSize;
        std::string strPrefix;
    };
    // Up to 75 bytes the opcode is the length itself (75 is 4b). Beyond that, 4c is followed by
    // one length byte, 4d by two and 4e by four, lowest byte first: 256 gives 4d 0001 and 65536
    // gives 4e 00000100.
    const Case cases[] = {
        {0, "00"},     {1, "01"},       {75, "4b"},        {76, "4c4c"},
        {255, "4cff"}, {256, "4d0001"}, {65535, "4dffff"}, {65536, "4e00000100"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> vch(c.nSize, 0x5a);
        CScript script;
        script << vch;
        // Two hex digits make one byte.
        size_t nPrefix = c.strPrefix.size() / 2;
        ASSERT_EQ(script.size(), nPrefix + c.nSize) << c.nSize;
        EXPECT_EQ(BytesToHex(script.begin(), script.begin() + nPrefix), c.strPrefix) << c.nSize;

        // Reading it back gives the same data and consumes the whole script.
        CScript::const_iterator pc = script.begin();
        ScriptOpcode opcode;
        std::vector<unsigned char> vchRead;
        ASSERT_TRUE(script.ReadOp(pc, opcode, vchRead)) << c.nSize;
        EXPECT_EQ(vchRead, vch);
        EXPECT_TRUE(pc == script.end());
    }
}

TEST(ScriptPushTest, NumbersAndIdentifiers)
{
    struct Case
    {
        int64_t n;
        std::string strHex;
    };
    // Only 0 to 16 become single opcodes; even -1 is pushed as data. Other numbers are
    // little-endian with the sign in the top bit of the last byte. 128 is 80, whose top bit would
    // read as a minus sign, so a 00 byte follows; -128 puts 80 there instead.
    const Case cases[] = {
        {0, "00"},
        {1, "51"},
        {16, "60"},
        {17, "0111"},
        {-1, "0181"},
        {128, "028000"},
        {255, "02ff00"},
        {-128, "028080"},
        {2147483647, "04ffffff7f"},
        {int64_t(1) << 40, "06000000000001"},
    };
    for (const Case& c : cases) {
        CScript script;
        script << c.n;
        EXPECT_EQ(Hex(script), c.strHex) << c.n;
    }

    CScript script;
    // CBigNum follows the same number format: zero is an empty push, and -256 is the magnitude 00
    // 01 with the sign bit set in its last byte, 00 81.
    script << CBigNum(0) << CBigNum(-256);
    EXPECT_EQ(Hex(script), "00020081");

    uint160 id;
    // Distinct bytes reveal the order: the identifier is pushed as it lies in memory, after its
    // length 0x14, which is 20.
    for (int i = 0; i < 20; i++)
        id.begin()[i] = static_cast<unsigned char>(i + 1);
    CScript scriptId;
    scriptId << id;
    EXPECT_EQ(Hex(scriptId), "140102030405060708090a0b0c0d0e0f1011121314");
}

TEST(ScriptPushTest, InvalidOpcodeThrowsAndLeavesScript)
{
    CScript script;
    script << OP_DUP;
    EXPECT_THROW(script << static_cast<ScriptOpcode>(256), std::runtime_error);
    EXPECT_THROW(script << static_cast<ScriptOpcode>(-1), std::runtime_error);
    // The range check must come before the append, so that a rejected opcode leaves no byte
    // behind.
    EXPECT_EQ(Hex(script), "76");
    try {
        script << static_cast<ScriptOpcode>(256);
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CScript::operator<<() : invalid opcode");
    }
    // 0xff is the highest value that fits in one byte, so it is accepted although it is named
    // OP_INVALIDOPCODE.
    script << static_cast<ScriptOpcode>(0xff);
    EXPECT_EQ(Hex(script), "76ff");
}

TEST(ScriptPushTest, Concatenation)
{
    CScript a = ParseScript("DUP HASH160");
    CScript b = ParseScript("[abcd] EQUAL");
    EXPECT_EQ(Hex(a + b), "76a902abcd87");
    // This gives the same bytes as a + b only if the addition above left a unchanged.
    a += b;
    EXPECT_EQ(Hex(a), "76a902abcd87");
}

// The cases cover a missing length byte, length fields cut short, data shorter than announced, and
// an empty script. 4effffffffab announces 4294967295 bytes but has one, so the length has to be
// checked against what remains.
TEST(ScriptReadTest, MalformedPushes)
{
    // Each of these fails to read; the opcode reported is OP_INVALIDOPCODE.
    const char* cases[] = {"4c", "4d01", "4e010000", "02ab", "4c02ab", "4d0200ab", "4effffffffab", ""};
    for (const char* psz : cases) {
        CScript script = RawScript(psz);
        CScript::const_iterator pc = script.begin();
        // The opcode and the data start with other values, so a failed read must reset both.
        ScriptOpcode opcode = OP_NOP;
        std::vector<unsigned char> vch(3, 1);
        EXPECT_FALSE(script.ReadOp(pc, opcode, vch)) << psz;
        EXPECT_EQ(opcode, OP_INVALIDOPCODE) << psz;
        EXPECT_TRUE(vch.empty()) << psz;
    }
}

TEST(ScriptReadTest, LongLengthFormsAreRead)
{
    // A longer length form than needed is still read.
    CScript script = RawScript("4c01ab4d0100cd4e01000000ef76");
    CScript::const_iterator pc = script.begin();
    ScriptOpcode opcode;
    std::vector<unsigned char> vch;
    const std::pair<ScriptOpcode, std::string> expected[] = {
        {OP_PUSHDATA1, "ab"}, {OP_PUSHDATA2, "cd"}, {OP_PUSHDATA4, "ef"}, {OP_DUP, ""}};
    // The final OP_DUP carries no data, so its read must also clear the "ef" left by the push
    // before it.
    for (const auto& e : expected) {
        ASSERT_TRUE(script.ReadOp(pc, opcode, vch));
        EXPECT_EQ(opcode, e.first);
        EXPECT_EQ(BytesToHex(vch), e.second);
    }
    EXPECT_TRUE(pc == script.end());
    EXPECT_FALSE(script.ReadOp(pc, opcode));
}

TEST(ScriptTextTest, ToString)
{
    struct Case
    {
        std::string strHex;
        std::string strText;
    };
    // Pushes of up to four bytes print as numbers, longer ones as hex: 0201 is 0x0102 read from
    // the low end, 513, while five bytes stay hex. The sign is a separate bit, so ffffffff is
    // -2147483647 and 80 is a negative zero, printed as 0. A push cut short ends the text with
    // [error].
    const Case cases[] = {
        {"", ""},
        {"00", "0"},
        {"4f", "-1"},
        {"0181", "-1"},
        {"02ff00", "255"},
        {"0180", "0"},
        {"050102030405", "0102030405"},
        {"04ffffffff", "-2147483647"},
        {"764c", "OP_DUP [error]"},
        {"ba", "OP_UNKNOWN"},
        {"fa", "OP_UNKNOWN"},
        {"fd", "OP_PUBKEYHASH"},
        {"ff", "OP_INVALIDOPCODE"},
        {"5160", "1 16"},
        {"76a90201028887ac", "OP_DUP OP_HASH160 513 OP_EQUALVERIFY OP_EQUAL OP_CHECKSIG"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RawScript(c.strHex).ToString(), c.strText) << c.strHex;
}

TEST(ScriptTextTest, OpcodeNameTable)
{
    int nNamed = 0;
    for (int op = 0; op <= 0xff; op++)
        if (std::string(GetOpcodeName(op)) != "OP_UNKNOWN") nNamed++;
    // The total guards the whole table: a name added or dropped anywhere changes it, even where
    // the spot checks below do not look.
    EXPECT_EQ(nNamed, 114);

    EXPECT_STREQ(GetOpcodeName(0x01), "OP_UNKNOWN");
    EXPECT_STREQ(GetOpcodeName(0x4b), "OP_UNKNOWN");
    EXPECT_STREQ(GetOpcodeName(0x4c), "OP_PUSHDATA1");
    EXPECT_STREQ(GetOpcodeName(0x50), "OP_RESERVED");
    EXPECT_STREQ(GetOpcodeName(0x82), "OP_SIZE");
    EXPECT_STREQ(GetOpcodeName(0xa5), "OP_WITHIN");
    EXPECT_STREQ(GetOpcodeName(0xb9), "OP_NOP10");
    EXPECT_STREQ(GetOpcodeName(0xba), "OP_UNKNOWN");
    EXPECT_STREQ(GetOpcodeName(0xfb), "OP_UNKNOWN");
    EXPECT_STREQ(GetOpcodeName(0xfe), "OP_PUBKEY");
    // Values outside one byte must not be cut down to one: 0x100 would become 0x00, and -1 would
    // become 0xff, which has a name.
    EXPECT_STREQ(GetOpcodeName(0x100), "OP_UNKNOWN");
    EXPECT_STREQ(GetOpcodeName(-1), "OP_UNKNOWN");
}

TEST(ScriptSmallNumberTest, EncodeAndDecode)
{
    // Zero needs its own branch in both directions, because OP_0 is 0x00 while OP_1 to OP_16 run
    // from 0x51 to 0x60.
    for (int n = 0; n <= 16; n++)
        EXPECT_EQ(CScript::DecodeSmallNumber(CScript::EncodeSmallNumber(n)), n);
    EXPECT_EQ(CScript::EncodeSmallNumber(0), OP_0);
    EXPECT_EQ(CScript::EncodeSmallNumber(16), OP_16);
}

TEST(ScriptSmallNumberDeathTest, NumbersOutsideZeroToSixteenStopInEveryBuild)
{
    // The second argument is matched against the dying process's error output, so rewording the
    // checked condition breaks these tests. OP_NOP and OP_MINUS1 lie just outside the OP_1 to
    // OP_16 range on either side.
    EXPECT_DEATH(CScript::EncodeSmallNumber(17), "n >= 0 && n <= 16");
    EXPECT_DEATH(CScript::EncodeSmallNumber(-1), "n >= 0 && n <= 16");
    EXPECT_DEATH(CScript::DecodeSmallNumber(OP_NOP), "opcode >= OP_1 && opcode <= OP_16");
    EXPECT_DEATH(CScript::DecodeSmallNumber(OP_MINUS1), "opcode >= OP_1 && opcode <= OP_16");
}

TEST(ScriptSigOpTest, Counts)
{
    struct Case
    {
        std::string strScript;
        unsigned int nAccurate;
        unsigned int nInaccurate;
    };
    // A CHECKMULTISIG counts 20 unless the accurate mode finds OP_1 to OP_16 directly before it;
    // OP_0 and a data push such as [02] do not qualify. A broken push ends the count but keeps
    // what was found so far, so the ac in 0x02ac adds nothing to the 1.
    const Case cases[] = {
        {"CHECKMULTISIG", 20, 20},      {"2 CHECKMULTISIG", 2, 20},
        {"0 CHECKMULTISIG", 20, 20},    {"16 CHECKMULTISIGVERIFY", 16, 20},
        {"[02] CHECKMULTISIG", 20, 20}, {"CHECKSIG CHECKSIGVERIFY DUP", 2, 2},
        {"CHECKSIG 0x4c", 1, 1},        {"CHECKSIG 0x02ac", 1, 1},
        {"[ac] [acac]", 0, 0},
    };
    for (const Case& c : cases) {
        CScript script = ParseScript(c.strScript);
        EXPECT_EQ(script.GetSigOpCount(true), c.nAccurate) << c.strScript;
        EXPECT_EQ(script.GetSigOpCount(false), c.nInaccurate) << c.strScript;
    }
}

TEST(ScriptP2SHTest, ExactBytesOnly)
{
    const std::string strHash = "0102030405060708090a0b0c0d0e0f1011121314";
    // The form is a9, the length 14, 20 hash bytes and 87, 23 bytes in all. It is tested on raw
    // bytes, so an equivalent encoding of the same operations does not pass.
    CScript p2sh = RawScript("a914" + strHash + "87");
    EXPECT_TRUE(p2sh.IsP2SH());
    // One more byte; the same hash pushed with OP_PUSHDATA1; another final opcode; too short.
    EXPECT_FALSE(RawScript("a914" + strHash + "8700").IsP2SH());
    EXPECT_FALSE(RawScript("a94c14" + strHash + "87").IsP2SH());
    EXPECT_FALSE(RawScript("a914" + strHash + "88").IsP2SH());
    EXPECT_FALSE(RawScript("a913" + strHash.substr(0, 38) + "87").IsP2SH());
}

TEST(ScriptP2SHTest, RedeemScriptSigOps)
{
    // 66 hex digits give 33 bytes, the length of a compressed key. The content does not matter,
    // since counting operations does not load keys.
    const std::string key = "[" + std::string(66, '2') + "]";
    CScript redeem = ParseScript("2 " + key + " " + key + " " + key + " 3 CHECKMULTISIG");
    CScript p2sh = RawScript("a914" + std::string(40, '0') + "87");
    std::vector<unsigned char> vchRedeem(redeem.begin(), redeem.end());

    CScript scriptSig = ParseScript("0 [0102]");
    // The last push is taken as the redeem script. The 3 before its CHECKMULTISIG gives the
    // accurate count of 3, where the inaccurate one would be 20.
    scriptSig << vchRedeem;
    EXPECT_EQ(p2sh.CountP2SHSigOps(scriptSig), 3u);

    // A scriptSig that is not push-only, or that ends in OP_1 (empty redeem script), counts 0.
    CScript scriptSigDup = ParseScript("DUP");
    scriptSigDup << vchRedeem;
    EXPECT_EQ(p2sh.CountP2SHSigOps(scriptSigDup), 0u);
    CScript scriptSigOne;
    scriptSigOne << vchRedeem;
    scriptSigOne << OP_1;
    EXPECT_EQ(p2sh.CountP2SHSigOps(scriptSigOne), 0u);
    // A scriptSig that breaks off inside a push, or that has no push at all, yields no redeem
    // script to count.
    EXPECT_EQ(p2sh.CountP2SHSigOps(RawScript("4c")), 0u);
    EXPECT_EQ(p2sh.CountP2SHSigOps(CScript()), 0u);

    // Not pay-to-script-hash: the script's own accurate count.
    EXPECT_EQ(redeem.CountP2SHSigOps(scriptSig), 3u);
}

TEST(ScriptPushOnlyTest, Cases)
{
    struct Case
    {
        std::string strHex;
        bool fPushOnly;
    };
    // Every opcode up to 0x60 passes, including 4f and the reserved 50; 61 is the first that
    // fails. In 0176 the 76 is data, so it passes, while a push cut short, as in 4c, fails.
    const Case cases[] = {
        {"", true},    {"50", true},   {"4f", true},  {"60", true},  {"00014c01ab", true},
        {"61", false}, {"0176", true}, {"76", false}, {"4c", false}, {"5161", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RawScript(c.strHex).HasOnlyPushes(), c.fPushOnly) << c.strHex;
}

TEST(ScriptDeleteMatchesTest, OnlyAtOperationBoundaries)
{
    struct Case
    {
        std::string strScript;
        std::string strPattern;
        std::string strResult;
        int nDeleted;
    };
    // The pattern is compared as raw bytes, but only where an operation starts. In ab02ab0176 the
    // first ab goes, then 02 takes ab 01 as its data, so the second ab is not at a boundary and
    // the count is 1. An empty pattern deletes nothing, though it would match everywhere.
    const Case cases[] = {
        // The 0xab inside the push of one byte stays.
        {"abab01ab76", "ab", "01ab76", 2},
        {"76ab", "", "76ab", 0},
        // Repeated at one place: the bytes that slide in are tested again.
        {"0201ab0201ab76", "0201ab", "76", 2},
        // A match that only appears inside push data stays.
        {"030201ab76", "0201ab", "030201ab76", 0},
        // Boundaries are those of the script as it reads after the deletions so far.
        {"ab02ab0176", "ab", "02ab0176", 1},
        // A truncated push ends the walk; nothing after it is looked at.
        {"ab4cab", "ab", "4cab", 1},
        {"ababab", "abab", "ab", 1},
    };
    for (const Case& c : cases) {
        CScript script = RawScript(c.strScript);
        EXPECT_EQ(script.DeleteMatches(RawScript(c.strPattern)), c.nDeleted) << c.strScript;
        EXPECT_EQ(Hex(script), c.strResult) << c.strScript;
    }
}

TEST(ScriptDeleteMatchesTest, SignaturePush)
{
    // The push of a signature at a boundary goes; the same bytes inside a longer push stay.
    std::vector<unsigned char> vchSig = Bytes("3006020101020101"
                                              "01");
    CScript pattern;
    pattern << vchSig;
    CScript script;
    script << vchSig << OP_DROP;
    // The copy starts with the pattern's own length byte, so the complete search bytes occur
    // inside the longer push and only the boundary rule protects them.
    std::vector<unsigned char> vchLonger(pattern.begin(), pattern.end());
    vchLonger.push_back(0x00);
    script << vchLonger << OP_CHECKSIG;

    CScript expected;
    expected << OP_DROP << vchLonger << OP_CHECKSIG;
    EXPECT_EQ(script.DeleteMatches(pattern), 1);
    EXPECT_EQ(Hex(script), Hex(expected));

    // An empty signature's push is 0x00: it takes every OP_0 at a boundary.
    CScript zeros = ParseScript("0 [00] 0 DUP");
    // The script is 00, 01 00, 00, 76. The first and third operations go, while the 00 that is the
    // data of the one-byte push stays, leaving 01 00 76.
    EXPECT_EQ(zeros.DeleteMatches(CScript() << std::vector<unsigned char>()), 2);
    EXPECT_EQ(Hex(zeros), "010076");
}
