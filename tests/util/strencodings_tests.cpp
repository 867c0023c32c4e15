/*
 * Checks the text helpers, mostly by tables: formatting of strings, amounts and dates, parsing of
 * amounts, hex, Base64 and Base32, splitting and wildcard matching. Table loops put the row's
 * input in a SCOPED_TRACE, so that a failure names it. The Base64 and Base32 decoding tables share
 * ExpectDecodes, which runs each row through both overloads of a decoder. The last two tests
 * change the time zone or the locale first, since the results must not depend on them.
 */
#include "util/strencodings.h"

#include "common/commalocale.h"
#include "common/tempdir.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

typedef std::vector<unsigned char> Bytes;

namespace {
// One row for a decoder. strBytes is what must come out even when fInvalid is true, because the
// decoders return the bytes they got before the problem. It is a std::string so that it can hold
// zero bytes.
struct DecodeCase
{
    const char* psz;
    std::string strBytes;
    bool fInvalid;
};

// Both forms of a decoder: the bytes with the invalid flag (which must be set either way), and the
// text form.
template <size_t N>
void ExpectDecodes(const DecodeCase (&cases)[N], Bytes (*decode)(const char*, bool*),
                   std::string (*decodeText)(const std::string&))
{
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.psz);
        // Starts as the opposite of the expected flag, so a decoder that never writes it fails on
        // every row.
        bool fInvalid = !c.fInvalid;
        Bytes v = decode(c.psz, &fInvalid);
        EXPECT_EQ(std::string(v.begin(), v.end()), c.strBytes);
        EXPECT_EQ(fInvalid, c.fInvalid);
        // This overload has no flag; bad input still has to give the same partial bytes.
        EXPECT_EQ(decodeText(std::string(c.psz)), c.strBytes);
    }
}
} // namespace

TEST(StrEncodingsTest, FormatStringHandlesLongResultsAndSixtyFourBitArguments)
{
    // The lowest value is written as a subtraction because 9223372036854775808 does not fit a
    // signed 64-bit literal.
    EXPECT_EQ(FormatString("%" PRId64 " %+" PRId64, (int64_t)-9223372036854775807 - 1, (int64_t)5),
              "-9223372036854775808 +5");
    EXPECT_EQ(FormatString("%08" PRIx64, (uint64_t)1), "00000001");
    // Longer than the first buffer.
    std::string strLong(120000, 'q');
    EXPECT_EQ(FormatString("<%s>", strLong.c_str()), "<" + strLong + ">");
    EXPECT_EQ(FormatString("%s", ""), "");
}

