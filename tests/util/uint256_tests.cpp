/*
 * Checks the fixed-width unsigned integers uint256 and uint160: hex text in and out, ordering, bit
 * operations and raw serialization. Bytes are reached through begin(), where index 0 is the least
 * significant, while the text form puts the most significant digit first, so several tests write
 * one form and read the other. The tests share no state beyond two small helpers, one building a
 * value from bytes and one standing in for a stream.
 */
#include "util/uint256.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {
// A value whose bytes (least significant first) are given.
uint256 FromBytes(const std::vector<unsigned char>& v)
{
    uint256 n;
    for (size_t i = 0; i < v.size(); i++)
        n.begin()[i] = v[i];
    return n;
}

// The smallest stream a raw-byte writer needs.
struct ByteSink
{
    std::string bytes;
    void write(const char* p, std::ptrdiff_t n) { bytes.append(p, static_cast<size_t>(n)); }
    // Consumes from the front, so a later read continues where the last one stopped. copy() ends
    // at the end of the string without an error, so a sink holding fewer than n bytes leaves the
    // tail of p unwritten.
    void read(char* p, std::ptrdiff_t n)
    {
        bytes.copy(p, static_cast<size_t>(n));
        bytes.erase(0, static_cast<size_t>(n));
    }
};
} // namespace

TEST(Uint256, SetFromHexTable)
{
    struct Case
    {
        const char* text;
        uint64_t value;
    };
    // Leading whitespace and a 0x or 0X prefix are skipped, then digits are read up to the first
    // other character. An x without a 0 before it is no prefix, so " x1" stops at once and gives
    // 0.
    const Case cases[] = {
        {"0x1", 1},
        {"  0X01", 1},
        {"1", 1},
        {"01", 1},
        {"\t\n\v\f\r 0x2a", 42},
        {"abc", 0xabc},
        {"ABCdef", 0xabcdef},
        {"12 34", 0x12},
        {"0x12g5", 0x12},
        {"xyz", 0},
        {"", 0},
        {"0x", 0},
        {" x1", 0},
        {"00000000000000000000000000000000000000000000000000000000000000000000000000ff", 0xff},
    };
    for (const Case& c : cases) {
        // Starting from a nonzero value makes the rows that expect 0 prove that the old digits are
        // cleared.
        uint256 n(12345);
        n.SetFromHex(c.text);
        EXPECT_EQ(n, uint256(c.value)) << "text '" << c.text << "'";
    }
}

TEST(Uint256, SetFromHexOddRunFillsLowNibbleOfLastByte)
{
    uint256 n;
    // Digits pair up from the right: "bc" fills byte 0, and the lone "a" becomes 0x0a in byte 1,
    // not 0xa0.
    n.SetFromHex("abc");
    EXPECT_EQ(n.begin()[0], 0xbc);
    EXPECT_EQ(n.begin()[1], 0x0a);
    for (int i = 2; i < 32; i++)
        EXPECT_EQ(n.begin()[i], 0) << i;
}

TEST(Uint256, SetFromHexKeepsTheLast64DigitsOfALongerRun)
{
    std::string last64;
    for (int i = 0; i < 32; i++)
        last64 += "1f";
    uint256 n;
    // Of these 66 digits the leading "ee" would lie above bit 255 and is dropped.
    n.SetFromHex("ee" + last64);
    EXPECT_EQ(n.ToHex(), last64);
}

TEST(Uint256, ToHexIsMostSignificantFirstWithLeadingZeros)
{
    EXPECT_EQ(uint256(1).ToHex(), std::string(63, '0') + "1");
    EXPECT_EQ(uint256(0).ToHex(), std::string(64, '0'));
    uint256 top;
    top.begin()[31] = 0xff;
    EXPECT_EQ(top.ToHex(), "ff" + std::string(62, '0'));
    EXPECT_EQ(uint160(0x0a0b).ToHex(), std::string(36, '0') + "0a0b");
}

TEST(Uint256, HexRoundTrip)
{
    std::vector<unsigned char> bytes;
    // The cast keeps the value modulo 256. As 37 is odd, the 32 bytes all differ, so a swapped
    // byte would show.
    for (int i = 0; i < 32; i++)
        bytes.push_back(static_cast<unsigned char>(i * 37 + 11));
    const uint256 values[] = {uint256(0), uint256(1), ~uint256(0), FromBytes(bytes), ~uint256(0) >> 20};
    for (const uint256& v : values) {
        uint256 back;
        back.SetFromHex(v.ToHex());
        EXPECT_EQ(back, v) << v.ToHex();
    }
}

