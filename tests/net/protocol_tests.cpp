/*
 * Checks the exact bytes of peer addresses, inventory entries and message headers by writing them
 * to a CDataStream, comparing the hex and reading them back. For a peer address the type and
 * version of the stream decide which fields are written, and reading first resets the fields that
 * may be absent. Header validity also depends on the global network magic, which the header tests
 * set before they build the header they check. The other cases feed in unknown types, forged
 * counts, odd command bytes and sizes at the limit.
 */
#include "net/protocol.h"
#include "chain/chainparams.h"
#include "serialize/streams.h"

#include "common/logcapture.h"
#include "common/testbytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstddef>
#include <cstring>
#include <ios>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
// Each field differs from its default, so a field that was reset or left out shows up. The bytes
// within a value differ too, which makes the byte order visible.
CPeerAddress SamplePeer()
{
    struct in_addr a;
    inet_pton(AF_INET, "11.0.0.1", &a);
    CPeerAddress addr(CService(a, 33112), 0x0102);
    addr.nSeenTime = 0x11223344;
    addr.nLastAttempt = 777;
    return addr;
}

// The 16 address bytes are the IPv4-mapped form, where 0b000001 is 11.0.0.1. The port follows in
// network order: 33112 is 0x8158.
const std::string strAddressHex = "00000000000000000000ffff0b000001"
                                  "8158";
} // namespace

TEST(PeerAddress, Defaults)
{
    CPeerAddress a;
    EXPECT_EQ(a.nServices, 1u);
    EXPECT_EQ(a.nSeenTime, 100000000u);
    EXPECT_EQ(a.nLastAttempt, 0);
    EXPECT_EQ(static_cast<const CService&>(a), CService());

    CPeerAddress b = SamplePeer();
    b.SetDefaults();
    EXPECT_EQ(b.nServices, 1u);
    EXPECT_EQ(b.nSeenTime, 100000000u);
    EXPECT_EQ(b.nLastAttempt, 0);
    EXPECT_EQ(b.GetPortNumber(), 33112) << "the address is left alone";
}

TEST(PeerAddress, FormsByStreamTypeAndVersion)
{
    struct Case
    {
        int nType;
        int nVersion;
        std::string hex;
    };
    // Eight bytes, little-endian, so 0x0102 begins with 02 01.
    const std::string services = "0201000000000000";
    const std::string time = "44332211";
    // On the network the time appears from version 31402 on, and a hash stream leaves it out. A
    // disk stream puts its own version in front and keeps the time even at version 0 or combined
    // with the hash flag. The prefix d4110100 is 70100 in little-endian order.
    const Case cases[] = {
        {SERIAL_NETWORK, INITIAL_PROTOCOL_VERSION, services + strAddressHex},
        {SERIAL_NETWORK, 31401, services + strAddressHex},
        {SERIAL_NETWORK, 31402, time + services + strAddressHex},
        {SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER, time + services + strAddressHex},
        {SERIAL_HASH, PROTOCOL_VERSION_NUMBER, services + strAddressHex},
        {SERIAL_NETWORK | SERIAL_HASH, PROTOCOL_VERSION_NUMBER, services + strAddressHex},
        {SERIAL_DISK, CLIENT_VERSION_NUMBER, "d4110100" + time + services + strAddressHex},
        {SERIAL_DISK, 0, "00000000" + time + services + strAddressHex},
        {SERIAL_DISK | SERIAL_HASH, 0, "00000000" + time + services + strAddressHex},
    };
    const CPeerAddress addr = SamplePeer();
    for (const Case& c : cases) {
        CDataStream ss(c.nType, c.nVersion);
        ss << addr;
        EXPECT_EQ(StreamHex(ss), c.hex) << c.nType << "/" << c.nVersion;
        // The size computed without writing must agree with the bytes really written in every
        // form.
        EXPECT_EQ(SerializedSize(addr, c.nType, c.nVersion), ss.size());
    }
}

