/*
 * Pins CDataStream, a byte buffer with a read position: writes append, reads move the position
 * forward, and the container-style methods see only the unread bytes. Reading exactly to the end
 * empties the stream without an error, while asking for more throws, sets the fail state and drops
 * what was left. Several tests look at data() as well as the contents, because bytes put back
 * after a read are expected to reuse the space in front of the read position.
 */
#include "serialize/streams.h"

#include "common/testbytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>


TEST(DataStream, IntegersAreLittleEndianTwosComplement)
{
    CDataStream ss(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    // The casts matter, since the static type decides how many bytes are written: -2 is fe in one
    // byte, fe ff in two and fe ff ff ff in four.
    ss << static_cast<int8_t>(-2) << static_cast<uint8_t>(0xab) << static_cast<int16_t>(-2)
       << static_cast<uint16_t>(0x1234) << static_cast<int32_t>(-2) << static_cast<uint32_t>(0x12345678)
       << static_cast<int64_t>(-2) << static_cast<uint64_t>(0x0102030405060708ULL) << true << false;
    EXPECT_EQ(StreamHex(ss), "fe"
                             "ab"
                             "feff"
                             "3412"
                             "feffffff"
                             "78563412"
                             "feffffffffffffff"
                             "0807060504030201"
                             "01"
                             "00");
    int8_t a;
    uint8_t b;
    int16_t c;
    uint16_t d;
    int32_t e;
    uint32_t f;
    int64_t g;
    uint64_t h;
    bool t, u;
    ss >> a >> b >> c >> d >> e >> f >> g >> h >> t >> u;
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 0xab);
    EXPECT_EQ(c, -2);
    EXPECT_EQ(d, 0x1234);
    EXPECT_EQ(e, -2);
    EXPECT_EQ(f, 0x12345678u);
    EXPECT_EQ(g, -2);
    EXPECT_EQ(h, 0x0102030405060708ULL);
    EXPECT_TRUE(t);
    EXPECT_FALSE(u);
    EXPECT_TRUE(ss.empty());
}

TEST(DataStream, AnyNonZeroByteReadsAsTrue)
{
    CDataStream ss = StreamOf("02ff00");
    bool a = false, b = false, c = true;
    ss >> a >> b >> c;
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
    EXPECT_FALSE(c);
}

TEST(DataStream, ReadingExactlyToTheEndEmptiesTheStream)
{
    CDataStream ss = StreamOf("0102030405");
    char buf[5];
    ss.read(buf, 2);
    EXPECT_EQ(ss.size(), 3u);
    // This read overwrites the start of buf, so the comparison below sees 03 04 05 and not the 01
    // 02 of the first read.
    ss.read(buf, 3);
    EXPECT_TRUE(ss.empty());
    EXPECT_EQ(ss.size(), 0u);
    EXPECT_EQ(std::memcmp(buf, "\x03\x04\x05", 3), 0);
    EXPECT_FALSE(ss.fail());

    // The read position went back to 0: new writes start a fresh buffer and read from its start.
    ss << static_cast<uint8_t>(0x7e);
    EXPECT_EQ(StreamHex(ss), "7e");
    EXPECT_EQ(ss.data(), &*ss.begin());
}

TEST(DataStream, ReadingPastTheEndThrowsAndLeavesTheStreamEmpty)
{
    CDataStream ss = StreamOf("aabbcc");
    char buf[4];
    // A non-zero fill makes the later check meaningful: the zeros found there must have been
    // written by the failed read. The three bytes that were available are not handed out either.
    std::memset(buf, 0x55, sizeof(buf));
    EXPECT_THAT(FailureText([&] { ss.read(buf, 4); }), testing::Eq("CDataStream::read() : end of data"));
    // The unread bytes are discarded on failure, so a caller that catches the exception cannot
    // carry on from the middle of a record.
    EXPECT_TRUE(ss.empty());
    EXPECT_TRUE(ss.fail());
    EXPECT_TRUE(ss.rdstate() & std::ios::failbit);
    // Nothing of the failed read is left behind.
    EXPECT_EQ(std::string(buf, 4), std::string(4, '\0'));

    // An integer read from a short stream fails the same way.
    CDataStream ss2 = StreamOf("010203");
    uint32_t n;
    EXPECT_THAT(FailureText([&] { ss2 >> n; }), testing::Eq("CDataStream::read() : end of data"));
    EXPECT_TRUE(ss2.empty());
}

