/*
 * Pins down the exact behaviour of CBigNum through tables of values with their expected bytes,
 * words or text. It covers the byte forms (compact bits, script number, MPI, stream), the
 * conversions to and from machine integers and uint256, and the arithmetic with its rounding and
 * error text. Most byte forms are checked in both directions, so a change to one side alone shows
 * up as a failed round trip.
 */
#include "crypto/bignum.h"
#include "serialize/streams.h"

#include "common/testbytes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
// Gives 2^n by shifting, for values that no integer literal can hold.
CBigNum Pow2(unsigned int n)
{
    return CBigNum(1) << n;
}
} // namespace

TEST(BigNum, ReadingTheCompactForm)
{
    struct Case
    {
        uint32_t nCompact;
        CBigNum expected;
    };
    // The top byte is the size in bytes and the low three are the leading bytes, whose highest bit
    // is the sign. 0x1e0ffff0 has size 30, so 0x0ffff0 moves up by 27 bytes, or 216 bits. Sizes
    // below 3 drop the low bytes: 0x01123456 keeps just 0x12. In 0x04923456 the byte 0x92 is the
    // sign bit plus 0x12. With size 0 nothing is left, so 0x00800000 is plain zero, not a negative
    // one.
    const Case cases[] = {
        {0x1e0ffff0, CBigNum(0x0ffff0) << 216},
        {0x01003456, CBigNum(0)},
        {0x01123456, CBigNum(0x12)},
        {0x02123456, CBigNum(0x1234)},
        {0x03123456, CBigNum(0x123456)},
        {0x04123456, CBigNum(0x12345600)},
        {0x00123456, CBigNum(0)},
        {0x01810000, CBigNum(-1)},
        {0x04923456, CBigNum(-0x12345600)},
        {0x00800000, CBigNum(0)},
        {0x1d00ffff, CBigNum(0xffff) << 208},
    };
    for (const Case& c : cases) {
        CBigNum bn;
        bn.SetCompactBits(c.nCompact);
        EXPECT_EQ(bn, c.expected) << std::hex << c.nCompact << " gave " << bn.ToString(16);
    }
}

TEST(BigNum, ASizeByteOf255GivesA255ByteNumber)
{
    CBigNum bn;
    // The size byte must be taken as unsigned: 0xff is 255, so the three bytes move up by 255 - 3
    // = 252 bytes.
    bn.SetCompactBits(0xff123456);
    EXPECT_EQ(bn, CBigNum(0x123456) << (8 * 252));
    EXPECT_EQ(bn.GetCompactBits(), 0xff123456u);
}

TEST(BigNum, WritingTheCompactForm)
{
    struct Case
    {
        CBigNum value;
        uint32_t nCompact;
    };
    // A leading byte of 0x80 or more would read as a sign, so a zero byte goes in front and the
    // size grows by one: 127 has size 1, but 128 becomes size 2 with bytes 00 80. For -128 the
    // sign bit lands in that extra byte, giving 0x02808000. 2^236 - 1 fills 30 bytes and starts
    // with 0f ff ff.
    const Case cases[] = {
        {CBigNum(0), 0},
        {CBigNum(1), 0x01010000},
        {CBigNum(127), 0x017f0000},
        {CBigNum(128), 0x02008000},
        {CBigNum(-1), 0x01810000},
        {CBigNum(-128), 0x02808000},
        {CBigNum(0x12345678), 0x04123456}, // the lowest byte is dropped
        {Pow2(236) - 1, 0x1e0fffff},
        {CBigNum(0x0ffff0) << 216, 0x1e0ffff0},
        {CBigNum(~uint256(0) >> 20), 0x1e0fffff},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.GetCompactBits(), c.nCompact) << c.value.ToString(16);
}

TEST(BigNum, TheCompactRoundTripKeepsThreeSignificantBytes)
{
    // All bits of this limit are ones, so cutting it to three bytes makes it smaller. The target
    // below has nothing but zeros under its leading bytes and comes back unchanged.
    CBigNum limit = Pow2(236) - 1;
    CBigNum back;
    back.SetCompactBits(limit.GetCompactBits());
    EXPECT_EQ(back, CBigNum(0x0fffff) << 216);
    EXPECT_NE(back, limit);

    CBigNum target = CBigNum(0x0ffff0) << 216;
    back.SetCompactBits(target.GetCompactBits());
    EXPECT_EQ(back, target);
}

