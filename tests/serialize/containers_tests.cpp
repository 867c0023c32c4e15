/*
 * Checks the byte layout of strings, vectors, pairs and maps by comparing hex dumps, then reads
 * the bytes back to confirm the round trip. The second half feeds counts that promise more data
 * than the stream holds. There a counting allocator shows that memory grows in steps of
 * VECTOR_READ_STEP_BYTES as data arrives, and not by the announced count. Its counter is a global,
 * so it is set to zero right before each measured read.
 */
#include "serialize/serialize.h"
#include "serialize/streams.h"
#include "util/uint256.h"

#include "common/testbytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

using testing::StartsWith;

namespace {
// Allocator that remembers the largest block (in elements) asked for.
size_t g_nLargestAllocation = 0;

// Passed as the allocator of the container under test. It forwards to std::allocator and records
// the maximum in the global counter, which all instantiations share, so the unit is elements of
// whichever type was allocated.
template <typename T> struct CountingAllocator
{
    typedef T value_type;
    CountingAllocator() = default;
    // The allocator requirements ask for this conversion, since a container may rebind its
    // allocator to another element type.
    template <typename U> CountingAllocator(const CountingAllocator<U>&) {}
    T* allocate(size_t n)
    {
        g_nLargestAllocation = std::max(g_nLargestAllocation, n);
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) { std::allocator<T>().deallocate(p, n); }
    // The allocator has no state, so memory from one instance can be freed by another, which is
    // what equality promises to the container.
    friend bool operator==(const CountingAllocator&, const CountingAllocator&) { return true; }
};
} // namespace

TEST(Containers, StringAndByteVectorForms)
{
    struct Case
    {
        std::string value;
        const char* hex;
    };
    // The length 3 is given explicitly because a plain literal would end at the embedded zero. The
    // 253-byte string is the first to need the fd form, so only its start is compared: fd, fd 00,
    // then 78 for the first x.
    const Case cases[] = {
        {"", "00"},
        {"abc", "03616263"},
        {std::string("a\0b", 3), "03610062"},
        {std::string(253, 'x'), nullptr},
    };
    for (const Case& c : cases) {
        CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
        ss << c.value;
        if (c.hex != nullptr)
            EXPECT_EQ(StreamHex(ss), c.hex);
        else
            EXPECT_THAT(StreamHex(ss), StartsWith("fdfd0078"));
        // Sizes are compared before the string is read back, because size() counts unread bytes
        // and would be zero afterwards.
        EXPECT_EQ(SerializedSize(c.value), ss.size());

        std::vector<unsigned char> bytes(c.value.begin(), c.value.end());
        CDataStream ssBytes(SERIAL_DISK, CLIENT_VERSION_NUMBER);
        ssBytes << bytes;
        EXPECT_EQ(StreamHex(ssBytes), StreamHex(ss)) << "a byte vector has the form of a string";

        std::string back;
        ss >> back;
        EXPECT_EQ(back, c.value);
        std::vector<unsigned char> backBytes;
        ssBytes >> backBytes;
        EXPECT_EQ(backBytes, bytes);
    }
}