TEST(DataStream, ExceptionMaskIsBadAndFail)
{
    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    EXPECT_EQ(ss.exceptions(), std::ios::badbit | std::ios::failbit);
    EXPECT_EQ(ss.rdstate(), 0);
    EXPECT_EQ(ss.GetType(), SERIAL_DISK);
    EXPECT_EQ(ss.GetVersion(), CLIENT_VERSION_NUMBER);
    // Type and version can be changed on a live stream, and the getters return the new values at
    // once.
    ss.SetType(SERIAL_NETWORK);
    ss.SetVersion(INITIAL_PROTOCOL_VERSION);
    EXPECT_EQ(ss.GetType(), SERIAL_NETWORK);
    EXPECT_EQ(ss.GetVersion(), 209);
}

TEST(DataStream, IgnoreFollowsTheRulesOfRead)
{
    CDataStream ss = StreamOf("0102030405");
    ss.ignore(2);
    EXPECT_EQ(StreamHex(ss), "030405");
    ss.ignore(3);
    EXPECT_TRUE(ss.empty());
    EXPECT_FALSE(ss.fail());

    CDataStream ss2 = StreamOf("0102");
    // Only two bytes are left, so skipping three fails as a whole, and the stream is emptied just
    // as after a failed read.
    EXPECT_THAT(FailureText([&] { ss2.ignore(3); }), testing::Eq("CDataStream::ignore() : end of data"));
    EXPECT_TRUE(ss2.empty());
    EXPECT_TRUE(ss2.fail());
}

TEST(DataStream, PuttingBackBytesJustReadRestoresTheStreamInPlace)
{
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 40; i++)
        bytes.push_back(static_cast<unsigned char>(i + 1));
    CDataStream ss(bytes, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    const std::string before = StreamHex(ss);
    // Taken while nothing has been read yet, so it marks the start of the buffer for the
    // comparison at the end.
    const char* bufferStart = ss.data();

    char header[24];
    ss.read(header, sizeof(header));
    ASSERT_EQ(ss.size(), 16u);
    // The 24 bytes fit exactly into the space that the read freed in front of the 16 unread ones,
    // which restores all 40.
    ss.insert(ss.begin(), header, header + sizeof(header));

    EXPECT_EQ(StreamHex(ss), before);
    // The bytes went back into the read space: the read position is the buffer's start again and
    // the buffer was not grown or moved.
    EXPECT_EQ(ss.data(), bufferStart);
}

TEST(DataStream, InsertingMoreThanWasReadGoesIntoTheBuffer)
{
    CDataStream ss = StreamOf("01020304");
    char c;
    ss.read(&c, 1);
    const char more[] = {'\x0a', '\x0b', '\x0c'};
    // One byte was read but three are inserted, more than the freed space can hold. The new bytes
    // still come before 02 03 04, and the consumed 01 must not reappear.
    ss.insert(ss.begin(), more, more + 3);
    EXPECT_EQ(StreamHex(ss), "0a0b0c020304");
}

TEST(DataStream, EraseFromTheReadPosition)
{
    CDataStream ss = StreamOf("0102030405");
    // Erasing at the front has the same visible effect as skipping two bytes.
    ss.erase(ss.begin(), ss.begin() + 2);
    EXPECT_EQ(StreamHex(ss), "030405");
    ss.erase(ss.begin(), ss.end());
    EXPECT_TRUE(ss.empty());
    // After everything is erased the stream must remain usable, with the new byte as its only
    // content.
    ss << static_cast<uint8_t>(9);
    EXPECT_EQ(StreamHex(ss), "09");
    EXPECT_EQ(ss.data(), &*ss.begin());
}

TEST(DataStream, ContainerViewOfTheUnreadBytes)
{
    CDataStream ss = StreamOf("0102030405");
    char c;
    ss.read(&c, 1);
    EXPECT_EQ(ss.size(), 4u);
    // Indexes count from the read position, so element 0 is 02 and the consumed 01 cannot be
    // reached.
    EXPECT_EQ(ss[0], 0x02);
    EXPECT_EQ(ss.str(), std::string("\x02\x03\x04\x05", 4));
    // The new size counts unread bytes too: 2 keeps 02 03, not 01 02.
    ss.resize(2);
    EXPECT_EQ(StreamHex(ss), "0203");
    // Compact must not change the unread bytes, even with a consumed one in front of them.
    ss.Compact();
    EXPECT_EQ(StreamHex(ss), "0203");
    EXPECT_EQ(ss.data(), &*ss.begin());
    ss.clear();
    EXPECT_TRUE(ss.empty());
}
