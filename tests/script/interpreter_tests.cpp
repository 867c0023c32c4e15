/*
 * Runs short scripts through EvaluateScript and checks both the verdict and the stack left behind,
 * which shows how far a failing script got. Most tests are tables: RunCases turns script text into
 * a CScript with ParseScript, runs it on a new stack through EvalScript, and compares the result
 * as printed by StackText, where an empty element shows as _ and others as hex. The limit tests
 * build scripts just inside and just outside a bound, mostly with Repeat. A few tests call
 * CastToBool, CastToBigNum and popstack directly.
 */
#include "script/interpreter.h"

#include "crypto/bignum.h"
#include "script/script_text.h"
#include "script/transaction.h"
#include "util/strencodings.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using script_text::Bytes;
using script_text::ParseScript;
using script_text::StackText;

namespace {

// The back of the vector is the top of the stack, so expected text reads from bottom to top.
typedef std::vector<std::vector<unsigned char>> Stack;

// The stack goes both ways: what it holds on entry is input to the script, and what remains is
// there for the caller to inspect even when the result is false.
bool EvalScript(const CScript& script, Stack& stack)
{
    // One input and one output, so that a signature check has a digest to compute.
    CTransaction txTo;
    txTo.vin.resize(1);
    txTo.vout.resize(1);
    return EvaluateScript(stack, script, txTo, 0, 0);
}

// The pointers are borrowed, so the strings behind them must live until RunCases returns.
struct EvalCase
{
    const char* pszScript;
    bool fOk;
    const char* pszStack; // the stack left behind, also after a failure
};

// Uses EXPECT and not ASSERT, so a wrong row is reported with its script text and the rows after
// it still run.
void RunCases(const std::vector<EvalCase>& cases)
{
    for (const EvalCase& c : cases) {
        Stack stack;
        EXPECT_EQ(EvalScript(ParseScript(c.pszScript), stack), c.fOk) << c.pszScript;
        EXPECT_EQ(StackText(stack), c.pszStack) << c.pszScript;
    }
}

// Parses the text once and appends the result n times; an n of 0 gives an empty script.
CScript Repeat(const std::string& strText, int n)
{
    CScript one = ParseScript(strText);
    CScript script;
    for (int i = 0; i < n; i++)
        script += one;
    return script;
}

} // namespace

// Words starting with 0x put raw bytes in the script. 0x4d0100ff is OP_PUSHDATA2, the
// little-endian length 0100 (1) and one data byte, ff. A push that cannot be read leaves earlier
// results in place, so "1 0x4c" fails with 01 still on the stack.
TEST(InterpreterTest, PushesAndConstants)
{
    RunCases({
        {"", true, ""},
        {"0", true, "_"},
        {"-1", true, "81"},
        {"OP_MINUS1 1 16", true, "81 01 10"},
        {"17 [ab]", true, "11 ab"},
        {"0x4c00", true, "_"},
        {"0x4d0100ff", true, "ff"},
        {"0x4e01000000ab", true, "ab"},
        // A missing length byte, or push data that runs past the end.
        {"1 0x4c", false, "01"},
        {"0x4d01", false, ""},
        {"0x4eff", false, ""},
        {"0x03abcd", false, ""},
        {"RESERVED", false, ""},
    });
}

