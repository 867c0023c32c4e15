// dumpprivkey and importprivkey: the secret-key text both ways, its refusals, and the rescan that
// finds the coins of an imported key on the fixture chain.

#include "rpc/walletkeys.h"

#include "rpc/walletrpctest.h"

#include "crypto/hash.h"
#include "util/lockedmemory.h"
#include "util/strencodings.h"

#include <gtest/gtest.h>

using namespace walletrpctest;

namespace {

// Takes secret keys through importprivkey and dumpprivkey and checks the replies, the wallet's
// keys and its address book. SecretText builds texts of any version and length whose check is
// right, so that a refusal has to come from the content. The other two helpers give a fixture key
// as its proper text or as bare bytes, from which the tests derive faulty variants. An address of
// the other network is made by switching the global fTestNetwork, which has to be set back before
// the commands run.
class KeyExportImportTest : public WalletRPCTest
{
protected:
    // A secret-key text with any version and data, with a correct check.
    static std::string SecretText(unsigned char nVersion, std::vector<unsigned char> vchData)
    {
        vchData.insert(vchData.begin(), nVersion);
        return EncodeBase58Check(vchData);
    }

    std::string FixtureSecretText(int n) const
    {
        bool fCompressed = false;
        // GetSecret also sets fCompressed, and the text needs it: the same secret with the other
        // flag belongs to another address.
        CKeySecret vchSecret = vKeys.at(n).GetSecret(fCompressed);
        return CBase58Secret(vchSecret, fCompressed).ToString();
    }

    std::vector<unsigned char> FixtureSecretBytes(int n) const
    {
        bool fCompressed = false;
        CKeySecret vchSecret = vKeys.at(n).GetSecret(fCompressed);
        return std::vector<unsigned char>(vchSecret.begin(), vchSecret.end());
    }
};

} // namespace

TEST_F(KeyExportImportTest, ImportThenDumpGivesTheSameTextAndKeepsTheCompressedFlag)
{
    StartWithMainTo(1);
    // K0 is uncompressed, K1 compressed.
    for (int n : {0, 1}) {
        const std::string strSecret = FixtureSecretText(n);
        // ErrorOf runs the command and gives a null value when it succeeds, so this line is the
        // import itself.
        EXPECT_EQ(ErrorOf("importprivkey", {CJsonValue(strSecret), CJsonValue("imported")}), CJsonValue());
        const std::string strAddress = AddressOf(FixtureKeyId(n));
        EXPECT_EQ(ErrorOf("dumpprivkey", {CJsonValue(strAddress)}), CJsonValue()) << n;
        EXPECT_EQ(Call("dumpprivkey", {CJsonValue(strAddress)}), CJsonValue(strSecret)) << n;
        {
            LOCK(pwallet->cs_wallet);
            EXPECT_EQ(pwallet->mapAddressBook.at(FixtureKeyId(n)), "imported");
        }
        EXPECT_EQ(ErrorOf("validateaddress", {CJsonValue(strAddress)}), CJsonValue());
        EXPECT_EQ(Call("validateaddress", {CJsonValue(strAddress)})["iscompressed"], CJsonValue(n == 1));
    }
    // Without a label: the default account. A key the wallet already holds is taken again.
    EXPECT_EQ(ErrorOf("importprivkey", {CJsonValue(FixtureSecretText(1))}), CJsonValue());
    {
        LOCK(pwallet->cs_wallet);
        // The second import replaced "imported" with the empty label, so importing a held key
        // again still changes the address book.
        EXPECT_EQ(pwallet->mapAddressBook.at(FixtureKeyId(1)), "");
    }
}

TEST_F(KeyExportImportTest, TheRescanFromGenesisFindsTheKeysCoins)
{
    StartWithMainTo(90);
    {
        LOCK(ChainState().cs_main);
        // Nothing is credited while K1 is absent, so the balance seen after the import must come
        // from the rescan.
        EXPECT_EQ(pwallet->GetBalance(), 0);
    }
    EXPECT_EQ(Call("importprivkey", {CJsonValue(FixtureSecretText(1))}), CJsonValue());
    LOCK2(ChainState().cs_main, pwallet->cs_wallet);
    EXPECT_GT(pwallet->mapWallet.size(), 0u);
    EXPECT_GT(pwallet->GetBalance(), 0) << "the mature coinbases to K1 were not found";
}

std::vector<unsigned char> CurveOrderBytes()
{
    // This is the order n of the secp256k1 group, highest byte first. Valid secrets run from 1 to
    // n - 1, so n is the smallest value that is too large.
    return HexToBytes("fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364141");
}

std::vector<unsigned char> WithCompressedFlag(std::vector<unsigned char> vch)
{
    vch.push_back(1);
    return vch;
}