TEST(StrEncodingsTest, FormatAmountTable)
{
    struct Case
    {
        int64_t nAmount;
        bool fPlus;
        const char* pszText;
    };
    // One whole unit is 100,000,000. Trailing zeros go, but two decimals stay: 123456789000 is
    // 1234.56789000 and becomes 1234.56789, while 1.50000000 stops at 1.50. The plus sign appears
    // only above zero.
    const Case cases[] = {
        {0, false, "0.00"},
        {0, true, "0.00"},
        {1, false, "0.00000001"},
        {-150000000, false, "-1.50"},
        {-150000000, true, "-1.50"},
        {123456789000, false, "1234.56789"},
        {100000000, true, "+1.00"},
        {100000000, false, "1.00"},
        {12345600, false, "0.123456"},
        {1000000000000000000, false, "10000000000.00"},
        {INT64_MAX, false, "92233720368.54775807"},
        // The most negative amount has no positive counterpart in 64 bits.
        {INT64_MIN, false, "-92233720368.54775808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nAmount);
        EXPECT_EQ(FormatAmount(c.nAmount, c.fPlus), c.pszText);
    }
}

TEST(StrEncodingsTest, ParseAmountTable)
{
    struct Case
    {
        const char* psz;
        bool fOk;
        int64_t nAmount;
    };
    // Blanks around the number are skipped, and either side of the point may be empty, so blank
    // text is zero. At most ten digits may precede the point and eight may follow it. Leading
    // zeros count: 0000000001 has ten digits and parses as one, 00000000001 has eleven and fails.
    // Signs, exponents and inner blanks fail too.
    const Case cases[] = {
        {" 12.5 ", true, 1250000000},
        {"0.00000001", true, 1},
        {"9999999999.99999999", true, 999999999999999999},
        {".5", true, 50000000},
        {"7.", true, 700000000},
        {"", true, 0},
        {" \t\n", true, 0},
        {".", true, 0},
        {"0000000001", true, 100000000},
        {"\t3\r\n", true, 300000000},
        {"1.000000001", false, 0},
        {"12345678901", false, 0},
        {"00000000001", false, 0},
        {"-1", false, 0},
        {"+1", false, 0},
        {"1,5", false, 0},
        {"1 2", false, 0},
        {"1e5", false, 0},
        {"1.5.3", false, 0},
        {"1.5x", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.psz + "'");
        // No row yields -42, so any write shows.
        int64_t nAmount = -42;
        EXPECT_EQ(ParseAmount(c.psz, nAmount), c.fOk);
        EXPECT_EQ(nAmount, c.fOk ? c.nAmount : -42); // untouched on failure
        int64_t nAmount2 = -42;
        EXPECT_EQ(ParseAmount(std::string(c.psz), nAmount2), c.fOk);
    }
}

TEST(StrEncodingsTest, AmountsSurviveFormatAndParse)
{
    // The last value is the largest that can make the round trip: one more formats with eleven
    // whole digits, which ParseAmount refuses. Negative amounts are left out for the same reason,
    // as it takes no sign.
    for (int64_t n : {(int64_t)0, (int64_t)1, (int64_t)10, (int64_t)123456789, (int64_t)100000000000000000,
                      (int64_t)999999999999999999}) {
        int64_t nBack = -1;
        ASSERT_TRUE(ParseAmount(FormatAmount(n), nBack)) << n;
        EXPECT_EQ(nBack, n);
    }
}

TEST(StrEncodingsTest, HexTable)
{
    EXPECT_FALSE(IsHexString(""));
    EXPECT_FALSE(IsHexString("abc"));
    EXPECT_FALSE(IsHexString("0g"));
    EXPECT_FALSE(IsHexString("0 "));
    // Where char is signed these bytes are negative, so using one directly as a table index would
    // read ahead of the table.
    EXPECT_FALSE(IsHexString("\xe0\xb0"));
    EXPECT_TRUE(IsHexString("00ff"));
    EXPECT_TRUE(IsHexString("AbCd"));

    struct Case
    {
        const char* psz;
        Bytes bytes;
    };
    // Blanks may stand between pairs but not inside one, and decoding stops at the first thing
    // that is not a full pair, keeping the bytes before it. " 0a 1B c" gives 0a and 1b and drops
    // the lone c; "a 1" gives nothing.
    const Case cases[] = {
        {" 0a 1B c", {0x0a, 0x1b}},   {"0a1", {0x0a}}, {"a 1", {}}, {"", {}}, {"00ffzz00", {0x00, 0xff}},
        {"\t\n0102\n", {0x01, 0x02}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.psz);
        EXPECT_EQ(HexToBytes(c.psz), c.bytes);
        EXPECT_EQ(HexToBytes(std::string(c.psz)), c.bytes);
    }

    Bytes v = {0x00, 0xab};
    EXPECT_EQ(BytesToHex(v.begin(), v.end(), true), "00 ab");
    EXPECT_EQ(BytesToHex(v.begin(), v.end()), "00ab");
    EXPECT_EQ(BytesToHex(v.data(), v.data() + v.size(), true), "00 ab");
    // The space goes between bytes, so an empty range and a single byte have none.
    Bytes empty;
    EXPECT_EQ(BytesToHex(empty, true), "");
    const unsigned char one[] = {0x7f};
    EXPECT_EQ(BytesToHex(one, one + 1, true), "7f");
}

TEST(StrEncodingsTest, HexTextToIntTable)
{
    struct Case
    {
        const char* psz;
        int32_t n;
    };
    // Unlike HexToBytes, this accepts an odd number of digits. One bad character spoils the whole
    // text: "1g2" gives -1, not 1.
    const Case cases[] = {
        {"", 0},   {"0", 0},    {"a", 10}, {"FF", 255}, {"7fffffff", 0x7fffffff}, {"1234567", 0x1234567},
        {"g", -1}, {"1g2", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.psz);
        EXPECT_EQ(HexTextToInt(c.psz), c.n);
    }
    // Eight digits can set the top bit of the 32-bit result, which makes it negative; only the
    // sign is checked.
    EXPECT_LT(HexTextToInt("80000000"), 0);
}

TEST(StrEncodingsTest, Base64Table)
{
    EXPECT_EQ(BytesToBase64(std::string("abc")), "YWJj");
    EXPECT_EQ(BytesToBase64(std::string("")), "");
    EXPECT_EQ(BytesToBase64(std::string("a")), "YQ==");
    EXPECT_EQ(BytesToBase64(std::string("ab")), "YWI=");
    // The explicit length keeps the final zero byte, where the pointer alone would end the string.
    EXPECT_EQ(BytesToBase64(std::string("\xff\xfe\xfd\x00", 4)), "//79AA==");

    // Two characters carry 12 bits, of which a byte uses 8; the other four must be zero. Q is
    // 010000 and passes, R is 010001 and sets the flag, though both give "a". A character outside
    // the alphabet ends the input without an error if the group before it is complete.
    const DecodeCase cases[] = {
        {"YWJj", "abc", false},
        {"YQ==", "a", false},
        {"YR==", "a", true}, // unused low bits set
        {"YQ=", "a", true},  // one padding character missing
        {"YWJ", "ab", true}, // padding missing
        {"YWI=", "ab", false},
        {"YWJ=", "ab", true}, // unused low bits set
        {"Y", "", true},
        {"", "", false},
        {"YWJj YWJj", "abc", false}, // stops at the space, a whole group before it
        {"YQ==YQ", "a", true},       // an alphabet character after the padding
        {"YWI=x", "ab", true},
        {"YWI=!", "ab", false},
        {"//79AA==", std::string("\xff\xfe\xfd\x00", 4), false},
    };
    // The same name is passed twice; the parameter types of ExpectDecodes select the two
    // overloads.
    ExpectDecodes(cases, Base64ToBytes, Base64ToBytes);
}

TEST(StrEncodingsTest, Base32Table)
{
    struct EncodeCase
    {
        std::string strBytes;
        const char* pszText;
    };
    // Each character carries five bits and output is padded to groups of eight: "a" needs two
    // characters and six padding signs.
    const EncodeCase encodeCases[] = {
        {"", ""},
        {"a", "me======"},
        {"ab", "mfra===="},
        {"abc", "mfrgg==="},
        {"abcd", "mfrggza="},
        {"abcde", "mfrggzdf"},
        {"abcdef", "mfrggzdfmy======"},
    };
    for (const EncodeCase& c : encodeCases) {
        SCOPED_TRACE(c.strBytes);
        EXPECT_EQ(BytesToBase32(c.strBytes), c.pszText);
        bool fInvalid = true;
        Bytes v = Base32ToBytes(c.pszText, &fInvalid);
        EXPECT_EQ(std::string(v.begin(), v.end()), c.strBytes);
        EXPECT_FALSE(fInvalid);
    }

    // Leftover bits that do not fill a byte are dropped. "mfr" holds 15 bits, giving "a" and seven
    // spare bits, and no valid encoding has that length.
    const DecodeCase decodeCases[] = {
        {"ME======", "a", false}, // letters in either case
        {"me", "a", true},        // padding missing
        {"mf======", "a", true},  // unused low bits set
        {"me=====", "a", true},   // one padding character short
        {"m", "", true},
        {"mfr", "a", true},
        {"mfrggz", "abc", true},
        {"mfrggza=", "abcd", false},
        {"mfrggzb=", "abcd", true}, // unused low bits set, seven characters
        {"mfrgh===", "abc", true},  // unused low bit set, five characters
        {"mfrggzdf mfrg", "abcde", false},
        {"me======a", "a", true},
    };
    ExpectDecodes(decodeCases, Base32ToBytes, Base32ToBytes);
}

TEST(StrEncodingsTest, SplitStringTable)
{
    struct Case
    {
        std::string str;
        std::vector<std::string> vPieces;
    };
    // Each separator adds a piece, empty ones included, so "," gives two. Empty text gives none
    // rather than one empty piece.
    const Case cases[] = {
        {"", {}},          {",", {"", ""}},   {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}}, {",a", {"", "a"}}, {"abc", {"abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.str);
        // SplitString appends, so what the vector already held must stay in front.
        std::vector<std::string> v = {"kept"};
        SplitString(c.str, ',', v);
        std::vector<std::string> vExpected = {"kept"};
        vExpected.insert(vExpected.end(), c.vPieces.begin(), c.vPieces.end());
        EXPECT_EQ(v, vExpected);
    }
}

TEST(StrEncodingsTest, MatchWildcardTable)
{
    struct Case
    {
        const char* pszText;
        const char* pszPattern;
        bool fMatch;
    };
    // A star matches any run, even an empty one, and a question mark exactly one character. The
    // pattern must cover the whole text, and case counts. A star may have to give up its first
    // match: in "abab" against "*ab" the early "ab" leaves text over, so the later one must be
    // tried.
    const Case cases[] = {
        {"198.51.1.5", "198.51.*", true},
        {"198.51.1.5", "*", true},
        {"198.51.1.5", "198.51.?", false},
        {"198.51.1.5", "198.51.?.?", true},
        {"198.51.1.5", "198.51.1.5", true},
        {"198.51.1.5", "198.51.1.5*", true},
        {"198.51.1.5", "*.5", true},
        {"198.51.1.5", "*.1.*", true},
        {"198.51.1.5", "*.2.*", false},
        {"198.51.1.5", "198.51.1.", false},
        {"127.0.0.1", "127.0.0.1?", false},
        {"", "*", true},
        {"", "?", false},
        {"", "", true},
        {"a", "", false},
        {"abc", "A*", false},
        {"aaab", "*a*b", true},
        {"abab", "*ab", true},
        {"abac", "*ab", false},
        {"mississippi", "m*iss*ppi", true},
        {"mississippi", "m*iss*ppx", false},
        {"ab", "a**b", true},
        {"ab", "?*?", true},
        {"a", "?*?", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszText) + " ~ " + c.pszPattern);
        EXPECT_EQ(MatchWildcard(c.pszText, c.pszPattern), c.fMatch);
        EXPECT_EQ(MatchWildcard(std::string(c.pszText), std::string(c.pszPattern)), c.fMatch);
    }
}

TEST(StrEncodingsTest, MatchWildcardWithManyStarsDoesNotExplode)
{
    // Trying every split at every star would take far longer than the test runner waits.
    std::string strText(60, 'a');
    std::string strPattern;
    for (int i = 0; i < 30; i++)
        strPattern += "*a";
    EXPECT_TRUE(MatchWildcard(strText, strPattern));
    // The costly case: there is no b to find, and 30 letters can be placed among 60 in more than
    // 10^17 ways before a naive search gives up.
    EXPECT_FALSE(MatchWildcard(strText, strPattern + "b"));
}

TEST(StrEncodingsTest, FormatDateTimeIsUtc)
{
    // In TZ notation JST-9 means nine hours ahead of UTC, so local time would print 10:46:40
    // below. tzset() makes the C library read the variable again.
    CScopedEnv envZone("TZ", "JST-9");
    tzset();
    EXPECT_EQ(FormatDateTime("%x %H:%M:%S", 1000000000), "09/09/01 01:46:40");
    EXPECT_EQ(FormatDateTime("%Y-%m-%d %H:%M:%S", 0), "1970-01-01 00:00:00");
    // Past 2038: the full 64-bit time is used.
    EXPECT_EQ(FormatDateTime("%Y-%m-%d", 4102444800), "2100-01-01");
}

// The window runs in the user's locale; formatted text keeps the classic forms there.
TEST(StrEncodingsTest, FormattingIgnoresTheLocale)
{
    CCommaLocale comma;
    // Without the comma locale in force the checks below would pass without testing anything.
    ASSERT_TRUE(comma.fSet);
    EXPECT_EQ(FormatString("%.1f %g %.8f", 1.5, 0.25, 0.00024414), "1.5 0.25 0.00024414");
    EXPECT_EQ(FormatDateTime("%x %H:%M:%S", 1000000000), "09/09/01 01:46:40");
    EXPECT_EQ(FormatDateTime("%a %b", 0), "Thu Jan");
    int64_t nAmount = 0;
    EXPECT_TRUE(ParseAmount("1.5", nAmount));
    EXPECT_EQ(nAmount, 150000000);
    // The locale's own decimal comma is still refused.
    EXPECT_FALSE(ParseAmount("1,5", nAmount));
}
