/*
 * Checks the base58 text forms in layers: plain digits, digits with a 4-byte checksum, and on top
 * of these the addresses and private keys, which add a version byte. Most tests turn bytes into
 * text and back, then feed in damaged, overlong or wrongly versioned texts and look at what is
 * left in the output. The global fTestNetwork decides which version bytes count as valid, both
 * when an object is made and when it is asked later, so tests turn it over on purpose and the
 * fixture puts it back.
 */
#include "script/base58.h"

#include "util/network.h"
#include "util/strencodings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
typedef std::vector<unsigned char> Bytes;

// Both ends of a test set the main network, so a test that leaves the flag on the test network
// does not change the version bytes the next one expects.
class Base58Test : public ::testing::Test
{
protected:
    void SetUp() override { fTestNetwork = false; }
    void TearDown() override { fTestNetwork = false; }
};

// Gives an identifier whose bytes count up from nStart, so CountingId(1) holds 1 to 20. With no
// two bytes alike, a swapped or dropped byte shows in a comparison.
uint160 CountingId(unsigned char nStart)
{
    uint160 id;
    for (unsigned int i = 0; i < id.size(); i++)
        id.begin()[i] = (unsigned char)(nStart + i);
    return id;
}

// A fixed 32-byte secret, 0x40 to 0x5f, so the texts made from it have the same length on each
// run.
CKeySecret CountingSecret()
{
    CKeySecret vch(32);
    for (unsigned int i = 0; i < 32; i++)
        vch[i] = (unsigned char)(0x40 + i);
    return vch;
}

// Checked text of a version byte followed by the data.
std::string Checked(unsigned char nVersion, const Bytes& vchData)
{
    // Put together by hand so that the tests can pair a version with data of the wrong length or
    // kind and still have a matching checksum. Such a text fails on its meaning and not on its
    // checksum.
    Bytes vch;
    vch.reserve(1 + vchData.size());
    vch.push_back(nVersion);
    for (unsigned char c : vchData)
        vch.push_back(c);
    return EncodeBase58Check(vch);
}

// The text with its last character replaced by another character of the alphabet.
std::string WithLastCharChanged(std::string str)
{
    // A final 'z' becomes 'y' and anything else becomes 'z', so the result always differs, keeps
    // its length and uses only valid digits.
    str.back() = str.back() == 'z' ? 'y' : 'z';
    return str;
}
} // namespace

TEST_F(Base58Test, EncodeDecodeTable)
{
    // Hex bytes on the left, text on the right. A leading zero byte becomes one '1', so 000001
    // gives "11" and then "2" for the value 1. 0x39 is 57, the highest digit 'z'; 0x3a is 58 = 1 *
    // 58 + 0, hence "21"; 0x61 is 97 = 1 * 58 + 39, hence "2g".
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"00", "1"},
        {"000001", "112"},
        {"39", "z"},
        {"3a", "21"},
        {"61", "2g"},
        {"626262", "a3gV"},
        {"572e4794", "3EFU7m"},
        {"10c8511e", "Rt5zm"},
        {"00000000000000000000", "1111111111"},
        {"ecac89cad93923c02321", "EJDM8drfXA6uyA"},
        {"48656c6c6f20576f726c64", "JxF12TrwUP45BMd"},
        {"00eb15231dfceb60925886b67d065299925915aeb172c06647", "1NS17iag9jJgTHD1VXjvLCEnZuQ3rJDE9L"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Bytes vch = HexToBytes(c.first);
        EXPECT_EQ(EncodeBase58(vch), c.second);
        EXPECT_EQ(EncodeBase58(vch.data(), vch.data() + vch.size()), c.second);
        // The output starts with a stray byte, so decoding has to replace what is there and not
        // append to it. The empty text in the first row shows this best, since it must leave an
        // empty vector.
        Bytes vchDecoded = {0xee};
        EXPECT_TRUE(DecodeBase58(c.second, vchDecoded, 64));
        EXPECT_EQ(vchDecoded, vch);
    }
}

