/*
 * Checks the conversion between CJsonValue trees and JSON text in both directions, mostly through
 * tables of cases walked by a loop. Writing goes through WriteJson. Reading goes through
 * ParseJsonValue, which stops after the first complete value, ParseJsonText, which wants the whole
 * text to be one value, and ReadJsonRequest, which fills only the id, method and params of a
 * request and is compared here with a parse of the whole object. Several refusal tests put a known
 * value in the target first and expect it still there afterwards.
 */
#include "rpc/jsonread.h"
#include "rpc/jsonvalue.h"
#include "rpc/jsonwrite.h"

#include "common/commalocale.h"
#include "rpc/jsonprint.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

// For texts that must be readable. A refusal becomes an exception carrying the text, so a test
// fails there instead of going on to compare a null value.
CJsonValue Parse(const std::string& str)
{
    CJsonValue value;
    if (!ParseJsonValue(str, value)) throw std::runtime_error("no JSON: " + str);
    return value;
}

} // namespace

// The type held decides the form: the real 1.0 gets eight decimals, the integer 1 gets none.
// Infinity has no JSON number and becomes null. Of the characters below, the slash stays bare
// while 0x7F is escaped like a control character.
TEST(JsonWriteTest, WritesTheGoldenForms)
{
    struct Case
    {
        // The smallest 64-bit integer is built as a subtraction because its digits without the
        // sign do not fit a long long. The zero byte needs an explicit length, or the string would
        // be empty.
        CJsonValue value;
        const char* pszExpected;
    } cases[] = {
        {CJsonValue(1.0), "1.00000000"},
        {CJsonValue(0.5), "0.50000000"},
        {CJsonValue(0.00000001), "0.00000001"},
        {CJsonValue(0.1), "0.10000000"},
        {CJsonValue(-1.5), "-1.50000000"},
        {CJsonValue(1e20), "100000000000000000000.00000000"},
        {CJsonValue(1), "1"},
        {CJsonValue(static_cast<int64_t>(-9223372036854775807LL - 1)), "-9223372036854775808"},
        {CJsonValue(true), "true"},
        {CJsonValue(), "null"},
        {CJsonValue(std::numeric_limits<double>::infinity()), "null"},
        {CJsonValue("a\nb\"c"), "\"a\\nb\\\"c\""},
        {CJsonValue(std::string("\x01")), "\"\\u0001\""},
        {CJsonValue(std::string("\\/\b\f\r\t\x1f\x7f")), "\"\\\\/\\b\\f\\r\\t\\u001F\\u007F\""},
        {CJsonValue(std::string("\0", 1)), "\"\\u0000\""},
        {CJsonValue(std::string("caf\xc3\xa9")), "\"caf\xc3\xa9\""},
        {CJsonValue::EmptyArray(), "[]"},
        {CJsonValue::EmptyObject(), "{}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WriteJson(c.value), c.pszExpected);
}

TEST(JsonWriteTest, CopiesUtf8AndEscapesEveryOtherHighByte)
{
    struct Case
    {
        const char* pszName;
        std::string str;
        const char* pszExpected;
    } cases[] = {
        {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
         "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
        {"lowest and highest code points", "\xc2\x80\xf4\x8f\xbf\xbf", "\"\xc2\x80\xf4\x8f\xbf\xbf\""},
        {"stray continuation byte", "a\x80z", "\"a\\u0080z\""},
        {"Latin-1 text", "caf\xe9", "\"caf\\u00E9\""},
        {"cut short at the end", "\xe2\x82", "\"\\u00E2\\u0082\""},
        {"cut short by a plain byte", "\xc3_", "\"\\u00C3_\""},
        {"overlong forms", "\xc0\xaf\xe0\x80\xaf", "\"\\u00C0\\u00AF\\u00E0\\u0080\\u00AF\""},
        {"surrogate", "\xed\xa0\x80", "\"\\u00ED\\u00A0\\u0080\""},
        {"above U+10FFFF", "\xf4\x90\x80\x80\xf5", "\"\\u00F4\\u0090\\u0080\\u0080\\u00F5\""},
        {"bytes that never start a sequence", "\xff\xfe", "\"\\u00FF\\u00FE\""},
    };
    for (const Case& c : cases) {
        const std::string strJson = WriteJson(CJsonValue(c.str));
        EXPECT_EQ(strJson, c.pszExpected) << c.pszName;
        // Only readability is asked for, not equality: the escape for a stray E9 reads back as the
        // two bytes C3 A9, so such strings do not survive a round trip.
        EXPECT_NO_THROW(Parse(strJson)) << c.pszName;
    }
}

TEST(JsonWriteTest, KeepsMemberOrderAndWritesNoSpace)
{
    CJsonValue obj = CJsonValue::EmptyObject();
    obj.PushMember("z", 1);
    obj.PushMember("a", CJsonArray{CJsonValue(2), CJsonValue("x"), CJsonValue()});
    // A repeated name is appended as a further member; it neither replaces the first z nor moves
    // it.
    obj.PushMember("z", false);
    obj.PushMember("m", CJsonValue::EmptyObject());
    EXPECT_EQ(WriteJson(obj), "{\"z\":1,\"a\":[2,\"x\",null],\"z\":false,\"m\":{}}");
    // The indented form reads back as the same value.
    std::string strIndented = WriteJson(obj, true);
    // Makes sure the indented form really differs from the compact one, which never contains a raw
    // line break; otherwise the read-back below would prove nothing new.
    EXPECT_NE(strIndented.find('\n'), std::string::npos);
    EXPECT_EQ(Parse(strIndented), obj);
}

TEST(JsonReadTest, KeepsDuplicatesInOrderAndFindsTheFirst)
{
    CJsonValue obj = Parse("{\"id\":1,\"method\":\"a\",\"id\":2}");
    ASSERT_EQ(obj.GetObj().size(), 3u);
    EXPECT_EQ(obj.GetObj()[0].first, "id");
    EXPECT_EQ(obj.GetObj()[1].first, "method");
    // Lookup by name yields the first id, 1. The second one, 2, can be reached only by its
    // position.
    EXPECT_EQ(obj["id"], CJsonValue(1));
    EXPECT_EQ(obj.GetObj()[2].second, CJsonValue(2));
    // The two lookups report a missing name differently: FindMember gives a null pointer that must
    // be checked, the index operator a JSON null that can be used directly.
    EXPECT_EQ(obj.FindMember("absent"), nullptr);
    EXPECT_TRUE(obj["absent"].IsNull());
}

TEST(JsonReadTest, ReadsTheFirstValueAndIgnoresTheRest)
{
    EXPECT_EQ(Parse("  [1] trailing garbage {"), CJsonValue(CJsonArray{CJsonValue(1)}));
    EXPECT_EQ(Parse("\n\t{\"a\":true}{\"b\":false}"), Parse("{\"a\":true}"));
    EXPECT_EQ(Parse("5 6"), CJsonValue(5));

    // Stands for a caller's earlier value. A text such as "[1," fails only after an element has
    // been read, so a partial result must not reach the target.
    CJsonValue value(7);
    for (const char* psz : {"", "   ", "[1,", "{\"a\"}", "nul", "'a'", "[1,]", "{\"a\":1,}", "\"\\ud800\""}) {
        EXPECT_FALSE(ParseJsonValue(psz, value)) << psz;
        EXPECT_EQ(value, CJsonValue(7)) << "left untouched: " << psz;
    }
}

// A number without point or exponent is an int as long as it fits 64 signed bits.
// 9223372036854775807 is the last that does, and one more turns it into a real. "1.0" and "1e2"
// are reals although their values are whole.
TEST(JsonReadTest, NumbersAndTexts)
{
    struct Case
    {
        const char* pszText;
        JsonValueType type;
    } cases[] = {
        {"0", JSON_INT},
        {"4294967296", JSON_INT},
        {"9223372036854775807", JSON_INT},
        {"-9223372036854775808", JSON_INT},
        {"9223372036854775808", JSON_REAL},
        {"1.0", JSON_REAL},
        {"1e2", JSON_REAL},
        {"\"s\"", JSON_STR},
        {"true", JSON_BOOL},
        {"null", JSON_NULL},
        {"[]", JSON_ARRAY},
        {"{}", JSON_OBJ},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.pszText).type(), c.type) << c.pszText;
    // This is 2^32, whose low 32 bits are all zero, so a cut to 32 bits anywhere on the way would
    // show as 0.
    EXPECT_EQ(Parse("4294967296").GetInt64(), 4294967296LL);
    EXPECT_EQ(Parse("0.1").GetReal(), 0.1);
    // Escapes become UTF-8; raw bytes stay as they are; an escaped zero byte is kept.
    EXPECT_EQ(Parse("\"\\u00e9\\n\"").GetStr(), "\xc3\xa9\n");
    EXPECT_EQ(Parse("\"\xc3\xa9\"").GetStr(), "\xc3\xa9");
    // The length 3 is needed on the expected side, because a string built from the bare literal
    // would end at the zero byte.
    EXPECT_EQ(Parse("\"a\\u0000b\"").GetStr(), std::string("a\0b", 3));
    // Texts far longer than the reader's first stack, whose growth copies what it holds, in an
    // object whose members outgrow the room made for them at first.
    std::string strLong;
    for (int i = 0; i < 20000; i++)
        strLong += static_cast<char>('a' + i % 26);
    std::string strDoc = "{";
    // The first member gets no comma before it. The escaped line break at the end of each text
    // makes the reader decode something after 20000 plain characters.
    for (int i = 0; i < 9; i++)
        strDoc += std::string(i ? "," : "") + "\"k" + std::to_string(i) + "\":\"" + strLong + "\\n\"";
    strDoc += "}";
    const CJsonValue doc = Parse(strDoc);
    ASSERT_EQ(doc.GetObj().size(), 9u);
    for (int i = 0; i < 9; i++) {
        // Names and texts are both compared in full, so a byte lost or moved while a buffer grows
        // is noticed.
        EXPECT_EQ(doc.GetObj()[i].first, "k" + std::to_string(i));
        EXPECT_EQ(doc.GetObj()[i].second.GetStr(), strLong + "\n");
    }
}

// Reals convert correctly rounded, including those whose digits are all zero (the reader's own
// conversion was undefined for them); integers past 64 bits become reals; too big a real is refused.
TEST(JsonReadTest, RealsConvertExactly)
{
    // Range is judged by the value, not by the exponent as written: 0.00001e310 is 1e305 and fits,
    // while 100000e-330 is 1e-325 and rounds to zero.
    struct Case
    {
        const char* pszText;
        double d;
    } cases[] = {
        {"0e308", 0.0},
        {"-0.000e-5", -0.0},
        {"0.1e-5", 0.1e-5},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"-9223372036854775809", -9223372036854775809.0},
        {"18446744073709551616", 18446744073709551616.0},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
        // Below the smallest double: a zero of the text's sign.
        {"1e-400", 0.0},
        {"-2e-324", -0.0},
        {"100000e-330", 0.0},
        {"-0.00012e-321", -0.0},
        {"0.00001e310", 1e305},
    };
    for (const Case& c : cases) {
        CJsonValue value = Parse(c.pszText);
        ASSERT_EQ(value.type(), JSON_REAL) << c.pszText;
        EXPECT_EQ(value.GetReal(), c.d) << c.pszText;
        // Needed besides the comparison above, because -0.0 == 0.0 holds and a lost sign would go
        // unnoticed.
        EXPECT_EQ(std::signbit(value.GetReal()), std::signbit(c.d)) << c.pszText;
    }
    // Without point or exponent this is an integer, and an integer zero has no sign to keep.
    EXPECT_EQ(Parse("-0").type(), JSON_INT);
    EXPECT_EQ(Parse("[1,-2]"), CJsonValue(CJsonArray{CJsonValue(1), CJsonValue(static_cast<int64_t>(-2))}));
    CJsonValue value;
    // 1000e306 and 0.001e312 both come to 1e309, above the largest double of about 1.8e308, though
    // the first has an exponent that would be in range by itself.
    for (const char* pszTooBig : {"1e400", "-1e309", "1000e306", "0.001e312", "2e99999999999999999999"})
        EXPECT_FALSE(ParseJsonValue(pszTooBig, value)) << pszTooBig;
    // The brackets matter: in an array the 1 after the leading zero cannot pass as ignored
    // trailing text.
    EXPECT_FALSE(ParseJsonValue("[01]", value));
}

TEST(JsonReadTest, RefusesNestingBeyondTheBound)
{
    // Exactly the bound is still accepted and one level more is refused, so the two halves of this
    // test pin the limit from both sides.
    std::string strDeep(MAX_JSON_NESTING, '[');
    strDeep += std::string(MAX_JSON_NESTING, ']');
    CJsonValue value;
    EXPECT_TRUE(ParseJsonValue(strDeep, value));
    std::string strTooDeep(MAX_JSON_NESTING + 1, '[');
    strTooDeep += std::string(MAX_JSON_NESTING + 1, ']');
    EXPECT_FALSE(ParseJsonValue(strTooDeep, value));
    // A body of a million brackets is refused, not a crash.
    EXPECT_FALSE(ParseJsonValue(std::string(1000000, '['), value));
}

// A request read straight into its members (in place) has what the whole object would have given:
// the first member of each name, found at the top level only, and the same refusals.
TEST(JsonReadTest, ReadsARequestsMembersAsTheWholeObjectHasThem)
{
    // A request whose one member holds arrays nested nDepth deep inside it.
    const auto nestedIn = [](const std::string& strName, size_t nDepth) {
        // The object takes one level itself, so the total depth is nDepth + 1. MAX_JSON_NESTING -
        // 1 arrays therefore just fit, and MAX_JSON_NESTING are one too many, whether or not the
        // member is kept.
        return "{\"" + strName + "\":" + std::string(nDepth, '[') + std::string(nDepth, ']') + "}";
    };
    struct Case
    {
        // A std::string and not a pointer, since one case carries a zero byte that would end a C
        // string early.
        std::string strText;
        JsonRequestRead result;
    } cases[] = {
        {"{\"method\":\"getblockcount\",\"params\":[],\"id\":1}", JsonRequestRead::Object},
        {" {\"id\":{\"a\":[1,{\"b\":\"c\"}]},\"method\":\"m\",\"params\":[1,\"x\",[2],{\"k\":null}],\"x\":9}",
         JsonRequestRead::Object},
        {"{\"method\":\"a\",\"method\":5,\"id\":1,\"id\":2,\"params\":null,\"params\":[1]}", JsonRequestRead::Object},
        // Names inside a member's value are not the request's.
        {"{\"other\":{\"method\":\"inner\",\"id\":[3]},\"method\":\"outer\"}", JsonRequestRead::Object},
        {"{\"params\":{\"method\":\"x\",\"id\":3}}", JsonRequestRead::Object},
        {"{\"method\":\"m\",\"x\":1e-999,\"y\":true}", JsonRequestRead::Object},
        {"{}", JsonRequestRead::Object},
        {"{\"method\":\"m\"} trailing", JsonRequestRead::Object},
        {nestedIn("x", MAX_JSON_NESTING - 1), JsonRequestRead::Object},
        {nestedIn("params", MAX_JSON_NESTING - 1), JsonRequestRead::Object},
        // A number too big for a double is refused in a member that is not kept as well.
        {"{\"method\":\"m\",\"x\":[1000e306]}", JsonRequestRead::Invalid},
        {"{\"id\":1e999}", JsonRequestRead::Invalid},
        {nestedIn("x", MAX_JSON_NESTING), JsonRequestRead::Invalid},
        {nestedIn("params", MAX_JSON_NESTING), JsonRequestRead::Invalid},
        {"{\"method\":", JsonRequestRead::Invalid},
        {"{\"a\":1,}", JsonRequestRead::Invalid},
        {"{\"method\":\"a\"" + std::string(1, '\0') + "}", JsonRequestRead::Invalid},
        // Texts are decoded where they stand.
        {"{\"method\":\"a\\u0041\\n\\\"\",\"params\":[\"\\u00e9\\t\",\"pass word\"],\"id\":\"\\/\"}",
         JsonRequestRead::Object},
        // Anything but an object is left as it is, for the whole reading, even when broken.
        {"[1,2]", JsonRequestRead::NotAnObject},
        {"[1,", JsonRequestRead::NotAnObject},
        {" 5", JsonRequestRead::NotAnObject},
        {"\"s\"", JsonRequestRead::NotAnObject},
        {"null", JsonRequestRead::NotAnObject},
        {"", JsonRequestRead::NotAnObject},
        {"xyz", JsonRequestRead::NotAnObject},
    };
    for (const Case& c : cases) {
        // The nested cases grow with MAX_JSON_NESTING, so the trace shows only the first 80
        // characters.
        SCOPED_TRACE(c.strText.substr(0, 80));
        // Reading a request may decode texts inside the buffer it is given, so it works on a copy
        // and the original stays available for the whole parse.
        std::string strText = c.strText;
        // On success these marks must be gone even for absent members: "{}" has to leave three
        // nulls, as the index operator gives for the whole object.
        CJsonRequestMembers members{"untouched", "untouched", "untouched"};
        ASSERT_EQ(ReadJsonRequest(strText, members), c.result);
        CJsonValue valWhole;
        const bool fWhole = ParseJsonValue(c.strText, valWhole);
        if (c.result != JsonRequestRead::Object) {
            if (c.result == JsonRequestRead::Invalid) {
                EXPECT_FALSE(fWhole);
            } else {
                // The caller can still read the text as a whole, so it must be unchanged. Whether
                // that reading succeeds is not checked, because the group holds both "[1,2]" and
                // "[1,".
                EXPECT_EQ(strText, c.strText);
            }
            for (const CJsonValue* pvalue : {&members.id, &members.method, &members.params})
                EXPECT_EQ(*pvalue, CJsonValue("untouched"));
            continue;
        }
        ASSERT_TRUE(fWhole);
        // The first member counts even when it is null: with params given as null and then as [1],
        // both sides must yield null.
        EXPECT_EQ(members.id, valWhole["id"]);
        EXPECT_EQ(members.method, valWhole["method"]);
        EXPECT_EQ(members.params, valWhole["params"]);
    }
}

TEST(JsonValueTest, AccessorsNameBothTypesOnAMismatch)
{
    struct Case
    {
        CJsonValue value;
        std::function<void(const CJsonValue&)> access;
        const char* pszError;
    } cases[] = {
        {CJsonValue(5), [](const CJsonValue& v) { v.GetStr(); }, "value is type int, expected str"},
        {CJsonValue("1"), [](const CJsonValue& v) { v.GetReal(); }, "value is type str, expected real"},
        {CJsonValue(1.5), [](const CJsonValue& v) { v.GetInt64(); }, "value is type real, expected int"},
        {CJsonValue(1.5), [](const CJsonValue& v) { v.GetInt(); }, "value is type real, expected int"},
        {CJsonValue(), [](const CJsonValue& v) { v.GetBool(); }, "value is type null, expected bool"},
        {CJsonValue::EmptyArray(), [](const CJsonValue& v) { v.GetObj(); },
         "value is type array, expected obj"},
        {CJsonValue::EmptyObject(), [](const CJsonValue& v) { v.GetArray(); },
         "value is type obj, expected array"},
    };
    for (const Case& c : cases) {
        // Stays empty when nothing is thrown, so an accessor that wrongly accepts the type fails
        // the comparison below.
        std::string strError;
        try {
            c.access(c.value);
        } catch (const std::runtime_error& e) {
            strError = e.what();
        }
        EXPECT_EQ(strError, c.pszError);
    }
    // Non-negative integers are ints; the real accessor converts them; GetInt keeps the low 32 bits.
    EXPECT_EQ(CJsonValue(7u).type(), JSON_INT);
    EXPECT_EQ(CJsonValue(3).GetReal(), 3.0);
    // 4294967297 is 2^32 + 1, which leaves 1. In the next line all 32 low bits are set, which
    // reads as -1 in a signed int.
    EXPECT_EQ(CJsonValue(static_cast<int64_t>(4294967297LL)).GetInt(), 1);
    EXPECT_EQ(CJsonValue(static_cast<int64_t>(0xffffffffLL)).GetInt(), -1);
}

// The window sets the user's locale; reals are written and read with a point in every locale.
TEST(JsonLocaleTest, RealsKeepTheirPointInACommaLocale)
{
    CCommaLocale comma;
    // Stops the test if the comma locale could not be set, since the checks below would then hold
    // without showing anything about locales.
    ASSERT_TRUE(comma.fSet);
    EXPECT_EQ(WriteJson(CJsonValue(0.00024414)), "0.00024414");
    EXPECT_EQ(WriteJson(CJsonValue(CJsonArray{CJsonValue(-1.5), CJsonValue(1e20)})),
              "[-1.50000000,100000000000000000000.00000000]");
    EXPECT_EQ(Parse("1.5").GetReal(), 1.5);
    // The comma has to separate two elements here and must not be taken for a decimal sign.
    EXPECT_EQ(Parse("[0.5,2.5e-3]"), CJsonValue(CJsonArray{CJsonValue(0.5), CJsonValue(0.0025)}));
    CJsonValue value;
    EXPECT_FALSE(ParseJsonValue("[1,5x]", value));
}

// A parameter text is one whole value: white space around it, nothing else.
TEST(JsonReadTest, WholeTextIsExactlyOneValue)
{
    struct Case
    {
        // A comma inside quotes is ordinary text, so "1,5" in quotes is accepted and the bare form
        // is not. The vertical tab is refused because JSON white space is only space, tab, line
        // feed and carriage return.
        const char* pszText;
        bool fOk;
    } cases[] = {
        {"1.5", true},        {" \t1.5\r\n ", true}, {"{\"a\":1} ", true}, {"\"1,5\"", true},
        {"1,5", false},       {"1,5x", false},        {"1.5x", false},      {"1 2", false},
        {"[1]]", false},      {"true false", false},  {"1.5\v", false},     {"", false},
        {" ", false},         {"1.", false},
    };
    for (const Case& c : cases) {
        // Made anew for every case, because an accepted text overwrites it and the next refusal
        // must find 7 again.
        CJsonValue value(7);
        EXPECT_EQ(ParseJsonText(c.pszText, value), c.fOk) << c.pszText;
        if (!c.fOk) {
            EXPECT_EQ(value, CJsonValue(7)) << c.pszText;
        }
    }
    // A request body keeps the rule of the first complete value.
    CJsonValue value;
    // The same text that ParseJsonText refuses above: here reading ends at the comma and yields 1.
    ASSERT_TRUE(ParseJsonValue("1,5", value));
    EXPECT_EQ(value, CJsonValue(1));
}