// The stacks of the failing rows tell when an opcode takes its operand. OP_IF pops the condition
// at once, so "1 IF" ends empty and fails for want of OP_ENDIF. OP_VERIFY pops only a true
// element, so "0 VERIFY" leaves _ behind. In "1 IF 2 ELSE 3 ELSE 4 ENDIF" the branch is on for 2,
// off for 3 and on again for 4, which gives 02 04.
TEST(InterpreterTest, FlowControl)
{
    RunCases({
        {"1 IF 2 ENDIF", true, "02"},
        {"0 IF 2 ENDIF", true, ""},
        {"0 IF 2 ELSE 3 ENDIF", true, "03"},
        {"1 NOTIF 2 ELSE 3 ENDIF", true, "03"},
        {"0 NOTIF 2 ENDIF", true, "02"},
        // Several OP_ELSE invert the entry each time.
        {"1 IF 2 ELSE 3 ELSE 4 ENDIF", true, "02 04"},
        // An inner OP_ELSE under a false outer branch inverts only its own entry.
        {"0 IF 1 IF 2 ELSE 3 ENDIF ELSE 4 ENDIF", true, "04"},
        {"0 IF 0 IF 2 ELSE 3 ENDIF ENDIF", true, ""},
        // The condition's truth: negative zero is false.
        {"[80] IF 2 ELSE 3 ENDIF", true, "03"},
        {"[0001] IF 2 ENDIF", true, "02"},
        {"1 IF", false, ""},
        {"1 IF 1 IF ENDIF", false, ""},
        {"ELSE", false, ""},
        {"ENDIF", false, ""},
        {"1 IF ENDIF ENDIF", false, ""},
        {"IF 1 ENDIF", false, ""},
        {"NOTIF 1 ENDIF", false, ""},
        // Not executing: reserved, unassigned and OP_RETURN are passed over...
        {"0 IF RETURN RESERVED VER RESERVED1 RESERVED2 0xba 0xfd 0xfe 0xff NOP10 ENDIF 1", true, "01"},
        // ...but OP_VERIF and OP_VERNOTIF fail wherever they are read.
        {"0 IF VERIF ENDIF 1", false, ""},
        {"0 IF VERNOTIF ENDIF 1", false, ""},
        {"VERIF", false, ""},
        {"1 VERNOTIF", false, "01"},
        {"1 VERIFY", true, ""},
        {"2 1 VERIFY", true, "02"},
        {"0 VERIFY", false, "_"},
        {"[80] VERIFY", false, "80"},
        {"VERIFY", false, ""},
        {"1 RETURN", false, "01"},
        {"NOP NOP1 NOP5 NOP10 1", true, "01"},
        {"VER", false, ""},
        {"RESERVED1", false, ""},
        {"0xba", false, ""},
        {"0xfa", false, ""},
        {"0xff", false, ""},
        // A malformed push fails also where nothing executes.
        {"0 IF 0x4c", false, ""},
    });
}

TEST(InterpreterTest, DisabledOpcodesFailEvenWhereNothingExecutes)
{
    const ScriptOpcode disabled[] = {OP_CAT, OP_SUBSTR, OP_LEFT, OP_RIGHT,  OP_INVERT,
                                     OP_AND, OP_OR,     OP_XOR,  OP_2MUL,   OP_2DIV,
                                     OP_MUL, OP_DIV,    OP_MOD,  OP_LSHIFT, OP_RSHIFT};
    for (ScriptOpcode op : disabled) {
        // If the opcode were passed over like OP_RETURN in a branch not taken, this script would
        // run to its end and succeed, so a false result can only come from the opcode being there.
        CScript notTaken = ParseScript("0 IF");
        notTaken << op << OP_ENDIF << OP_1;
        Stack stack;
        EXPECT_FALSE(EvalScript(notTaken, stack)) << GetOpcodeName(op);

        // The operands 02 03 must still be there afterwards: the opcode fails before it pops
        // anything.
        CScript taken = ParseScript("2 3");
        taken << op;
        Stack stack2;
        EXPECT_FALSE(EvalScript(taken, stack2)) << GetOpcodeName(op);
        EXPECT_EQ(StackText(stack2), "02 03") << GetOpcodeName(op);
    }
    // OP_SIZE, in the same range, works.
    Stack stack;
    EXPECT_TRUE(EvalScript(ParseScript("[abcd] SIZE"), stack));
    EXPECT_EQ(StackText(stack), "abcd 02");
}