TEST_F(Base58Test, DecodeWhitespaceAndForeignCharacters)
{
    // The bytes in vch count only when fOk is true; after a refusal this test does not look at the
    // output.
    struct Case
    {
        std::string str;
        bool fOk;
        Bytes vch;
    };
    const std::vector<Case> cases = {
        {" 1 ", true, {0}},
        {"\t\n\v\f\r z \r\n", true, {57}},
        {"1 1", false, {}},
        {"z z", false, {}},
        {"0", false, {}},
        {"O", false, {}},
        {"I", false, {}},
        {"l", false, {}},
        {"z0", false, {}},
        {"z+", false, {}},
        {"\xa0z", false, {}}, // bytes above 0x7f are never white space
        {"z\xa0", false, {}},
        {"", true, {}},
        {"   ", true, {}},
        {"11", true, {0, 0}},
        {std::string("z\0z", 3), false, {}}, // a NUL is part of the text, not its end
        {std::string("z\0", 2), false, {}},
        {std::string("\0", 1), false, {}},
        {"zzzz", true, {0xac, 0xad, 0x0f}},     // at the digit bound
        {"zzzzz", false, {}},                   // one past it
        {"  zzzz  ", true, {0xac, 0xad, 0x0f}}, // white space is not counted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.str + "\"");
        Bytes vch = {0xee};
        EXPECT_EQ(DecodeBase58(c.str, vch, 4), c.fOk);
        if (c.fOk) {
            EXPECT_EQ(vch, c.vch);
        }
    }
}

TEST_F(Base58Test, CheckedForm)
{
    Bytes vch = HexToBytes("1f0102030405");
    std::string str = EncodeBase58Check(vch);
    Bytes vchDecoded;
    ASSERT_TRUE(DecodeBase58Check(str, vchDecoded));
    EXPECT_EQ(vchDecoded, vch);

    // A changed character, a dropped character, foreign characters, and too few bytes for a
    // checksum all refuse and leave nothing behind.
    const std::string bad[] = {
        WithLastCharChanged(str),    str.substr(0, str.size() - 1), str + "0", "", "1111",
        EncodeBase58(Bytes{1, 2, 3})};
    for (const std::string& strBad : bad) {
        SCOPED_TRACE(strBad);
        Bytes vchOut = {0xee};
        EXPECT_FALSE(DecodeBase58Check(strBad, vchOut));
        EXPECT_TRUE(vchOut.empty());
    }

    // Only the 4 checksum bytes: a valid checked text of nothing.
    std::string strEmpty = EncodeBase58Check(Bytes());
    EXPECT_TRUE(DecodeBase58Check(strEmpty, vchDecoded));
    EXPECT_TRUE(vchDecoded.empty());
    CBase58Payload payload;
    // The payload is filled first, so the checks after the failed SetString show that old contents
    // are cleared. The text itself has a good checksum but no version byte, which a payload needs.
    payload.SetData(5, Bytes{1});
    EXPECT_FALSE(payload.SetString(strEmpty));
    EXPECT_EQ(payload.GetVersion(), 0);
    EXPECT_TRUE(payload.GetData().empty());
}

TEST_F(Base58Test, AddressRoundTripsOnBothNetworks)
{
    struct Case
    {
        bool fTestNet;
        CDestination dest;
        unsigned char nVersion;
        const char* pszPrefixes; // possible first characters
        size_t nLength;
    };
    // Identifiers of all zeros and all ones are the two ends of the range for a version, so they
    // bound the first character and the length a text can have. Between them a script address of
    // the main network may begin with either '9' or 'A'.
    const Case cases[] = {
        {false, CKeyID(CountingId(1)), 31, "D", 34}, {false, CScriptID(CountingId(1)), 22, "9A", 34},
        {false, CKeyID(uint160()), 31, "D", 34},     {false, CScriptID(~uint160()), 22, "9A", 34},
        {true, CKeyID(CountingId(7)), 113, "n", 34}, {true, CScriptID(CountingId(7)), 196, "2", 35},
        {true, CScriptID(~uint160()), 196, "2", 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << (int)c.nVersion);
        fTestNetwork = c.fTestNet;
        CBase58Address address(c.dest);
        EXPECT_TRUE(address.IsValid());
        EXPECT_EQ(address.GetVersion(), c.nVersion);
        std::string str = address.ToString();
        EXPECT_EQ(str.size(), c.nLength);
        EXPECT_NE(std::string(c.pszPrefixes).find(str[0]), std::string::npos) << str;

        CBase58Address parsed(str);
        EXPECT_TRUE(parsed.IsValid());
        EXPECT_TRUE(parsed.GetDestination() == c.dest);
        EXPECT_EQ(parsed.ToString(), str);

        // On the other network the same text is not an address.
        fTestNetwork = !c.fTestNet;
        // The text still decodes, since its checksum does not depend on the network, but its
        // version is not one of the two accepted now, so no destination comes out.
        CBase58Address other(str);
        EXPECT_FALSE(other.IsValid());
        EXPECT_TRUE(other.GetDestination() == CDestination(CNoDestination()));
    }
}

