/*
 * Checks that a single IMPLEMENT_SERIALIZE body gives matching writing, reading and sizing, by
 * comparing the stream's bytes as hex and then reading them back into a fresh record. The stream's
 * type and version reach the body as nSerType and nSerVersion and decide which fields are present,
 * so a record must be read with the pair it was written with. Further tests cover a base class
 * part, members named like the stream's settings, and input cut short at each length below the
 * full one.
 */
#include "serialize/serialize.h"
#include "serialize/streams.h"

#include "common/testbytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// A record shaped like the versioned records of the system: the stream's version first (not when
// hashed), a field that only newer streams carry, a fixed byte array and a nested record.
struct CInner
{
    int16_t n = 0;
    IMPLEMENT_SERIALIZE(READWRITE(n);)
};

struct CVersionedRecord
{
    std::string strName;
    uint32_t nTime = 0;
    unsigned char pchTag[4] = {0, 0, 0, 0};
    CInner inner;
    std::vector<CInner> vInner;
    // Goes up only in passes with fRead set and is not serialized, so it shows which passes ran as
    // reads.
    int nReads = 0;

    // clang-format off
    IMPLEMENT_SERIALIZE(
        if (fRead)
            nReads++;
        int nRecordVersion = nSerVersion;
        if (!(nSerType & SERIAL_HASH))
            READWRITE(nRecordVersion);
        READWRITE(strName);
        if (nSerVersion >= 300)
            READWRITE(nTime);
        READWRITE(FLATDATA(pchTag));
        READWRITE(inner);
        READWRITE(vInner);
    )
    // clang-format on
};

// The cast to CInner& sends the base through its own description, so the two bytes of n come
// before extra.
struct CDerivedRecord : public CInner
{
    uint8_t extra = 0;
    IMPLEMENT_SERIALIZE(READWRITE(*static_cast<CInner*>(this)); READWRITE(extra);)
};

// Members named like the stream's type and version are the record's own.
struct CTypedVersionedRecord
{
    int32_t nType = 7;
    int32_t nVersion = 3;
    IMPLEMENT_SERIALIZE(READWRITE(nVersion); READWRITE(nType);)
};

CVersionedRecord Sample()
{
    CVersionedRecord r;
    r.strName = "ab";
    r.nTime = 0x01020304;
    r.pchTag[0] = 0xde;
    r.pchTag[3] = 0xef;
    r.inner.n = -1;
    r.vInner = {CInner{5}};
    return r;
}
} // namespace

TEST(Records, OneDescriptionWritesReadsAndSizes)
{
    struct Case
    {
        int nType;
        int nVersion;
        const char* hex;
    };
    // 300 is 0x012c, hence 2c010000; 026162 is the length 2 and "ab"; 010500 is one element
    // holding 5. Version 299 drops the time, and SERIAL_HASH drops the leading version.
    const Case cases[] = {
        {SERIAL_DISK, 300,
         "2c010000"
         "026162"
         "04030201"
         "de0000ef"
         "ffff"
         "010500"},
        {SERIAL_DISK, 299,
         "2b010000"
         "026162"
         "de0000ef"
         "ffff"
         "010500"},
        {SERIAL_HASH, 300,
         "026162"
         "04030201"
         "de0000ef"
         "ffff"
         "010500"},
    };
    const CVersionedRecord r = Sample();
    for (const Case& c : cases) {
        CDataStream ss(c.nType, c.nVersion);
        ss << r;
        EXPECT_EQ(StreamHex(ss), c.hex) << c.nType << "/" << c.nVersion;
        EXPECT_EQ(r.GetSerializeSize(c.nType, c.nVersion), ss.size());
        EXPECT_EQ(SerializedSize(r, c.nType, c.nVersion), ss.size());
        EXPECT_EQ(ss.GetSerializeSize(r), ss.size());

        CVersionedRecord back;
        ss >> back;
        EXPECT_TRUE(ss.empty());
        EXPECT_EQ(back.nReads, 1);
        EXPECT_EQ(back.strName, r.strName);
        // At version 299 the stream has no time, so back keeps its initial 0.
        EXPECT_EQ(back.nTime, c.nVersion >= 300 ? r.nTime : 0u);
        // The length of 4 is explicit because the tag holds zero bytes, where a C string would
        // end.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(back.pchTag), 4),
                  std::string(reinterpret_cast<const char*>(r.pchTag), 4));
        EXPECT_EQ(back.inner.n, -1);
        ASSERT_EQ(back.vInner.size(), 1u);
        EXPECT_EQ(back.vInner[0].n, 5);
    }
    // The writing and sizing passes leave the record alone.
    EXPECT_EQ(r.nReads, 0);
}

TEST(Records, ABaseIsWrittenThroughItsOwnDescription)
{
    CDerivedRecord d;
    d.n = 0x0102;
    d.extra = 9;
    CDataStream ss(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    ss << d;
    EXPECT_EQ(StreamHex(ss), "020109");
    CDerivedRecord back;
    ss >> back;
    EXPECT_EQ(back.n, 0x0102);
    EXPECT_EQ(back.extra, 9);
}

TEST(Records, MembersNamedTypeAndVersionAreWritten)
{
    CTypedVersionedRecord r;
    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ss << r;
    EXPECT_EQ(StreamHex(ss), "03000000"
                             "07000000");
    CTypedVersionedRecord back;
    // The defaults already equal the expected 7 and 3, so without clearing them a read that stored
    // nothing would pass.
    back.nType = 0;
    back.nVersion = 0;
    ss >> back;
    EXPECT_EQ(back.nType, 7);
    EXPECT_EQ(back.nVersion, 3);
}

TEST(Records, ATruncatedRecordFails)
{
    CDataStream ss(SERIAL_DISK, 300);
    ss << Sample();
    std::string bytes = ss.str();
    // Stops short of the full size, since the whole record would read without an error.
    for (size_t cut = 0; cut < bytes.size(); cut++) {
        CDataStream shortStream(bytes.data(), bytes.data() + cut, SERIAL_DISK, 300);
        CVersionedRecord back;
        EXPECT_THROW(shortStream >> back, std::ios_base::failure) << "cut at " << cut;
        EXPECT_TRUE(shortStream.empty());
    }
}