// Operands are checked before anything moves, so a row with too few of them keeps its stack whole.
// OP_PICK and OP_ROLL take two steps: with fewer than two elements, or an index too long to be a
// number, nothing is popped, but an index out of range is already gone when the opcode fails.
// Index 0 is the top: in "7 8 9 2 PICK" the 2 is popped, 0 is 9, 1 is 8 and 2 is 7, so 07 is
// copied. OP_ROLL moves that element instead, giving 08 09 07.
TEST(InterpreterTest, StackOperations)
{
    RunCases({
        {"1 TOALTSTACK 2 FROMALTSTACK", true, "02 01"},
        {"FROMALTSTACK", false, ""},
        {"TOALTSTACK", false, ""},
        {"1 2 2DROP", true, ""},
        {"1 2DROP", false, "01"},
        {"1 2 2DUP", true, "01 02 01 02"},
        {"1 2DUP", false, "01"},
        {"1 2 3 3DUP", true, "01 02 03 01 02 03"},
        {"1 2 3DUP", false, "01 02"},
        {"1 2 3 4 2OVER", true, "01 02 03 04 01 02"},
        {"1 2 3 2OVER", false, "01 02 03"},
        {"1 2 3 4 5 6 2ROT", true, "03 04 05 06 01 02"},
        {"1 2 3 4 5 2ROT", false, "01 02 03 04 05"},
        {"1 2 3 4 2SWAP", true, "03 04 01 02"},
        {"1 2 3 2SWAP", false, "01 02 03"},
        {"1 IFDUP", true, "01 01"},
        {"0 IFDUP", true, "_"},
        {"[80] IFDUP", true, "80"},
        {"IFDUP", false, ""},
        {"DEPTH", true, "_"},
        {"1 1 DEPTH", true, "01 01 02"},
        {"1 DROP", true, ""},
        {"DROP", false, ""},
        {"1 DUP", true, "01 01"},
        {"DUP", false, ""},
        {"1 2 NIP", true, "02"},
        {"1 NIP", false, "01"},
        {"1 2 OVER", true, "01 02 01"},
        {"1 OVER", false, "01"},
        {"7 8 9 2 PICK", true, "07 08 09 07"},
        {"7 8 9 0 PICK", true, "07 08 09 09"},
        // n equal to the depth left after popping it fails; one less copies the bottom element.
        {"7 8 9 3 PICK", false, "07 08 09"},
        {"7 -1 PICK", false, "07"},
        {"0 PICK", false, "_"},
        {"7 [0000000000] PICK", false, "07 0000000000"},
        {"7 8 9 2 ROLL", true, "08 09 07"},
        {"7 8 9 0 ROLL", true, "07 08 09"},
        {"7 8 9 3 ROLL", false, "07 08 09"},
        {"1 2 3 ROT", true, "02 03 01"},
        {"1 2 ROT", false, "01 02"},
        {"1 2 SWAP", true, "02 01"},
        {"1 SWAP", false, "01"},
        {"1 2 TUCK", true, "02 01 02"},
        {"1 TUCK", false, "01"},
        {"[0102030405] SIZE", true, "0102030405 05"},
        {"0 SIZE", true, "_ _"},
        {"SIZE", false, ""},
    });
}

// OP_EQUAL compares bytes and OP_NUMEQUAL compares values: 0100 and 01 are both the number 1 but
// differ in length. The VERIFY form removes a true result and leaves a false one, seen as _.
TEST(InterpreterTest, Equality)
{
    RunCases({
        {"[0100] 1 EQUAL", true, "_"},
        {"[0100] 1 NUMEQUAL", true, "01"},
        {"0 [80] EQUAL", true, "_"},
        {"0 [80] NUMEQUAL", true, "01"},
        {"[ab] [ab] EQUAL", true, "01"},
        {"1 1 EQUALVERIFY", true, ""},
        {"1 2 EQUALVERIFY", false, "_"},
        {"1 EQUAL", false, "01"},
    });
}