TEST_F(Base58Test, AddressRefusals)
{
    CBase58Address address(CKeyID(CountingId(1)));
    std::string str = address.ToString();

    // A broken checksum leaves version 0 and no data, so nothing of the bad text can be taken for
    // an address.
    CBase58Address changed(WithLastCharChanged(str));
    EXPECT_FALSE(changed.IsValid());
    EXPECT_EQ(changed.GetVersion(), 0);
    EXPECT_TRUE(changed.GetData().empty());
    EXPECT_FALSE(changed.SetString(WithLastCharChanged(str)));

    const uint160 id = CountingId(1);
    Bytes id20(id.begin(), id.end());
    Bytes id21 = id20;
    id21.push_back(0);
    Bytes id19(id20.begin(), id20.end() - 1);
    // The first three rows have a known version with 21 or 19 bytes in place of 20. The others
    // have the right length under a version that is no address on the main network: 159 belongs to
    // private keys, 113 and 196 to the test network.
    const std::pair<unsigned char, Bytes> refusals[] = {
        {31, id21}, {31, id19}, {22, id21}, {30, id20}, {0, id20}, {159, id20}, {113, id20}, {196, id20},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(testing::Message() << "version " << (int)r.first << ", " << r.second.size() << " bytes");
        CBase58Address parsed;
        EXPECT_TRUE(parsed.SetString(Checked(r.first, r.second))); // decodes ...
        EXPECT_FALSE(parsed.IsValid());                            // ... but is no address here
        EXPECT_TRUE(parsed.GetDestination() == CDestination(CNoDestination()));
    }

    CBase58Address none;
    EXPECT_FALSE(none.SetDestination(CNoDestination()));
    EXPECT_FALSE(none.IsValid());
    CBase58Address kept(CKeyID(CountingId(3)));
    // A refused SetDestination keeps the address held before, unlike a refused SetString, which
    // clears the object.
    EXPECT_FALSE(kept.SetDestination(CNoDestination()));
    EXPECT_TRUE(kept.GetDestination() == CDestination(CKeyID(CountingId(3))));
}

// Addresses and keys come from outside (typed, pasted, sent to the RPC server): a text longer
// than any payload, or one with a NUL and more after it, is refused without being read, and the
// refusal is the same as for any other bad text.
TEST_F(Base58Test, OverlongTextsAndNulsRefuse)
{
    const std::string strAddress = CBase58Address(CKeyID(CountingId(1))).ToString();
    const std::string strSecret = CBase58Secret(CountingSecret(), true).ToString();
    // The compressed secret is the longest payload there is, so its text sits exactly at the
    // limit, and one more digit in front of it must be refused.
    ASSERT_EQ(strSecret.size(), MAX_BASE58_PAYLOAD_DIGITS);

    // The lengths are given explicitly because a string made from a plain literal would end at its
    // first NUL and the test would lose the part after it.
    const std::string texts[] = {
        strAddress + std::string("\0junk", 5),
        strAddress + std::string(1, '\0'),
        std::string(1, '\0') + strAddress,
        strSecret + std::string("\0", 1),
        std::string(MAX_BASE58_PAYLOAD_DIGITS + 1, '1'),
        std::string(1000000, 'z'), // would take minutes to read digit by digit
        "1" + strSecret,
    };
    for (const std::string& str : texts) {
        SCOPED_TRACE(testing::Message() << str.size() << " characters");
        CBase58Address address(str);
        EXPECT_FALSE(address.IsValid());
        EXPECT_TRUE(address.GetData().empty());
        CBase58Secret secret;
        EXPECT_FALSE(secret.SetString(str));
        EXPECT_FALSE(secret.IsValid());
        Bytes vch = {0xee};
        EXPECT_FALSE(DecodeBase58Check(str, vch));
        EXPECT_TRUE(vch.empty());
    }

    // The longest payload still reads, with white space around it as before.
    CBase58Secret secret;
    // The blank and the newline would take the text past the limit if they were counted, so they
    // have to be dropped before the length is judged.
    EXPECT_TRUE(secret.SetString(" " + strSecret + "\n"));
    EXPECT_TRUE(secret.IsValid());
    EXPECT_TRUE(CBase58Address(strAddress).IsValid());
}

