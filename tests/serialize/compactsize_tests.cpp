/*
 * Pins the compact size encoding: one byte for values up to 252, else a marker fd, fe or ff
 * followed by 2, 4 or 8 little-endian bytes. Writing picks the shortest form, while reading takes
 * longer ones too but refuses values above MAX_SIZE and data that ends early.
 */
#include "serialize/serialize.h"
#include "serialize/streams.h"

#include "common/testbytes.h"

#include <gtest/gtest.h>

#include <ios>
#include <string>

TEST(CompactSize, WritersChooseTheShortestForm)
{
    struct Case
    {
        uint64_t value;
        const char* hex;
    };
    // The values sit on both sides of each change of form: 252 is the last single byte, and 253
    // becomes fd followed by fd 00.
    const Case cases[] = {
        {0, "00"},
        {252, "fc"},
        {253, "fdfd00"},
        {0xFFFF, "fdffff"},
        {0x10000, "fe00000100"},
        {0xFFFFFFFFULL, "feffffffff"},
        {0x100000000ULL, "ff0000000001000000"},
    };
    for (const Case& c : cases) {
        CDataStream ss(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
        WriteCompactSize(ss, c.value);
        EXPECT_EQ(StreamHex(ss), c.hex) << c.value;
        EXPECT_EQ(GetSizeOfCompactSize(c.value), ss.size()) << c.value;
    }
}

TEST(CompactSize, ReadersAcceptEveryFormUpToMaxSize)
{
    struct Case
    {
        const char* hex;
        uint64_t value;
    };
    const Case cases[] = {
        {"fc", 252},
        {"fd0500", 5},             // longer than needed
        {"fe05000000", 5},         // longer than needed
        {"ff0500000000000000", 5}, // longer than needed
        {"fdffff", 0xFFFF},
        {"fe00000002", 33554432}, // MAX_SIZE itself
        {"ff0000000200000000", 33554432},
    };
    for (const Case& c : cases) {
        CDataStream ss = StreamOf(c.hex);
        EXPECT_EQ(ReadCompactSize(ss), c.value) << c.hex;
        // A longer form has to be consumed whole, or its remaining bytes would be taken for the
        // next field.
        EXPECT_TRUE(ss.empty()) << c.hex;
    }
}

TEST(CompactSize, ValuesAboveMaxSizeThrow)
{
    const char* cases[] = {
        "fe01000002", // MAX_SIZE + 1
        "feffffffff",
        "ff0000000001000000", // only the upper half set
        "ffffffffffffffffff",
    };
    for (const char* hex : cases) {
        CDataStream ss = StreamOf(hex);
        try {
            ReadCompactSize(ss);
            ADD_FAILURE() << hex << " was accepted";
        } catch (const std::ios_base::failure& e) {
            EXPECT_NE(std::string(e.what()).find("ReadCompactSize() : size too large"), std::string::npos)
                << e.what();
        }
    }
}

TEST(CompactSize, ATruncatedSizeIsAnEndOfData)
{
    // The marked forms each lack their last byte: one of two, three of four and seven of eight are
    // present.
    const char* cases[] = {"", "fd05", "fe000000", "ff00000000000000"};
    for (const char* hex : cases) {
        CDataStream ss = StreamOf(hex);
        EXPECT_THROW(ReadCompactSize(ss), std::ios_base::failure) << hex;
    }
}