// Numbers are little-endian with the sign in the top bit of the last byte. ffffff7f is 2147483647;
// adding 1 sets that bit, so a fifth byte is needed to keep the result positive: 0000008000.
// Likewise -128 plus -1 is -129, whose magnitude 81 fills the top bit, so the sign goes in a byte
// of its own: 8180. An operand of more than 4 bytes fails the opcode with its operands still on
// the stack. OP_WITHIN includes the lower bound and excludes the upper: for 2 and 4, the values 2
// and 3 pass and 4 does not.
TEST(InterpreterTest, Arithmetic)
{
    RunCases({
        // The sum of two 4-byte inputs may need 5 bytes: it can be pushed, compared, hashed and
        // tested, but not read as a number again.
        {"[ffffff7f] 1ADD", true, "0000008000"},
        {"[ffffff7f] 1ADD 1ADD", false, "0000008000"},
        {"[ffffff7f] 1ADD SIZE", true, "0000008000 05"},
        {"[ffffff7f] 1ADD [0000008000] EQUAL", true, "01"},
        {"[ffffff7f] 1ADD IF 1 ENDIF", true, "01"},
        {"[ffffffff] 1SUB", true, "0000008080"},
        {"[ffffff7f] [ffffff7f] ADD", true, "feffffff00"},
        {"[ffffffff] [ffffffff] ADD", true, "feffffff80"},
        {"[0000000001] 0 ADD", false, "0000000001 _"},
        {"[00000080] 0 ADD", true, "_"},
        {"5 1SUB", true, "04"},
        {"1 1SUB", true, "_"},
        {"0 1SUB", true, "81"},
        {"5 NEGATE", true, "85"},
        {"0 NEGATE", true, "_"},
        {"[80] NEGATE", true, "_"},
        {"-5 ABS", true, "05"},
        {"5 ABS", true, "05"},
        {"[0080] ABS", true, "_"},
        {"0 NOT", true, "01"},
        {"[80] NOT", true, "01"},
        {"5 NOT", true, "_"},
        {"5 0NOTEQUAL", true, "01"},
        {"-5 0NOTEQUAL", true, "01"},
        {"0 0NOTEQUAL", true, "_"},
        {"1ADD", false, ""},
        {"[80] 1ADD", true, "01"},
        {"[0100] 1ADD", true, "02"},
        {"2 3 ADD", true, "05"},
        {"2 3 SUB", true, "81"},
        {"-128 -1 ADD", true, "8180"},
        {"1 ADD", false, "01"},
        {"1 0 BOOLAND", true, "_"},
        {"1 [80] BOOLAND", true, "_"},
        {"2 3 BOOLAND", true, "01"},
        {"0 0 BOOLOR", true, "_"},
        {"0 3 BOOLOR", true, "01"},
        {"2 2 NUMEQUALVERIFY", true, ""},
        {"2 3 NUMEQUALVERIFY", false, "_"},
        {"2 3 NUMNOTEQUAL", true, "01"},
        {"3 3 NUMNOTEQUAL", true, "_"},
        {"2 3 LESSTHAN", true, "01"},
        {"3 2 LESSTHAN", true, "_"},
        {"-1 0 LESSTHAN", true, "01"},
        {"2 3 GREATERTHAN", true, "_"},
        {"3 3 LESSTHANOREQUAL", true, "01"},
        {"4 3 LESSTHANOREQUAL", true, "_"},
        {"3 3 GREATERTHANOREQUAL", true, "01"},
        {"2 3 GREATERTHANOREQUAL", true, "_"},
        {"2 3 MIN", true, "02"},
        {"2 3 MAX", true, "03"},
        {"-1 0 MIN", true, "81"},
        {"-1 0 MAX", true, "_"},
        {"2 2 4 WITHIN", true, "01"},
        {"3 2 4 WITHIN", true, "01"},
        {"4 2 4 WITHIN", true, "_"},
        {"1 2 4 WITHIN", true, "_"},
        {"2 4 WITHIN", false, "02 04"},
        {"[0000000001] 2 4 WITHIN", false, "0000000001 02 04"},
    });
}

