// Signed messages: the hash laid out byte for byte, signatures that verify and every way one
// fails, and verification without any wallet key.

#include "rpc/messagesign.h"

#include "rpc/walletrpctest.h"

#include "util/strencodings.h"

#include <openssl/sha.h>

#include <gtest/gtest.h>

using namespace walletrpctest;

namespace {

// Runs signmessage and verifymessage through the command interface. Keys are named by their
// fixture number, and a key must be added to the wallet with AddFixtureKey before Sign can use it.
class MessageSignTest : public WalletRPCTest
{
protected:
    std::string Sign(int nKey, const std::string& strMessage)
    {
        return Call("signmessage", {CJsonValue(AddressOf(FixtureKeyId(nKey))), CJsonValue(strMessage)})
            .GetStr();
    }

    // Returns either the command's true or false or the error object it threw, so one table can
    // hold both kinds of outcome.
    static CJsonValue Verify(const std::string& strAddress, const std::string& strSig,
                             const std::string& strMessage)
    {
        try {
            return Call("verifymessage",
                        {CJsonValue(strAddress), CJsonValue(strSig), CJsonValue(strMessage)});
        } catch (const CJsonValue& error) {
            return error;
        }
    }
};

// The address of the key's secret in the other public-key form.
std::string OtherFormAddress(const CKey& key)
{
    // GetSecret reports the form of the key through fCompressed, and the negated flag gives the
    // same secret the other form. The public key bytes then differ, and with them the key id and
    // the address.
    bool fCompressed = false;
    CKeySecret vchSecret = key.GetSecret(fCompressed);
    CKey other;
    other.SetSecret(vchSecret, !fCompressed);
    return AddressOf(GetKeyID(other.GetPubKey()));
}

} // namespace

TEST(SignedMessageHashTest, IsTheDoubleHashOfPrefixAndMessageWithTheirLengths)
{
    for (const std::string& strMessage : {std::string(), std::string("hello"), std::string(300, 'x')}) {
        // 25 is the length of the prefix text with its line break: 8 for the first word, 1 space,
        // 6 for "Signed", 1 space, 8 for "Message:" and 1.
        std::string strBytes = std::string(1, 25) + "Solvenar Signed Message:\n";
        // Lengths below 253 take one byte. Longer ones here take the marker fd and two bytes, low
        // byte first: 300 is 0x012c, so the bytes are fd 2c 01.
        if (strMessage.size() < 253)
            strBytes += static_cast<char>(strMessage.size());
        else
            strBytes += std::string("\xfd") + static_cast<char>(strMessage.size() & 0xff) +
                        static_cast<char>(strMessage.size() >> 8);
        strBytes += strMessage;
        unsigned char hash1[32];
        uint256 hash2;
        SHA256(reinterpret_cast<const unsigned char*>(strBytes.data()), strBytes.size(), hash1);
        SHA256(hash1, sizeof(hash1), hash2.begin());
        EXPECT_EQ(SignedMessageHash(strMessage), hash2) << strMessage.size();
    }
}

TEST_F(MessageSignTest, ASignatureVerifiesOnlyForItsAddressAndMessage)
{
    for (int n : {0, 1, 2})
        AddFixtureKey(n);
    const std::string strMessage = "pay the bearer";
    const std::string strSig = Sign(1, strMessage);
    // A compact signature is one header byte and 64 more. 65 bytes are 21 groups of three and two
    // left over, so base64 gives 22 * 4 = 88 characters, the last one padding.
    ASSERT_EQ(strSig.size(), 88u);
    EXPECT_EQ(strSig.back(), '=');
    std::vector<unsigned char> vchSig = Base64ToBytes(strSig.c_str());
    ASSERT_EQ(vchSig.size(), 65u);
    EXPECT_GE(vchSig[0], 31) << "K1 is compressed";
    EXPECT_LE(vchSig[0], 34);

    std::vector<unsigned char> vchHeader = vchSig;
    // A header of 31 becomes 27: the same public key is recovered, but its uncompressed form
    // hashes to another address.
    vchHeader[0] = vchSig[0] - 4; // claims the uncompressed form
    std::vector<unsigned char> vchBadHeader = vchSig;
    // One past 34, the highest header for a compressed key.
    vchBadHeader[0] = 35;
    const std::string strAddress = AddressOf(FixtureKeyId(1));
    struct
    {
        std::string strAddress, strSig, strMessage;
        CJsonValue result;
    } const vCases[] = {
        {strAddress, strSig, strMessage, true},
        {strAddress, strSig, "pay the bearer.", false},
        {strAddress, strSig, strMessage + "\n", false},
        {AddressOf(FixtureKeyId(2)), strSig, strMessage, false},
        {OtherFormAddress(vKeys[1]), strSig, strMessage, false},
        {strAddress, BytesToBase64(vchHeader.data(), 65), strMessage, false},
        {strAddress, BytesToBase64(vchBadHeader.data(), 65), strMessage, false},
        {strAddress, BytesToBase64(vchSig.data(), 64), strMessage, false},
        {strAddress, strSig.substr(0, 87), strMessage, MakeRPCError(-5, "Malformed base64 encoding")},
        {strAddress, strSig.substr(0, 86) + "A", strMessage, MakeRPCError(-5, "Malformed base64 encoding")},
        {strAddress, "", strMessage, false},
        {"nonsense", strSig, strMessage, MakeRPCError(-3, "Invalid address")},
        {AddressOf(CScriptID(uint160(9))), strSig, strMessage,
         MakeRPCError(-3, "Address does not refer to key")},
    };
    // A signature that decodes but does not fit gives false, including one of 64 bytes and the
    // empty one. Broken base64, such as 87 characters without padding, and unusable addresses give
    // errors instead.
    for (const auto& c : vCases)
        EXPECT_EQ(Verify(c.strAddress, c.strSig, c.strMessage), c.result) << c.strAddress << " " << c.strSig;

    // The uncompressed key signs with headers 27 to 30; the empty message is a message too.
    const std::string strSig0 = Sign(0, "");
    EXPECT_LE(Base64ToBytes(strSig0.c_str())[0], 30);
    EXPECT_EQ(Verify(AddressOf(FixtureKeyId(0)), strSig0, ""), CJsonValue(true));
}