TEST(PeerAddress, ReadingStartsFromTheDefaults)
{
    const CPeerAddress addr = SamplePeer();
    struct Case
    {
        int nType;
        int nVersion;
        uint32_t nExpectedTime;
    };
    const Case cases[] = {
        {SERIAL_NETWORK, INITIAL_PROTOCOL_VERSION, 100000000},
        {SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER, 0x11223344},
        {SERIAL_DISK, CLIENT_VERSION_NUMBER, 0x11223344},
        {SERIAL_DISK, 0, 0x11223344},
    };
    for (const Case& c : cases) {
        CDataStream ss(c.nType, c.nVersion);
        ss << addr;
        CPeerAddress back = SamplePeer();
        // Neither 5 nor 9 is a default or a sample value, so leftovers from before the read would
        // be noticed. At the initial protocol version the time is not in the stream and has to
        // become 100000000.
        back.nSeenTime = 5;
        back.nLastAttempt = 9;
        ss >> back;
        EXPECT_TRUE(ss.empty());
        EXPECT_EQ(back.nSeenTime, c.nExpectedTime) << c.nType << "/" << c.nVersion;
        EXPECT_EQ(back.nLastAttempt, 0) << "never serialized, reset by the reader";
        EXPECT_EQ(back.nServices, 0x0102u);
        EXPECT_EQ(static_cast<const CService&>(back), static_cast<const CService&>(addr));
    }
}

TEST(PeerAddress, TheVersionOfADiskRecordIsIgnoredWhenRead)
{
    // A record written with version 0 (as the address manager writes them) read from a stream of
    // the client version still carries its time.
    CDataStream ss(SERIAL_DISK, 0);
    ss << SamplePeer();
    // The same bytes under another stream version, so the version in the record (0) and that of
    // the stream disagree.
    CDataStream ssRead(std::vector<char>(ss.begin(), ss.end()), SERIAL_DISK, CLIENT_VERSION_NUMBER);
    CPeerAddress back;
    ssRead >> back;
    EXPECT_EQ(back.nSeenTime, 0x11223344u);
    // The version read from the record must not replace the one the stream was opened with.
    EXPECT_EQ(ssRead.GetVersion(), CLIENT_VERSION_NUMBER);
}

TEST(PeerAddress, VectorsResetEachEntry)
{
    std::vector<CPeerAddress> v = {SamplePeer(), SamplePeer()};
    v[1].nSeenTime = 1;
    CDataStream ss(SERIAL_NETWORK, INITIAL_PROTOCOL_VERSION);
    ss << v;
    // One byte for the count, then 26 per entry: 8 for the services, 16 for the address and 2 for
    // the port, 53 in all.
    EXPECT_EQ(ss.size(), 1u + 2 * 26);
    std::vector<CPeerAddress> back;
    ss >> back;
    ASSERT_EQ(back.size(), 2u);
    for (const CPeerAddress& a : back) {
        // The entries were written with the times 0x11223344 and 1, but this form carries no time,
        // so both come back with the default.
        EXPECT_EQ(a.nSeenTime, 100000000u);
        EXPECT_EQ(a.nServices, 0x0102u);
    }
}