// The digest takes the place of the operand. The word 0 pushes an empty element and not a zero
// byte, so the first rows hash no data at all. OP_HASH160 is RIPEMD-160 of SHA-256, and OP_HASH256
// is SHA-256 applied twice.
TEST(InterpreterTest, Hashes)
{
    RunCases({
        {"0 RIPEMD160", true, "9c1185a5c5e9fc54612808977ee8f548b2258d31"},
        {"0 SHA1", true, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"0 SHA256", true, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"0 HASH160", true, "b472a266d0bd89c13706a4132ccfb16f7c3b9fcb"},
        {"0 HASH256", true, "5df6e0e2761359d30a8275058e299fcc0381534545f55cf43e41983f5d4c9456"},
        {"[616263] SHA256", true, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"[616263] SHA1", true, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"[616263] RIPEMD160", true, "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
        {"HASH160", false, ""},
        {"HASH256", false, ""},
    });
}

// An element is true if a byte other than zero is found, except for 80 as the last byte, which is
// only a sign. So 0080 is negative zero and false, while 8000 is 128 and true. Length does not
// matter here: the 5-byte ffffffffff is true, though CastToBigNum would refuse it.
TEST(InterpreterTest, CastToBool)
{
    struct Case
    {
        const char* pszHex;
        bool fTrue;
    };
    const Case cases[] = {
        {"", false},       {"00", false},    {"80", false},         {"0000", false},      {"0080", false},
        {"000080", false}, {"01", true},     {"0001", true},        {"8000", true},       {"81", true},
        {"008080", true},  {"000081", true}, {"0000000000", false}, {"ffffffffff", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CastToBool(Bytes(c.pszHex)), c.fTrue) << c.pszHex;
}

TEST(InterpreterTest, CastToBigNumReadsAtMostFourBytes)
{
    struct Case
    {
        const char* pszHex;
        int nValue;
    };
    const Case cases[] = {
        {"", 0},
        {"80", 0},
        {"0080", 0},
        {"00000080", 0},
        {"0100", 1},
        {"ff", -127},
        {"8000", 128},
        {"ffffff7f", 2147483647},
        {"ffffffff", -2147483647},
    };
    for (const Case& c : cases) {
        CBigNum bn = CastToBigNum(Bytes(c.pszHex));
        EXPECT_EQ(bn.GetInt(), c.nValue) << c.pszHex;
        // Comparing as CBigNum as well makes sure that the value itself is right and not just its
        // conversion to int.
        EXPECT_TRUE(bn == CBigNum(c.nValue)) << c.pszHex;
        // Plain form: negative zero comes out as zero.
        EXPECT_EQ(bn.GetLEBytes(), CBigNum(c.nValue).GetLEBytes()) << c.pszHex;
    }
    // Written out instead of using EXPECT_THROW because the message is checked as well. FAIL()
    // leaves the test if the call returns normally.
    try {
        CastToBigNum(Bytes("0000000000"));
        FAIL() << "a 5-byte element read as a number";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CastToBigNum() : overflow");
    }
}

// Taking an element from an empty stack must throw, since popping an empty std::vector is
// undefined behaviour.
TEST(InterpreterTest, PopStackOnEmptyThrows)
{
    Stack stack;
    try {
        popstack(stack);
        FAIL() << "popstack on an empty stack";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "popstack() : stack empty");
    }
}

TEST(InterpreterLimitTest, ScriptSize)
{
    // 19 pushes of 520 bytes (523 bytes each) and one of 62 bytes make exactly 10000 bytes.
    CScript script;
    // A push of 520 bytes takes an opcode and a 2-byte length in front of the data, so 19 of them
    // come to 9937 bytes. The 62-byte push needs one length byte, and its 63 bytes fill the rest.
    for (int i = 0; i < 19; i++)
        script << std::vector<unsigned char>(520, 0x01);
    CScript atLimit = script;
    atLimit << std::vector<unsigned char>(62, 0x01);
    // The size is asserted first because the verdicts below say nothing about the limit if the
    // script is not exactly this long.
    ASSERT_EQ(atLimit.size(), 10000u);
    Stack stack;
    EXPECT_TRUE(EvalScript(atLimit, stack));
    EXPECT_EQ(stack.size(), 20u);

    // One byte more fails before anything runs.
    CScript pastLimit = script;
    pastLimit << std::vector<unsigned char>(63, 0x01);
    ASSERT_EQ(pastLimit.size(), 10001u);
    Stack stack2;
    EXPECT_FALSE(EvalScript(pastLimit, stack2));
    // An empty stack shows that not even the first push was carried out.
    EXPECT_TRUE(stack2.empty());

    // Also when it would do nothing at all.
    CScript idle = ParseScript("0 IF");
    // Fills the branch not taken with OP_0, which does not count towards the limit on operations,
    // so that only the size can decide the result.
    while (idle.size() < 10000)
        idle << OP_0;
    // Overwrites the last filler byte, which closes the branch without changing the length of
    // 10000.
    idle.back() = OP_ENDIF;
    Stack stack3;
    EXPECT_TRUE(EvalScript(idle, stack3));
    // Turns the old OP_ENDIF back into filler before a new one is appended. The script is still
    // balanced and differs only in being 10001 bytes long.
    idle.back() = OP_0;
    idle << OP_ENDIF;
    Stack stack4;
    EXPECT_FALSE(EvalScript(idle, stack4));
}

TEST(InterpreterLimitTest, PushSize)
{
    // Two hex digits make a byte, so 1040 digits are 520 bytes and 1042 are 521.
    const std::string str520(1040, 'a');
    const std::string str521(1042, 'a');
    // The strings joined here are temporaries that live until the whole RunCases statement ends,
    // so the c_str() pointers stay valid during the call. The size 520 is hex 0208 and prints in
    // little-endian order as 0802. The last row shows that an oversized push fails in a branch not
    // taken, too.
    RunCases({
        {("[" + str520 + "] SIZE").c_str(), true, (str520 + " 0802").c_str()},
        {("[" + str521 + "]").c_str(), false, ""},
        {("0 IF [" + str520 + "] ENDIF 1").c_str(), true, "01"},
        {("0 IF [" + str521 + "] ENDIF 1").c_str(), false, ""},
    });
    // The limit is on the data, whatever the push form.
    std::vector<unsigned char> vch = Bytes("4e09020000" + str521);
    // Raw bytes fix the push form: 4e is OP_PUSHDATA4, and its 4-byte length 09020000 is 521 in
    // little-endian order.
    CScript script(vch.data(), vch.data() + vch.size());
    Stack stack;
    EXPECT_FALSE(EvalScript(script, stack));
}

TEST(InterpreterLimitTest, OperationCount)
{
    struct Case
    {
        CScript script;
        bool fOk;
    };
    // The content of the key does not matter, as the check is given no signatures and so succeeds
    // without using it.
    std::vector<unsigned char> vchKey(33, 0x02);
    // The two zeros are the extra element and a signature count of 0; the 20 keys and their count
    // follow.
    CScript multisig20 = ParseScript("0 0");
    for (int i = 0; i < 20; i++)
        multisig20 << vchKey;
    multisig20 << 20 << OP_CHECKMULTISIG;

    // The limit is 201. With 20 keys the check costs 1 plus 20, so 180 NOPs reach 201 and 181 go
    // past it. In the last row the 197 NOPs, OP_IF, OP_CHECKMULTISIG and OP_ENDIF make 200; if the
    // skipped keys were counted, it would be 220 and fail.
    const Case cases[] = {
        // Pushes, OP_1-OP_16 included, do not count.
        {Repeat("NOP", 201) + Repeat("16", 500), true},
        {Repeat("NOP", 202), false},
        // Counted also where nothing executes: OP_IF, the NOPs and OP_ENDIF make 201 or 202.
        {ParseScript("0 IF") + Repeat("NOP", 199) + ParseScript("ENDIF 1"), true},
        {ParseScript("0 IF") + Repeat("NOP", 200) + ParseScript("ENDIF 1"), false},
        // A multi-signature check with 20 keys counts 21.
        {Repeat("NOP", 180) + multisig20, true},
        {Repeat("NOP", 181) + multisig20, false},
        // A multi-signature check that is not executed counts 1.
        {ParseScript("0 IF") + Repeat("NOP", 197) + multisig20 + ParseScript("ENDIF 1"), true},
    };
    // These scripts have no text to print, so the index tells which case went wrong.
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
        Stack stack;
        EXPECT_EQ(EvalScript(cases[i].script, stack), cases[i].fOk) << "case " << i;
    }
}