TEST_F(MessageSignTest, VerifyingNeedsNoWalletKeyAndNoWallet)
{
    CBasicKeyStore store;
    ASSERT_TRUE(store.AddKey(vKeys[3]));
    CKey key = vKeys[3];
    std::vector<unsigned char> vchSig;
    // Signed with the key directly, since signmessage would need the key in the wallet.
    ASSERT_TRUE(key.SignCompact(SignedMessageHash("elsewhere"), vchSig));
    const std::string strSig = BytesToBase64(vchSig.data(), vchSig.size());
    const std::string strAddress = AddressOf(FixtureKeyId(3));

    // The precondition of the test: without it, a lookup in the wallet could explain the success
    // below.
    EXPECT_FALSE(pwallet->HasKey(std::get<CKeyID>(FixtureKeyId(3))));
    EXPECT_EQ(Verify(strAddress, strSig, "elsewhere"), CJsonValue(true));
    {
        LOCK(pwallet->cs_wallet);
        ASSERT_TRUE(pwallet->EncryptWithPassphrase(LockedString("pass")));
    }
    EXPECT_EQ(Verify(strAddress, strSig, "elsewhere"), CJsonValue(true)) << "a locked wallet stops verifying";

    // With both wallet pointers null, a verification that touched the wallet could not succeed.
    pRPCWalletView = nullptr;
    pwalletMain = nullptr;
    EXPECT_EQ(Verify(strAddress, strSig, "elsewhere"), CJsonValue(true));
}

TEST_F(MessageSignTest, SigningRefusesALockedWalletFirstThenBadAddressesAndUnknownKeys)
{
    AddFixtureKey(1);
    // The address text depends on the network flag at the moment of encoding. The flag is set back
    // before the commands run, so this address of a key the wallet does hold is refused for its
    // network alone.
    fTestNetwork = false;
    const std::string strMainNet = AddressOf(FixtureKeyId(1));
    fTestNetwork = true;
    struct
    {
        std::string strAddress;
        CJsonValue error;
    } const vCases[] = {
        {strMainNet, MakeRPCError(-3, "Invalid address")},
        {AddressOf(CScriptID(uint160(9))), MakeRPCError(-3, "Address does not refer to key")},
        {AddressOf(FixtureKeyId(4)), MakeRPCError(-4, "Private key not available")},
    };
    // Key 4 was never added to the wallet, so its well-formed address gets as far as the key
    // lookup and fails with -4.
    for (const auto& c : vCases)
        EXPECT_EQ(ErrorOf("signmessage", {CJsonValue(c.strAddress), CJsonValue("m")}), c.error)
            << c.strAddress;
    EXPECT_EQ(ErrorOf("signmessage", {CJsonValue(AddressOf(FixtureKeyId(1))), CJsonValue(3)}),
              MakeRPCError(-1, "value is type int, expected str"));

    {
        LOCK(pwallet->cs_wallet);
        ASSERT_TRUE(pwallet->EncryptWithPassphrase(LockedString("pass")));
    }
    // The address is bad as well, which alone would give -3; the answer -13 shows that the lock is
    // checked before the address is read.
    EXPECT_EQ(ErrorOf("signmessage", {CJsonValue("nonsense"), CJsonValue("m")}),
              MakeRPCError(-13, "Error: Please enter the wallet passphrase with walletpassphrase first."));
}