TEST(BigNum, ScriptNumberBytes)
{
    struct Case
    {
        int64_t value;
        const char* hex;
    };
    // Little-endian magnitude, with the top bit of the last byte as the sign; zero has no bytes at
    // all. When the magnitude already uses that bit, one more byte carries the sign: 128 is 80 00,
    // -128 is 80 80, and 255 is ff 00. INT64_MIN needs nine bytes for the same reason, as its
    // magnitude is 2^63.
    const Case cases[] = {
        {0, ""},
        {1, "01"},
        {-1, "81"},
        {127, "7f"},
        {128, "8000"},
        {-128, "8080"},
        {255, "ff00"},
        {-255, "ff80"},
        {256, "0001"},
        {0x7fffffff, "ffffff7f"},
        {-0x7fffffffLL, "ffffffff"},
        {0x80000000LL, "0000008000"},
        {INT64_MIN, "000000000000008080"},
        {INT64_MAX, "ffffffffffffff7f"},
    };
    for (const Case& c : cases) {
        CBigNum bn(c.value);
        EXPECT_EQ(HexOf(bn.GetLEBytes()), c.hex) << c.value;
        CBigNum back;
        back.SetLEBytes(HexBytes(c.hex));
        EXPECT_EQ(back, bn) << c.hex;
        // The constructor from bytes must read them just as SetLEBytes does.
        EXPECT_EQ(CBigNum(HexBytes(c.hex)), bn) << c.hex;
    }
}

TEST(BigNum, NonMinimalScriptNumberBytes)
{
    struct Case
    {
        const char* hex;
        int64_t value;
    };
    // A negative zero and padded forms read as their value; written back they are minimal.
    const Case cases[] = {{"80", 0}, {"0080", 0}, {"0000", 0}, {"0100", 1}, {"010080", -1}};
    // For example 01 00 80: the last byte holds just the sign and the middle one is padding, so
    // the value is -1, and writing it again gives the single byte 81.
    for (const Case& c : cases) {
        CBigNum bn;
        bn.SetLEBytes(HexBytes(c.hex));
        EXPECT_EQ(bn, CBigNum(c.value)) << c.hex;
        EXPECT_EQ(bn.GetLEBytes(), CBigNum(c.value).GetLEBytes()) << c.hex;
    }
}

TEST(BigNum, MpiForm)
{
    struct Case
    {
        int64_t value;
        const char* hex;
    };
    // A four-byte big-endian length, then the magnitude, also big-endian, with the sign in the top
    // bit of its first byte. -0x1234 is two bytes, and 0x12 with the sign added is 0x92. 128 takes
    // a leading zero byte to stay positive, and zero is a length of 0 with nothing after it.
    const Case cases[] = {
        {0, "00000000"},        {1, "0000000101"},        {-1, "0000000181"},        {128, "000000020080"},
        {-128, "000000028080"}, {0x1234, "000000021234"}, {-0x1234, "000000029234"},
    };
    for (const Case& c : cases) {
        CBigNum bn(c.value);
        EXPECT_EQ(HexOf(bn.GetMPI()), c.hex) << c.value;
        CBigNum back;
        back.SetMPI(HexBytes(c.hex));
        EXPECT_EQ(back, bn) << c.hex;
    }
}