TEST(InterpreterLimitTest, StackElements)
{
    struct Case
    {
        CScript script;
        bool fOk;
    };
    // The limit is 1000 elements. Moving 200 of 999 to the alternate stack leaves 799 and 200, and
    // one more push makes exactly 1000; starting from 1000 it makes 1001. The 200 moves also stay
    // within the 201 operations allowed, so they cannot be what fails. OP_2DUP on 999 elements
    // goes to 1001 in one step.
    const Case cases[] = {
        {Repeat("1", 1000), true},
        {Repeat("1", 1001), false},
        // The main and the alternate stack together.
        {Repeat("1", 999) + Repeat("TOALTSTACK", 200) + ParseScript("1"), true},
        {Repeat("1", 1000) + Repeat("TOALTSTACK", 200) + ParseScript("1"), false},
        {Repeat("1", 999) + ParseScript("2DUP"), false},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
        Stack stack;
        EXPECT_EQ(EvalScript(cases[i].script, stack), cases[i].fOk) << "case " << i;
    }

    // The elements the caller passed in count as well.
    Stack stack(1000, std::vector<unsigned char>(1, 1));
    // The two runs share the stack, and their order matters: the first drops to 999 and pushes
    // back to 1000, so the second starts full and its single push fails.
    EXPECT_TRUE(EvalScript(ParseScript("DROP 1"), stack));
    EXPECT_FALSE(EvalScript(ParseScript("1"), stack));
}