TEST(Containers, VectorOfElementsIsACountThenEachElement)
{
    std::vector<uint32_t> v = {1, 0x01020304};
    CDataStream ss(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    ss << v;
    // Count 02, then 1 as 01000000 and 0x01020304 as 04030201.
    EXPECT_EQ(StreamHex(ss), "020100000004030201");

    std::vector<uint16_t> big(253, 7);
    CDataStream ss2(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    ss2 << big;
    EXPECT_THAT(StreamHex(ss2), StartsWith("fdfd000700"));
    // 253 needs a three-byte count, and each element takes two bytes: 3 + 506 = 509.
    EXPECT_EQ(ss2.size(), 3u + 2 * 253);

    // Reading replaces what the vector held.
    std::vector<uint32_t> back = {9, 9, 9, 9};
    ss >> back;
    EXPECT_EQ(back, v);

    // Vectors of vectors.
    std::vector<std::vector<unsigned char>> nested = {{}, {0xaa}, {0xbb, 0xcc}};
    CDataStream ss3(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    ss3 << nested;
    // Outer count 03, then each inner vector with its own count: 00, 01 aa, 02 bb cc.
    EXPECT_EQ(StreamHex(ss3), "030001aa02bbcc");
    std::vector<std::vector<unsigned char>> nestedBack;
    ss3 >> nestedBack;
    EXPECT_EQ(nestedBack, nested);
}

TEST(Containers, SerializedSizeOfByteVectors)
{
    struct Case
    {
        size_t length;
        unsigned int size;
    };
    // The prefix grows from one byte to three at 253 and to five at 65536: 252 + 1 = 253, 253 + 3
    // = 256, 65536 + 5 = 65541.
    const Case cases[] = {{0, 1}, {252, 253}, {253, 256}, {65535, 65538}, {65536, 65541}};
    for (const Case& c : cases) {
        std::vector<unsigned char> v(c.length, 1);
        EXPECT_EQ(SerializedSize(v, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER), c.size) << c.length;
    }
}

TEST(Containers, PairsHaveNoPrefix)
{
    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ss << std::make_pair(std::string("tx"), uint256(1));
    // The string is 02 74 78. The 256-bit number follows as 32 little-endian bytes without a
    // length: 01 and then 31 zero bytes, which are 62 hex digits.
    EXPECT_EQ(StreamHex(ss), "027478"
                             "01" +
                                 std::string(62, '0'));

    CDataStream ss2(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ss2 << std::make_pair(std::string("acentry"), std::make_pair(std::string("a"), static_cast<uint64_t>(2)));
    // The nested pair adds no bytes of its own: 07 and "acentry", 01 and "a", then 2 in eight
    // bytes.
    EXPECT_EQ(StreamHex(ss2), "076163656e74727901610200000000000000");
    std::pair<std::string, std::pair<std::string, uint64_t>> back;
    ss2 >> back;
    EXPECT_EQ(back.first, "acentry");
    EXPECT_EQ(back.second.first, "a");
    EXPECT_EQ(back.second.second, 2u);

    CDataStream ss3(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ss3 << std::make_pair(std::string("k"), static_cast<int32_t>(-1))
        << std::make_pair(std::string("k"), static_cast<int64_t>(1));
    // The width follows the static type and not the value: -1 as int32_t takes four bytes, 1 as
    // int64_t takes eight.
    EXPECT_EQ(StreamHex(ss3), "016bffffffff"
                              "016b0100000000000000");
}

TEST(Containers, MapsAreWrittenInKeyOrder)
{
    std::map<std::string, std::string> m = {{"b", "2"}, {"a", "1"}};
    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ss << m;
    EXPECT_EQ(StreamHex(ss), "02"
                             "0161"
                             "0131"
                             "0162"
                             "0132");
    // The entry put in beforehand must be gone after the read, so reading replaces the map and
    // does not merge into it.
    std::map<std::string, std::string> back = {{"stale", "x"}};
    ss >> back;
    EXPECT_EQ(back, m);
}

TEST(Containers, ARepeatedMapKeyKeepsTheValueReadFirst)
{
    // Two entries with the key "a", first with "1" and then with "2". Plain assignment by key
    // would leave "2". The second entry still has to be consumed, or whatever follows the map
    // would be misread.
    CDataStream ss = StreamOf("02"
                              "0161"
                              "0131"
                              "0161"
                              "0132");
    std::map<std::string, std::string> m;
    ss >> m;
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m["a"], "1");
    EXPECT_TRUE(ss.empty());
}

TEST(Containers, AForgedCountGrowsTheVectorOnlyStepByStep)
{
    // 1,000,000 hashes announced, two present.
    CDataStream ss(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    // The count is below MAX_SIZE, so it passes the size check and only the missing data can stop
    // the read.
    WriteCompactSize(ss, 1000000);
    ss << uint256(1) << uint256(2);

    std::vector<uint256, CountingAllocator<uint256>> v;
    g_nLargestAllocation = 0;
    EXPECT_THAT(FailureText([&] { ss >> v; }), testing::Eq("CDataStream::read() : end of data"));
    const size_t nStep = VECTOR_READ_STEP_BYTES / sizeof(uint256);
    // One step is 156250 hashes of 32 bytes, about 5 MB, against 32 MB if the announced count were
    // allocated at once.
    EXPECT_EQ(nStep, 156250u);
    EXPECT_EQ(g_nLargestAllocation, nStep);
    // Elements read before the failure stay in the vector, so a caller that catches the exception
    // holds a partly filled one.
    EXPECT_EQ(v[0], uint256(1));
    EXPECT_EQ(v[1], uint256(2));
}

TEST(Containers, ALongVectorIsReadAcrossSeveralSteps)
{
    const size_t nStep = VECTOR_READ_STEP_BYTES / sizeof(uint256);
    // Two full steps and a remainder of three, 312503 elements, so that both the change between
    // steps and a short last step are covered.
    const size_t nCount = nStep * 2 + 3;
    std::vector<uint256> v(nCount);
    for (size_t i = 0; i < nCount; i++)
        v[i] = uint256(i * 7 + 1);
    CDataStream ss(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    ss << v;

    std::vector<uint256> back;
    ss >> back;
    ASSERT_EQ(back.size(), nCount);
    EXPECT_TRUE(std::equal(v.begin(), v.end(), back.begin()));
    EXPECT_TRUE(ss.empty());
}

TEST(Containers, AForgedCountStopsGrowingInTheStepWhereTheDataRunsOut)
{
    const size_t nStep = VECTOR_READ_STEP_BYTES / sizeof(uint256);
    CDataStream ss(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    WriteCompactSize(ss, 1000000);
    // 156255 hashes are present: they fill the first step, and the data runs out after five
    // elements of the second.
    for (size_t i = 0; i < nStep + 5; i++)
        ss << uint256(i);

    std::vector<uint256, CountingAllocator<uint256>> v;
    g_nLargestAllocation = 0;
    EXPECT_THAT(FailureText([&] { ss >> v; }), testing::Eq("CDataStream::read() : end of data"));
    // The vector is enlarged by a whole step before its elements are read, so it ends at 312500
    // although only 156255 arrived. The rest are not data from the stream.
    EXPECT_EQ(v.size(), 2 * nStep);
    EXPECT_LE(g_nLargestAllocation, 2 * nStep);
    EXPECT_EQ(v[nStep + 4], uint256(nStep + 4));
}

TEST(Containers, AForgedByteLengthAllocatesOneChunkAtMost)
{
    CDataStream ss(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    // MAX_SIZE itself is still an accepted length, so the error must come from the missing bytes.
    WriteCompactSize(ss, MAX_SIZE);
    ss << static_cast<uint8_t>(1) << static_cast<uint8_t>(2) << static_cast<uint8_t>(3);

    std::vector<unsigned char, CountingAllocator<unsigned char>> v;
    g_nLargestAllocation = 0;
    EXPECT_THAT(FailureText([&] { ss >> v; }), testing::Eq("CDataStream::read() : end of data"));
    // Elements are single bytes here, so the element count of the allocation equals its size in
    // bytes.
    EXPECT_EQ(g_nLargestAllocation, VECTOR_READ_STEP_BYTES);
}

TEST(Containers, AByteVectorLongerThanOneChunkReadsWhole)
{
    std::vector<unsigned char> v(VECTOR_READ_STEP_BYTES + 10);
    for (size_t i = 0; i < v.size(); i++)
        v[i] = static_cast<unsigned char>(i * 13);
    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ss << v;
    std::vector<unsigned char> back;
    ss >> back;
    EXPECT_EQ(back, v);
    EXPECT_TRUE(ss.empty());
}

TEST(Containers, AForgedStringLengthAllocatesOneChunkAtMost)
{
    // Five bytes that claim a string of MAX_SIZE (32 MiB) bytes, and then a few that do arrive.
    for (const char* pszHex : {"fe00000002", "fe00000002414243"}) {
        SCOPED_TRACE(pszHex);
        CDataStream ss = StreamOf(pszHex);
        std::basic_string<char, std::char_traits<char>, CountingAllocator<char>> str;
        g_nLargestAllocation = 0;
        EXPECT_THAT(FailureText([&] { ss >> str; }), testing::Eq("CDataStream::read() : end of data"));
        // A zero would mean that the string's memory never went through the counter, and the upper
        // limit below would then prove nothing.
        EXPECT_GT(g_nLargestAllocation, 0u);
        EXPECT_LE(g_nLargestAllocation, VECTOR_READ_STEP_BYTES + 1); // the terminating zero
    }
}

TEST(Containers, AStringLongerThanOneChunkReadsWhole)
{
    // Two full chunks and seven more bytes, so that a middle chunk and a short last one are both
    // read.
    std::string str(2 * VECTOR_READ_STEP_BYTES + 7, '\0');
    for (size_t i = 0; i < str.size(); i++)
        str[i] = static_cast<char>('a' + i % 26);
    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ss << str;
    std::string back = "stale";
    ss >> back;
    EXPECT_EQ(back, str);
    EXPECT_TRUE(ss.empty());
}

TEST(Containers, AForgedCountAboveMaxSizeFailsBeforeAnyAllocation)
{
    // The count decodes to 33554433, one more than MAX_SIZE, and is refused before the vector asks
    // for memory.
    CDataStream ss = StreamOf("fe01000002"
                              "00");
    std::vector<uint256, CountingAllocator<uint256>> v;
    g_nLargestAllocation = 0;
    EXPECT_THAT(FailureText([&] { ss >> v; }), testing::Eq("ReadCompactSize() : size too large"));
    EXPECT_EQ(g_nLargestAllocation, 0u);
}