TEST(BigNum, GetIntClamps)
{
    struct Case
    {
        CBigNum value;
        int expected;
    };
    // The large values are picked so that a mere cut to 32 bits would show: 2^32 + 5 would give 5
    // and 2^40 would give 0, where the clamp must give INT_MAX or INT_MIN by sign.
    const Case cases[] = {
        {CBigNum(0), 0},
        {CBigNum(-5), -5},
        {CBigNum(INT_MAX), INT_MAX},
        {CBigNum(INT_MIN), INT_MIN},
        {CBigNum(0x80000000u), INT_MAX},
        {CBigNum(0xffffffffu), INT_MAX},
        {-CBigNum(0xffffffffu), INT_MIN},
        // Magnitudes above 32 bits clamp, also those that fit a 64-bit word.
        {Pow2(32) + 5, INT_MAX},
        {-(Pow2(32) + 5), INT_MIN},
        {Pow2(40), INT_MAX},
        {-Pow2(40), INT_MIN},
        {Pow2(100), INT_MAX},
        {-Pow2(100), INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.GetInt(), c.expected) << c.value.ToString();
}

TEST(BigNum, MachineIntegersAreExact)
{
    // The smallest values have no positive counterpart in their own type, so a constructor that
    // simply negates them would overflow. UINT64_MAX must not turn into -1.
    EXPECT_EQ(CBigNum(INT64_MIN).ToString(), "-9223372036854775808");
    EXPECT_EQ(CBigNum(INT64_MAX).ToString(), "9223372036854775807");
    EXPECT_EQ(CBigNum(UINT64_MAX).ToString(), "18446744073709551615");
    EXPECT_EQ(CBigNum(static_cast<int64_t>(-1)).ToString(), "-1");
    EXPECT_EQ(CBigNum(static_cast<short>(-300)).ToString(), "-300");
    EXPECT_EQ(CBigNum(static_cast<unsigned char>(200)).ToString(), "200");
    EXPECT_EQ(CBigNum(INT_MIN).ToString(), "-2147483648");
}

TEST(BigNum, Uint256Conversion)
{
    // The sign is dropped and the magnitude is kept.
    EXPECT_EQ(CBigNum(-5).GetUint256(), uint256(5));
    EXPECT_EQ(CBigNum(0).GetUint256(), uint256(0));

    uint256 n;
    n.SetFromHex("80000000000000000000000000000000000000000000000000000000000000ff");
    CBigNum bn(n);
    EXPECT_FALSE(bn.IsNegative()) << "a top bit of the uint256 is not a sign";
    EXPECT_EQ(bn, (CBigNum(1) << 255) + CBigNum(0xff));
    EXPECT_EQ(bn.GetUint256(), n);

    // Only the low 256 bits survive.
    EXPECT_EQ((Pow2(256) + CBigNum(3)).GetUint256(), uint256(3));
    // 2^300 - 1 is 300 one bits, so the 256 that remain are all ones.
    EXPECT_EQ((Pow2(300) - 1).GetUint256(), ~uint256(0));
}

TEST(BigNum, DivisionTruncatesTowardZero)
{
    // -7 / 2 is -3.5 and gives -3; rounding down would give -4.
    EXPECT_EQ(CBigNum(-7) / CBigNum(2), CBigNum(-3));
    EXPECT_EQ(CBigNum(7) / CBigNum(-2), CBigNum(-3));
    EXPECT_EQ(CBigNum(7) / CBigNum(2), CBigNum(3));
    // Caught by hand rather than with EXPECT_THROW because the message text is checked too.
    try {
        (void)(CBigNum(1) / CBigNum(0));
        ADD_FAILURE() << "division by zero gave a result";
    } catch (const bignum_error& e) {
        EXPECT_STREQ(e.what(), "CBigNum::operator/ : BN_div failed");
    }
}

TEST(BigNum, RightShiftAssignment)
{
    struct Case
    {
        int64_t value;
        unsigned int shift;
        int64_t expected;
    };
    // The negative cases give 0, not the -2 or -4 that shifting the magnitude would give. A shift
    // past the highest set bit also gives 0: 8 >> 3 is still 1, but 7 >> 3 is 0.
    const Case cases[] = {
        {-5, 1, 0}, {5, 3, 0}, {16, 2, 4}, {8, 3, 1}, {7, 3, 0}, {-16, 2, 0}, {0, 0, 0}, {1, 0, 1},
    };
    for (const Case& c : cases) {
        CBigNum bn(c.value);
        bn >>= c.shift;
        EXPECT_EQ(bn, CBigNum(c.expected)) << c.value << " >>= " << c.shift;
        EXPECT_EQ(CBigNum(c.value) >> c.shift, CBigNum(c.expected));
    }
}

TEST(BigNum, Arithmetic)
{
    CBigNum a(1000), b(-3);
    EXPECT_EQ(a + b, CBigNum(997));
    EXPECT_EQ(a - b, CBigNum(1003));
    EXPECT_EQ(b - a, CBigNum(-1003));
    EXPECT_EQ(a * b, CBigNum(-3000));
    EXPECT_EQ(-b, CBigNum(3));
    EXPECT_EQ(-CBigNum(0), CBigNum(0));
    EXPECT_EQ(b << 4, CBigNum(-48)) << "the sign is kept";
    // The steps run 1000 - 3 = 997, times 2 is 1994, shifted by one is 3988, while a must keep its
    // 1000.
    CBigNum c = a;
    c += b;
    c *= CBigNum(2);
    c <<= 1;
    EXPECT_EQ(c, CBigNum(3988));
    EXPECT_EQ(a, CBigNum(1000)) << "copies are independent";

    // Chain work: 2^256 / (target + 1).
    CBigNum target;
    // The target is 0x0ffff0 << 216, so the quotient is just above 2^20 + 16, and truncation
    // leaves 0x100010.
    target.SetCompactBits(0x1e0ffff0);
    EXPECT_EQ(Pow2(256) / (target + 1), CBigNum(0x100010));
}

TEST(BigNum, SignedComparison)
{
    EXPECT_TRUE(CBigNum(-1) < CBigNum(0));
    EXPECT_TRUE(CBigNum(-1) < 1);
    EXPECT_TRUE(Pow2(200) > Pow2(199));
    // Among negative numbers the larger magnitude is the smaller value.
    EXPECT_TRUE(-Pow2(200) < -Pow2(199));
    EXPECT_TRUE(CBigNum(5) >= 5);
    EXPECT_TRUE(CBigNum(5) <= 5);
    EXPECT_TRUE(CBigNum(5) != 6);
    EXPECT_TRUE(!CBigNum(0));
}

TEST(BigNum, Text)
{
    struct Case
    {
        CBigNum value;
        int nBase;
        const char* text;
    };
    // The minus sign stands before the digits in any of these bases, hex is lowercase, and no
    // padding zeros are added. 2^64 is one more than a 64-bit word can hold.
    const Case cases[] = {
        {CBigNum(-1234), 10, "-1234"},
        {CBigNum(0), 10, "0"},
        {CBigNum(255), 16, "ff"},
        {CBigNum(-255), 16, "-ff"},
        {Pow2(64), 10, "18446744073709551616"},
        {CBigNum(5), 2, "101"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.ToString(c.nBase), c.text);
}

TEST(BigNum, SerializedAsTheScriptNumberByteVector)
{
    struct Case
    {
        int64_t value;
        const char* hex;
    };
    // A length byte comes first, then the script number bytes: 128 is 02 80 00, and 0x1234 is 02
    // 34 12. Zero is an empty vector, so just its length byte 00 remains.
    const Case cases[] = {{0, "00"}, {1, "0101"}, {-1, "0181"}, {128, "028000"}, {0x1234, "023412"}};
    for (const Case& c : cases) {
        CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
        ss << CBigNum(c.value);
        std::vector<unsigned char> bytes(ss.begin(), ss.end());
        EXPECT_EQ(HexOf(bytes), c.hex);
        EXPECT_EQ(SerializedSize(CBigNum(c.value), SERIAL_DISK, CLIENT_VERSION_NUMBER), bytes.size());
        // Starts at 99 so that reading the empty form of zero must really overwrite the old value.
        CBigNum back(99);
        ss >> back;
        EXPECT_EQ(back, CBigNum(c.value));
    }
}

TEST(BigNum, ErrorsAreRuntimeErrors)
{
    // Checked at compile time: a handler for std::runtime_error also catches bignum_error.
    static_assert(std::is_base_of_v<std::runtime_error, bignum_error>);
    bignum_error e("CBigNum::operator+ : BN_add failed");
    EXPECT_STREQ(e.what(), "CBigNum::operator+ : BN_add failed");
}
