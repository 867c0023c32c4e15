// validateaddress and addmultisigaddress: the members of the description, the redeem script byte
// for byte, and every refusal, none of which leaves anything in the wallet.

#include "rpc/addresscommands.h"

#include "rpc/walletrpctest.h"

#include "util/strencodings.h"

#include <gtest/gtest.h>

using namespace walletrpctest;

namespace {

// Call returns a command's result and ErrorOf its error object, or a null value when the command
// succeeds. Keys are named by their index in vKeys, and the tests add to the wallet only those it
// is meant to know.
class AddressCommandsTest : public WalletRPCTest
{
protected:
    // Reads the key from the fixture and not from the wallet, so it also serves for a key that was
    // never added.
    std::string PubKeyHex(int n) const { return BytesToHex(vKeys.at(n).GetPubKey()); }

    // Script addresses in the address book.
    size_t ScriptCount() const
    {
        LOCK(pwallet->cs_wallet);
        size_t n = 0;
        for (const auto& item : pwallet->mapAddressBook)
            if (std::holds_alternative<CScriptID>(item.first)) n++;
        return n;
    }
};

} // namespace

TEST_F(AddressCommandsTest, ValidateaddressDescribesWhatStandsBehindAnAddress)
{
    AddFixtureKey(0);
    AddFixtureKey(1);
    const CDestination foreign = NewForeignDestination();
    SetLabel(foreign, "friend");
    // An address is encoded for the network the flag names at that moment, so the flag is off just
    // while strMainNet is made and on again before the calls, which must see the test network.
    fTestNetwork = false;
    const std::string strMainNet = AddressOf(FixtureKeyId(1));
    fTestNetwork = true;

    // Text that is no valid address gives an ordinary result with isvalid alone, not an error
    // reply.
    EXPECT_EQ(WriteJson(Call("validateaddress", {CJsonValue(strMainNet)})), "{\"isvalid\":false}");
    EXPECT_EQ(WriteJson(Call("validateaddress", {CJsonValue("nonsense")})), "{\"isvalid\":false}");
    // Spaces around the address are dropped and the reply shows it without them. The wallet lacks
    // this key, so isscript, pubkey and iscompressed are left out.
    EXPECT_EQ(WriteJson(Call("validateaddress", {CJsonValue(" " + AddressOf(foreign) + " ")})),
              "{\"isvalid\":true,\"address\":\"" + AddressOf(foreign) +
                  "\",\"ismine\":false,\"account\":\"friend\"}");
    EXPECT_EQ(WriteJson(Call("validateaddress", {CJsonValue(AddressOf(FixtureKeyId(0)))})),
              "{\"isvalid\":true,\"address\":\"" + AddressOf(FixtureKeyId(0)) +
                  "\",\"ismine\":true,\"isscript\":false,\"pubkey\":\"" + PubKeyHex(0) +
                  "\",\"iscompressed\":false}");
    const CJsonValue compressed = Call("validateaddress", {CJsonValue(AddressOf(FixtureKeyId(1)))});
    EXPECT_EQ(compressed["pubkey"].GetStr().size(), 66u);
    EXPECT_EQ(compressed["iscompressed"], CJsonValue(true));
    EXPECT_EQ(
        ErrorOf("validateaddress", {}),
        MakeRPCError(-1, "validateaddress <solvenaraddress>\nReturn information about <solvenaraddress>."));
}

TEST_F(AddressCommandsTest, AMultisigAddressDescribesItsMembersInOrder)
{
    // Only keys 2 and 3 are added, since an address can stand for a key only if the wallet can
    // supply the full public key.
    AddFixtureKey(2);
    AddFixtureKey(3);
    // K2 by its address (the wallet knows its key), K3 by address too, K4 by its public key.
    const CJsonValue keys = CJsonArray{CJsonValue(AddressOf(FixtureKeyId(3))),
                                       CJsonValue(AddressOf(FixtureKeyId(2))), CJsonValue(PubKeyHex(4))};
    const std::string strAddress =
        Call("addmultisigaddress", {CJsonValue(2), keys, CJsonValue("joint")}).GetStr();

    // The keys go in as they were passed: 3, 2, 4. The address is a hash of this script, so
    // sorting them would give a different address.
    CScript expected;
    expected << OP_2 << vKeys[3].GetPubKey() << vKeys[2].GetPubKey() << vKeys[4].GetPubKey() << OP_3
             << OP_CHECKMULTISIG;
    EXPECT_EQ(strAddress, AddressOf(GetScriptID(expected)));
    EXPECT_EQ(CBase58Address(strAddress).GetVersion(), CBase58Address::SCRIPT_ADDRESS_TEST);

    // ismine is true though this test never adds key 4, and the addresses come back in script
    // order.
    EXPECT_EQ(WriteJson(Call("validateaddress", {CJsonValue(strAddress)})),
              "{\"isvalid\":true,\"address\":\"" + strAddress +
                  "\",\"ismine\":true,\"isscript\":true,\"script\":\"multisig\",\"addresses\":[\"" +
                  AddressOf(FixtureKeyId(3)) + "\",\"" + AddressOf(FixtureKeyId(2)) + "\",\"" +
                  AddressOf(FixtureKeyId(4)) + "\"],\"sigsrequired\":2,\"account\":\"joint\"}");

    // 1-of-1 is not the key's own address; a key given twice is written twice.
    const std::string strOne =
        Call("addmultisigaddress", {CJsonValue(1), CJsonValue(CJsonArray{CJsonValue(PubKeyHex(4))})})
            .GetStr();
    EXPECT_NE(strOne, AddressOf(FixtureKeyId(4)));
    {
        // With no account argument the address is still entered in the book, under an empty label;
        // at() would throw if the entry were missing.
        LOCK(pwallet->cs_wallet);
        EXPECT_EQ(pwallet->mapAddressBook.at(CBase58Address(strOne).GetDestination()), "");
    }
    const std::string strTwice =
        Call("addmultisigaddress",
             {CJsonValue(2), CJsonValue(CJsonArray{CJsonValue(PubKeyHex(4)), CJsonValue(PubKeyHex(4))})})
            .GetStr();
    CScript twice;
    twice << OP_2 << vKeys[4].GetPubKey() << vKeys[4].GetPubKey() << OP_2 << OP_CHECKMULTISIG;
    EXPECT_EQ(strTwice, AddressOf(GetScriptID(twice)));
}