// From bottom to top the opcode expects the extra element, the signatures, their count, the keys
// and their count, and reads them from the top down. In "0 [ab] 1 [02] 0" the key count is 0, so
// 02 is read as the signature count, and 2 signatures for 0 keys fail. A wrong shape leaves the
// stack as it was, whereas signatures that do not match consume all of it and push false, which
// only the VERIFY form turns into a failure.
TEST(InterpreterMultisigTest, StackShapes)
{
    RunCases({
        // The extra element is consumed without being looked at.
        {"[ab] 0 0 CHECKMULTISIG", true, "01"},
        {"0 0 CHECKMULTISIG", false, "_ _"},
        {"[ab] 0 0 CHECKMULTISIGVERIFY", true, ""},
        // Keys without signatures: true without any check.
        {"[ab] 0 [02] [03] 2 CHECKMULTISIG", true, "01"},
        {"0 [02] [03] 2 CHECKMULTISIG", false, "_ 02 03 02"},
        // Key count outside 0-20, signature count above the key count.
        {"0 0 21 CHECKMULTISIG", false, "_ _ 15"},
        {"0 0 -1 CHECKMULTISIG", false, "_ _ 81"},
        {"0 [ab] 1 [02] 0 CHECKMULTISIG", false, "_ ab 01 02 _"},
        {"CHECKMULTISIG", false, ""},
        // Signatures that do not verify give false without failing the run.
        {"0 [3006020101020101] 1 [02] 1 CHECKMULTISIG", true, "_"},
        {"0 [3006020101020101] 1 [02] 1 CHECKMULTISIGVERIFY", false, "_"},
    });
}