TEST(Inv, FormAndCommands)
{
    uint256 h;
    // The hex text has its most significant byte first, the reverse of the order in the stream.
    h.SetFromHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    CInv inv(INV_TYPE_BLOCK, h);
    CDataStream ss(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    ss << inv;
    ASSERT_EQ(ss.size(), 36u);
    // The type little-endian, then the hash least significant byte first.
    EXPECT_EQ(StreamHex(ss), "02000000"
                             "ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100");
    CInv back;
    ss >> back;
    EXPECT_EQ(back.nType, 2);
    EXPECT_EQ(back.hashItem, h);

    EXPECT_STREQ(CInv(INV_TYPE_TX, h).GetCommand(), "tx");
    EXPECT_STREQ(inv.GetCommand(), "block");
    EXPECT_TRUE(inv.HasKnownType());
    // The text form shortens the hash to its first 20 hex digits.
    EXPECT_EQ(CInv(INV_TYPE_TX, h).ToText(), "tx 00112233445566778899");
    EXPECT_EQ(CInv().nType, 0);
    EXPECT_EQ(CInv().hashItem, uint256(0));
}

TEST(Inv, UnknownTypesThrow)
{
    for (int nType : {0, 3, -1}) {
        CInv inv(nType, uint256(1));
        EXPECT_FALSE(inv.HasKnownType());
        // Caught by hand because the message is compared too. ADD_FAILURE is reached only if
        // nothing was thrown.
        try {
            inv.GetCommand();
            ADD_FAILURE() << nType;
        } catch (const std::out_of_range& e) {
            EXPECT_EQ(std::string(e.what()),
                      "CInv::GetCommand() : type=" + std::to_string(nType) + " unknown type");
        }
        EXPECT_THROW(inv.ToText(), std::out_of_range);
    }
}

TEST(Inv, OrderIsTypeThenHashValue)
{
    uint256 highWord;
    // The last byte in memory is the most significant, so this is 2^248. The next value, all ones
    // shifted right by 8, is 2^248 - 1, just below it. A comparison byte by byte from the start of
    // memory would put the two the other way round.
    highWord.begin()[31] = 1;
    uint256 lowWords = ~uint256(0) >> 8; // every word but the top one full
    std::vector<CInv> expected = {CInv(INV_TYPE_TX, uint256(0)), CInv(INV_TYPE_TX, lowWords),
                                  CInv(INV_TYPE_TX, highWord), CInv(INV_TYPE_BLOCK, uint256(0)),
                                  CInv(INV_TYPE_BLOCK, ~uint256(0))};
    // Inserted in reverse, so the order checked below can come only from the comparison operator.
    std::set<CInv> s(expected.rbegin(), expected.rend());
    std::vector<CInv> ordered(s.begin(), s.end());
    // Also shows that no two of the five compare as equal, since the set would have dropped one.
    ASSERT_EQ(ordered.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_EQ(ordered[i].nType, expected[i].nType) << i;
        EXPECT_EQ(ordered[i].hashItem, expected[i].hashItem) << i;
    }
}

TEST(Inv, AForgedCountFailsOnTheFirstMissingEntry)
{
    CDataStream ss(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    // Claims a million entries, while only two of 36 bytes each follow.
    WriteCompactSize(ss, 1000000);
    ss << CInv(INV_TYPE_TX, uint256(1)) << CInv(INV_TYPE_TX, uint256(2));
    std::vector<CInv> v;
    try {
        ss >> v;
        ADD_FAILURE() << "a short inventory was accepted";
    } catch (const std::ios_base::failure& e) {
        EXPECT_THAT(e.what(), testing::StartsWith("CDataStream::read() : end of data"));
    }
    // Memory must grow in steps as entries arrive. Reserving for the claimed count would take 36
    // million bytes for a message of under a hundred.
    EXPECT_LE(v.capacity(), VECTOR_READ_STEP_BYTES / sizeof(CInv));
}

namespace {
// Writes the command bytes straight into the field, which allows contents the constructor would
// not produce from a string. Magic and size stay acceptable, so a false IsValid() can come only
// from the command.
CMessageHeader HeaderWithCommandBytes(const std::string& hex)
{
    CMessageHeader h("", 0);
    std::vector<unsigned char> v = HexBytes(hex);
    EXPECT_EQ(v.size(), COMMAND_SIZE);
    std::memcpy(h.pchCommandName, v.data(), COMMAND_SIZE);
    return h;
}
} // namespace

TEST(MessageHeader, Form)
{
    // Done before the header is built, because the constructor takes its magic bytes from this
    // global.
    std::memcpy(pchMessageMagic, MAIN_MESSAGE_MAGIC, sizeof(pchMessageMagic));
    CMessageHeader h("version", 0x65);
    h.nChecksum = 0x44332211;
    CDataStream ss(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    ss << h;
    EXPECT_EQ(StreamHex(ss), "c0c0c0c0"                 // main-network magic
                             "76657273696f6e0000000000" // "version", five zero bytes
                             "65000000"                 // size
                             "11223344");               // checksum as it came
    EXPECT_EQ(h.GetCommandText(), "version");
    EXPECT_TRUE(h.IsValid());

    CMessageHeader back;
    ss >> back;
    EXPECT_EQ(back.GetCommandText(), "version");
    EXPECT_EQ(back.nMessageSize, 0x65u);
    EXPECT_EQ(back.nChecksum, 0x44332211u);
    EXPECT_EQ(SerializedSize(back), MESSAGE_HEADER_SIZE);
    // The offsets in memory must match the positions on the wire: 4 bytes of magic and 12 of
    // command put the size at 16 and the checksum at 20.
    EXPECT_EQ(offsetof(CMessageHeader, nMessageSize), MESSAGE_SIZE_OFFSET);
    EXPECT_EQ(offsetof(CMessageHeader, nChecksum), CHECKSUM_OFFSET);
}

TEST(MessageHeader, CommandLengths)
{
    // Twelve characters fill the field and leave no room for a terminating zero, so GetCommandText
    // has to stop at the field's end by itself.
    CMessageHeader h12("abcdefghijkl", 0);
    EXPECT_EQ(HexOf(h12.pchCommandName, h12.pchCommandName + 12), "6162636465666768696a6b6c");
    EXPECT_EQ(h12.GetCommandText(), "abcdefghijkl");
    EXPECT_TRUE(h12.IsValid());
    // The thirteenth character is dropped, not written past the field.
    CMessageHeader h13("abcdefghijklm", 0);
    EXPECT_EQ(h13.GetCommandText(), "abcdefghijkl");
    CMessageHeader hEmpty("", 0);
    EXPECT_EQ(hEmpty.GetCommandText(), "");
    EXPECT_TRUE(hEmpty.IsValid());
}

TEST(MessageHeader, Validity)
{
    struct Case
    {
        std::string commandHex;
        bool fValid;
        const char* what;
    };
    // A command is valid when it consists of bytes from 0x20 to 0x7e and, after the first zero, of
    // nothing but zeros up to the end of the field.
    const Case cases[] = {
        {"747800000000000000000000", true, "tx"},
        {"747800610000000000000000", false, "a byte after the end"},
        {"74787f000000000000000000", false, "DEL"},
        {"74781f000000000000000000", false, "a control byte"},
        {"7478ff000000000000000000", false, "a byte above ASCII"},
        {"207e00000000000000000000", true, "space and tilde"},
        {"000000000000000000000001", false, "a byte at the very end after zeros"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeaderWithCommandBytes(c.commandHex).IsValid(), c.fValid) << c.what;

    EXPECT_FALSE(CMessageHeader().IsValid()) << "the default header has 01 after a 00";
    // Far above MAX_SIZE, so a header that was never filled in fails on its size as well.
    EXPECT_EQ(CMessageHeader().nMessageSize, 0xffffffffu);

    CMessageHeader hWrongMagic("tx", 0);
    // Changes only the last of the four bytes, so the comparison has to cover them all.
    hWrongMagic.pchNetworkMagic[3] = 0xc1;
    EXPECT_FALSE(hWrongMagic.IsValid());
}

TEST(MessageHeader, SizeLimit)
{
    // The limit itself, 33554432 bytes, is still allowed and logs nothing. One byte more is
    // refused with a log line.
    std::string strLog = CaptureDebugLog([] { EXPECT_TRUE(CMessageHeader("block", MAX_SIZE).IsValid()); });
    EXPECT_EQ(strLog, "");
    strLog = CaptureDebugLog([] { EXPECT_FALSE(CMessageHeader("block", MAX_SIZE + 1).IsValid()); });
    EXPECT_EQ(strLog, "CMessageHeader::IsValid() : (block, 33554433 bytes) nMessageSize > MAX_SIZE\n");
}

TEST(MessageHeader, TestNetworkMagic)
{
    SelectTestNetworkParams();
    CMessageHeader h("ping", 8);
    CDataStream ss(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    ss << h;
    EXPECT_EQ(StreamHex(ss).substr(0, 8), "fcc1b7dc");
    EXPECT_TRUE(h.IsValid());
    // The header was valid just before and nothing else changes, so the magic alone makes it
    // invalid.
    std::memcpy(h.pchNetworkMagic, MAIN_MESSAGE_MAGIC, 4);
    EXPECT_FALSE(h.IsValid()) << "a main-network header on the test network";
}