TEST_F(AddressCommandsTest, EveryRefusalComesBeforeAnythingIsStored)
{
    AddFixtureKey(2);
    // Key 4 is never added, so the wallet has no public key for this address.
    const std::string strUnknown = AddressOf(FixtureKeyId(4));
    const std::string strHex32(64, 'a');
    const std::string strScript = AddressOf(CScriptID(uint160(5)));
    // The same key seventeen times: the limit of 16 counts entries, not different keys.
    CJsonArray vSeventeen;
    for (int i = 0; i < 17; i++)
        vSeventeen.push_back(CJsonValue(PubKeyHex(4)));
    CJsonArray vSixteen(vSeventeen.begin(), vSeventeen.end() - 1);
    auto Keys = [](std::initializer_list<std::string> l) {
        CJsonArray v;
        for (const std::string& s : l)
            v.push_back(CJsonValue(s));
        return CJsonValue(v);
    };
    // The rows with 17 keys require 1 and 17 of them, no more than are supplied, so what stops
    // them is the limit. The 02 row has the length and prefix of a compressed key and is still
    // refused, while the 64 digits of strHex32 are only 32 bytes, one too few. The last two rows
    // fail on type: a number among the keys, then a string as the count.
    struct
    {
        CJsonArray params;
        CJsonValue error;
    } const vCases[] = {
        {{CJsonValue(0), Keys({PubKeyHex(4)})},
         MakeRPCError(-1, "a multisignature address must require at least one key to redeem")},
        {{CJsonValue(3), Keys({PubKeyHex(4), PubKeyHex(2)})},
         MakeRPCError(-1, "not enough keys supplied (got 2 keys, but need at least 3 to redeem)")},
        // A count past 32 bits is compared and shown whole: never taken as 1 of 3.
        {{CJsonValue(static_cast<int64_t>(4294967297LL)), Keys({PubKeyHex(4), PubKeyHex(2), PubKeyHex(4)})},
         MakeRPCError(-1, "not enough keys supplied (got 3 keys, but need at least 4294967297 to redeem)")},
        {{CJsonValue(1), CJsonValue(vSeventeen)},
         MakeRPCError(-8, "Number of addresses involved in the multisignature address creation > 16")},
        {{CJsonValue(17), CJsonValue(vSeventeen)},
         MakeRPCError(-8, "Number of addresses involved in the multisignature address creation > 16")},
        {{CJsonValue(1), Keys({strUnknown})},
         MakeRPCError(-1, "no full public key for address " + strUnknown)},
        {{CJsonValue(1), Keys({strScript})}, MakeRPCError(-1, strScript + " does not refer to a key")},
        {{CJsonValue(1), Keys({PubKeyHex(2), strHex32})},
         MakeRPCError(-1, " Invalid public key: " + strHex32)},
        {{CJsonValue(1), Keys({"02" + std::string(64, '0')})},
         MakeRPCError(-1, " Invalid public key: 02" + std::string(64, '0'))},
        {{CJsonValue(1), Keys({"zz"})}, MakeRPCError(-1, " Invalid public key: zz")},
        {{CJsonValue(1), Keys({PubKeyHex(2)}), CJsonValue("*")}, MakeRPCError(-11, "Invalid account name")},
        {{CJsonValue(1), CJsonValue(CJsonArray{CJsonValue(5)})},
         MakeRPCError(-1, "value is type int, expected str")},
        {{CJsonValue("1"), Keys({PubKeyHex(2)})}, MakeRPCError(-1, "value is type str, expected int")},
    };
    for (const auto& c : vCases)
        EXPECT_EQ(ErrorOf("addmultisigaddress", c.params), c.error) << WriteJson(c.error);
    EXPECT_EQ(ScriptCount(), 0u) << "a refused request left a script address behind";

    // The node stays up and sixteen keys still work; the same key by hex works where the
    // unknown address did not.
    EXPECT_EQ(ErrorOf("addmultisigaddress", {CJsonValue(16), CJsonValue(vSixteen)}), CJsonValue());
    EXPECT_EQ(ErrorOf("addmultisigaddress", {CJsonValue(1), Keys({PubKeyHex(4)})}), CJsonValue());
    // One address from the sixteen keys and one from the single key: their scripts differ, so they
    // are two entries.
    EXPECT_EQ(ScriptCount(), 2u);
}