TEST(Uint256, OrderIsByValueFromTheMostSignificantWord)
{
    uint256 word7;
    word7.begin()[28] = 1; // word 7 == 1
    uint256 lowWords;
    for (int i = 0; i < 28; i++)
        lowWords.begin()[i] = 0xff; // words 0..6 all 0xffffffff
    // The lower words are all at their maximum, so a comparison that began at the low end would
    // rank lowWords above word7.
    EXPECT_TRUE(lowWords < word7);
    EXPECT_TRUE(word7 > lowWords);
    EXPECT_TRUE(lowWords <= word7);
    EXPECT_FALSE(lowWords >= word7);
    EXPECT_TRUE(lowWords != word7);

    // Byte 0 is the least significant: 0x0100 > 0x00ff although a byte-wise memory compare says
    // otherwise.
    EXPECT_TRUE(uint256(0x00ff) < uint256(0x0100));

    // The set sorts with the type's own ordering, so iterating it checks that ordering on values
    // given out of order.
    std::set<uint256> s = {uint256(0x100), uint256(0x1), word7, uint256(0xff)};
    std::vector<uint256> ordered(s.begin(), s.end());
    std::vector<uint256> expected = {uint256(0x1), uint256(0xff), uint256(0x100), word7};
    EXPECT_EQ(ordered, expected);
}

TEST(Uint256, ComparisonWithZeroAndSmallValues)
{
    EXPECT_TRUE(uint256() == 0);
    EXPECT_TRUE(!uint256());
    uint256 high;
    high.begin()[31] = 1;
    // The set bit is in byte 31, so a test for zero that looked at the low 64 bits alone would
    // fail here.
    EXPECT_TRUE(high != 0);
    EXPECT_FALSE(high == 0);
    EXPECT_FALSE(!high);
    EXPECT_EQ(uint256(0x0102030405060708ULL).GetLow64(), 0x0102030405060708ULL);
}

TEST(Uint256, ComplementAndShifts)
{
    uint256 limit = ~uint256(0) >> 20;
    EXPECT_EQ(limit.ToHex(), "00000" + std::string(59, 'f'));

    struct Case
    {
        unsigned int shift;
        uint64_t expected;
    };
    // 0x8000000000000001 shifted right.
    const Case right[] = {{0, 0x8000000000000001ULL},
                          {1, 0x4000000000000000ULL},
                          {32, 0x80000000ULL},
                          {33, 0x40000000ULL},
                          {63, 1},
                          {64, 0},
                          {256, 0}};
    // A shift by 256 is the full width and has to give zero; for a built-in integer a shift by its
    // full width is undefined.
    for (const Case& c : right)
        EXPECT_EQ(uint256(0x8000000000000001ULL) >> c.shift, uint256(c.expected)) << c.shift;

    // Bits move across words and fall off the top.
    uint256 one(1);
    uint256 top = one << 255;
    EXPECT_EQ(top.ToHex(), "8" + std::string(63, '0'));
    EXPECT_EQ(top << 1, uint256(0));
    EXPECT_EQ(top >> 255, one);
    // Bits 0 to 31 move to bits 16 to 47, so the run straddles two 32-bit words.
    EXPECT_EQ((uint256(0xffffffffULL) << 16).ToHex(), std::string(52, '0') + "ffffffff0000");
    EXPECT_EQ(one << 256, uint256(0));
}

TEST(Uint256, BitwiseOperators)
{
    uint256 a(0xff00ff00ULL), b(0x0ff00ff0ULL);
    EXPECT_EQ(a ^ b, uint256(0xf0f0f0f0ULL));
    EXPECT_EQ(a & b, uint256(0x0f000f00ULL));
    EXPECT_EQ(a | b, uint256(0xfff0fff0ULL));
    EXPECT_EQ(~~a, a);
    uint160 c(5);
    c ^= uint160(3);
    EXPECT_EQ(c, uint160(6));
}

TEST(Uint256, SerializesItsRawBytesLeastSignificantFirst)
{
    uint256 n(0x0102);
    ByteSink sink;
    n.Serialize(sink, 0, 0);
    ASSERT_EQ(sink.bytes.size(), 32u);
    EXPECT_EQ(sink.bytes[0], 0x02);
    EXPECT_EQ(sink.bytes[1], 0x01);
    EXPECT_EQ(sink.bytes.substr(2), std::string(30, '\0'));
    EXPECT_EQ(n.GetSerializeSize(0, 0), 32u);

    uint256 back;
    // Reading empties the sink, so the byte checks above have to come first.
    back.Unserialize(sink, 0, 0);
    EXPECT_EQ(back, n);

    uint160 k(7);
    ByteSink sink160;
    k.Serialize(sink160, 0, 0);
    EXPECT_EQ(sink160.bytes.size(), 20u);
}