TEST_F(Base58Test, SecretRoundTrips)
{
    for (bool fTestNet : {false, true}) {
        for (bool fCompressed : {false, true}) {
            SCOPED_TRACE(testing::Message() << "testnet " << fTestNet << " compressed " << fCompressed);
            fTestNetwork = fTestNet;
            CBase58Secret secret(CountingSecret(), fCompressed);
            EXPECT_TRUE(secret.IsValid());
            // The version of a private key is that of a key address plus 128: 31 + 128 = 159 on
            // the main network and 113 + 128 = 241 on the test network.
            EXPECT_EQ(secret.GetVersion(), fTestNet ? 241 : 159);
            std::string str = secret.ToString();
            EXPECT_EQ(str.size(), fCompressed ? 52u : 51u);

            CBase58Secret parsed;
            ASSERT_TRUE(parsed.SetString(str));
            EXPECT_TRUE(parsed.IsValid());
            // Starts as the opposite of the expected answer, so the comparison passes only if
            // GetSecret really sets it.
            bool fCompressedOut = !fCompressed;
            EXPECT_EQ(parsed.GetSecret(fCompressedOut), CountingSecret());
            EXPECT_EQ(fCompressedOut, fCompressed);

            fTestNetwork = !fTestNet;
            // The object was read while the network matched. Validity is worked out when it is
            // asked for, so turning the flag over makes the same object invalid.
            EXPECT_FALSE(parsed.IsValid());
        }
    }
}

TEST_F(Base58Test, SecretRefusals)
{
    const CKeySecret vchSecret32 = CountingSecret();
    Bytes vch32(vchSecret32.begin(), vchSecret32.end());
    Bytes vch33With1 = vch32, vch33With2 = vch32;
    vch33With1.push_back(1);
    vch33With2.push_back(2);
    Bytes vch34 = vch33With1;
    vch34.push_back(1);

    struct Case
    {
        unsigned char nVersion;
        Bytes vchData;
        bool fValid;
    };
    // A 33rd byte marks a compressed key and must be exactly 1; a 2 there, or a 34th byte, is
    // refused. Of the 32-byte rows only version 159 passes on the main network.
    const Case cases[] = {
        {159, vch32, true},         {159, vch33With1, true}, {159, vch33With2, false}, {159, vch34, false},
        {159, Bytes(31, 1), false}, {241, vch32, false},     {31, vch32, false},       {160, vch32, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "version " << (int)c.nVersion << ", " << c.vchData.size() << " bytes");
        CBase58Secret secret;
        // Decodes unless longer than any payload (34 bytes of data may be).
        const std::string str = Checked(c.nVersion, c.vchData);
        // 34 bytes of data make 1 + 34 + 4 = 39 bytes with version and checksum, one more than the
        // longest payload, so that text may already be refused for its length.
        EXPECT_EQ(secret.SetString(str), str.size() <= MAX_BASE58_PAYLOAD_DIGITS);
        EXPECT_EQ(secret.IsValid(), c.fValid);
    }

    // A key made from the text gives back the key it was made of.
    CKey key;
    key.MakeNewKey(true);
    bool fCompressed = false;
    CKeySecret vchSecret = key.GetSecret(fCompressed);
    CBase58Secret secret;
    ASSERT_TRUE(secret.SetString(CBase58Secret(vchSecret, fCompressed).ToString()));
    bool fCompressedOut = false;
    CKey keyOut;
    CKeySecret vchSecretOut = secret.GetSecret(fCompressedOut);
    // The flag went in as false, so true can only have come from the text. It is passed on to
    // SetSecret because the form of the public key, and with it the comparison below, depends on
    // it.
    EXPECT_TRUE(fCompressedOut);
    keyOut.SetSecret(vchSecretOut, fCompressedOut);
    EXPECT_EQ(keyOut.GetPubKey(), key.GetPubKey());
}

TEST(Base58SecretDeathTest, ASecretOfAnotherLengthStopsInEveryBuild)
{
    // No secret at all, one byte short and one byte over. EXPECT_DEATH runs the call in a child
    // process and matches the text of the failed condition, so the brackets are escaped for the
    // pattern.
    for (size_t nBytes : {0, 31, 33}) {
        SCOPED_TRACE(nBytes);
        EXPECT_DEATH(CBase58Secret().SetSecret(CKeySecret(nBytes, 1), false), "vchSecret.size\\(\\) == 32");
    }
}