TEST_F(KeyExportImportTest, ImportRefusesTextsThatAreNotAKeyOfThisNetwork)
{
    StartWithMainTo(1);
    const std::vector<unsigned char> vchSecret = FixtureSecretBytes(1);
    // One good secret gets three endings: 33 bytes with a final 1 are the compressed form, a final
    // 2 is not accepted as a flag, and 34 bytes are too long.
    std::vector<unsigned char> vch33 = vchSecret, vch33Bad = vchSecret, vch34 = vchSecret;
    vch33.push_back(1);
    vch33Bad.push_back(2);
    vch34.push_back(1);
    vch34.push_back(1);
    std::string strAltered = FixtureSecretText(1);
    // Both letters belong to the Base58 alphabet, so the text still decodes and is refused for its
    // check. Choosing between two letters makes sure that the character really changes.
    strAltered[10] = strAltered[10] == 'a' ? 'b' : 'a';

    const CJsonValue invalid = MakeRPCError(-5, "Invalid private key");
    std::set<CKeyID> setKeysBefore;
    pwallet->ListKeyIDs(setKeysBefore);
    for (const std::string& strText : {
             // The same 33 bytes are accepted further down under the test version, so here the
             // version byte alone causes the refusal.
             SecretText(CBase58Secret::SECRET_KEY, vch33), // main network on the test network
             SecretText(CBase58Secret::SECRET_KEY_TEST, vch33Bad),
             SecretText(CBase58Secret::SECRET_KEY_TEST, vch34),
             SecretText(CBase58Secret::SECRET_KEY_TEST, std::vector<unsigned char>(31, 5)),
             // Secrets that name no key: 0, the order n, and above it (each in both forms).
             SecretText(CBase58Secret::SECRET_KEY_TEST, std::vector<unsigned char>(32, 0)),
             SecretText(CBase58Secret::SECRET_KEY_TEST, WithCompressedFlag(std::vector<unsigned char>(32, 0))),
             SecretText(CBase58Secret::SECRET_KEY_TEST, CurveOrderBytes()),
             SecretText(CBase58Secret::SECRET_KEY_TEST, WithCompressedFlag(std::vector<unsigned char>(32, 0xff))),
             strAltered,
             std::string("0OIl"),
             std::string(""),
         })
        EXPECT_EQ(ErrorOf("importprivkey", {CJsonValue(strText)}), invalid) << strText;
    {
        std::set<CKeyID> setKeys;
        pwallet->ListKeyIDs(setKeys);
        EXPECT_EQ(setKeys, setKeysBefore) << "a refused secret was stored";
    }
    // The test network's own forms pass.
    EXPECT_EQ(ErrorOf("importprivkey", {CJsonValue(SecretText(CBase58Secret::SECRET_KEY_TEST, vch33))}),
              CJsonValue());
    // 32 bytes without the flag stand for the uncompressed key, and blanks around the text do no
    // harm.
    EXPECT_EQ(ErrorOf("importprivkey",
                      {CJsonValue(" " + SecretText(CBase58Secret::SECRET_KEY_TEST, vchSecret) + " ")}),
              CJsonValue());
    EXPECT_EQ(ErrorOf("importprivkey", {CJsonValue(1)}), MakeRPCError(-1, "value is type int, expected str"));
    EXPECT_EQ(ErrorOf("importprivkey", {}),
              MakeRPCError(-1, "importprivkey <solvenarprivkey> [label]\n"
                               "Adds a private key (as returned by dumpprivkey) to your wallet."));
}

TEST_F(KeyExportImportTest, DumpRefusesWhatIsNoKnownKeyAddress)
{
    // The wallet holds key 2, so the refusal of strMainAddress, the same key in its main-network
    // form, is due to the network and not to a missing key.
    AddFixtureKey(2);
    const std::string strAddress = AddressOf(FixtureKeyId(2));
    std::string strAltered = strAddress;
    strAltered[5] = strAltered[5] == 'a' ? 'b' : 'a';
    const std::string strForeign = AddressOf(NewForeignDestination());
    // The address text depends on the value of this global at the moment it is made.
    fTestNetwork = false;
    const std::string strMainAddress = AddressOf(FixtureKeyId(2));
    fTestNetwork = true;

    struct
    {
        std::string strAddress;
        CJsonValue error;
    } const vCases[] = {
        {strAltered, MakeRPCError(-5, "Invalid Solvenar address")},
        {AddressOf(CScriptID(uint160(7))), MakeRPCError(-3, "Address does not refer to a key")},
        {strMainAddress, MakeRPCError(-3, "Address does not refer to a key")},
        {strForeign, MakeRPCError(-4, "Private key for address " + strForeign + " is not known")},
        // The text in the message is the caller's, surrounding blanks and all.
        {" " + strForeign, MakeRPCError(-4, "Private key for address  " + strForeign + " is not known")},
    };
    for (const auto& c : vCases)
        EXPECT_EQ(ErrorOf("dumpprivkey", {CJsonValue(c.strAddress)}), c.error) << c.strAddress;
}

TEST_F(KeyExportImportTest, ALockedWalletNeitherShowsNorTakesKeys)
{
    AddFixtureKey(2);
    {
        LOCK(pwallet->cs_wallet);
        ASSERT_TRUE(pwallet->EncryptWithPassphrase(LockedString("pass")));
    }
    const std::string strAddress = AddressOf(FixtureKeyId(2));
    // Key 2 is in the wallet, yet while the wallet is locked the reply is the same as for an
    // address whose key it never had.
    EXPECT_EQ(ErrorOf("dumpprivkey", {CJsonValue(strAddress)}),
              MakeRPCError(-4, "Private key for address " + strAddress + " is not known"));

    EXPECT_EQ(ErrorOf("importprivkey", {CJsonValue(FixtureSecretText(3)), CJsonValue("later")}),
              MakeRPCError(-4, "Error adding key to wallet"));
    // Only the key is refused. The label written before it stays, so a failed import still leaves
    // an entry in the address book.
    EXPECT_FALSE(pwallet->HasKey(std::get<CKeyID>(FixtureKeyId(3))));
    {
        LOCK(pwallet->cs_wallet);
        EXPECT_EQ(pwallet->mapAddressBook.at(FixtureKeyId(3)), "later") << "the label is set before the key";
    }
}
