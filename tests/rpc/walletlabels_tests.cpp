// The address and label commands through the command table.

#include "rpc/walletlabels.h"
#include "common/walletreads.h"

#include "rpc/walletrpctest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace walletrpctest;

namespace {

// Calls the address and label commands by name and compares their replies with the wallet's
// address book. LabelOf reads that map directly, so a label is checked without relying on the
// commands under test. Several tests follow an account's current address, which getaccountaddress
// keeps returning until a payment or a move replaces it. The error defined here is the one
// expected wherever a locked wallet has used up its key pool.
const CJsonValue KEYPOOL_RAN_OUT = MakeRPCError(-12, "Error: Keypool ran out, please call keypoolrefill first");

class WalletLabelsTest : public WalletRPCTest
{
protected:
    void SetUp() override
    {
        WalletRPCTest::SetUp();
        StartWithMainTo(1);
    }

    std::string LabelOf(const std::string& strAddress)
    {
        LOCK(pwallet->cs_wallet);
        auto mi = pwallet->mapAddressBook.find(CBase58Address(strAddress).GetDestination());
        return mi == pwallet->mapAddressBook.end() ? "<none>" : mi->second;
    }

    // Encrypts the wallet and uses up the pool it gets.
    void LockWithEmptyPool()
    {
        // A failed ASSERT returns from this helper only, and the calling test would go on.
        ASSERT_TRUE(pwallet->EncryptWithPassphrase("secret"));
        LOCK(pwallet->cs_wallet);
        CPublicKey vchPubKey;
        // The assertion also ends the loop: a take that failed and left the pool as it was would
        // otherwise repeat forever.
        while (!wallettest::WalletPoolIndexes(*pwallet).empty())
            ASSERT_TRUE(pwallet->TakeKeyFromPool(vchPubKey, false));
    }
};

} // namespace

TEST_F(WalletLabelsTest, NewAddressesAreLabelledWithTheAccount)
{
    const std::string strDefault = Call("getnewaddress").GetStr();
    const std::string strSavings = Call("getnewaddress", {CJsonValue("savings")}).GetStr();
    EXPECT_NE(strDefault, strSavings);
    EXPECT_EQ(CBase58Address(strDefault).GetVersion(), CBase58Address::PUBKEY_ADDRESS_TEST);
    EXPECT_EQ(LabelOf(strDefault), "");
    EXPECT_EQ(LabelOf(strSavings), "savings");
    EXPECT_EQ(Call("getaccount", {CJsonValue(strSavings)}), CJsonValue("savings"));
    // The pool was topped up first (to -keypool + 1) and one key taken.
    EXPECT_EQ(wallettest::WalletPoolSize(*pwallet), 2u);

    EXPECT_EQ(ErrorOf("getnewaddress", {CJsonValue("*")}), MakeRPCError(-11, "Invalid account name"));
    EXPECT_EQ(ErrorOf("getnewaddress", {CJsonValue(1)}), MakeRPCError(-1, "value is type int, expected str"));
}

TEST_F(WalletLabelsTest, ALockedWalletHandsOutPoolKeysUntilTheyRunOut)
{
    ASSERT_TRUE(pwallet->EncryptWithPassphrase("secret"));
    // The two pool keys cover exactly the next two calls, and the third finds none, since a locked
    // wallet cannot make new ones. The count is asserted because the replies below rest on it.
    ASSERT_EQ(wallettest::WalletPoolSize(*pwallet), 2u);
    EXPECT_EQ(ErrorOf("getnewaddress"), CJsonValue());
    EXPECT_EQ(ErrorOf("getnewaddress", {CJsonValue("a")}), CJsonValue());
    EXPECT_EQ(ErrorOf("getnewaddress", {CJsonValue("b")}), KEYPOOL_RAN_OUT);
    EXPECT_EQ(ErrorOf("getaccountaddress", {CJsonValue("b")}), KEYPOOL_RAN_OUT);
}

TEST_F(WalletLabelsTest, AccountAddressIsRenewedAfterAPaymentOrAMove)
{
    const std::string strFirst = Call("getaccountaddress", {CJsonValue("rent")}).GetStr();
    EXPECT_EQ(Call("getaccountaddress", {CJsonValue("rent")}), CJsonValue(strFirst));
    EXPECT_EQ(LabelOf(strFirst), "rent");

    CTransaction tx;
    tx.vin.resize(1);
    tx.vin[0].prevout = COutPoint(uint256(9), 0);
    tx.vout.emplace_back(100, PayTo(CBase58Address(strFirst).GetDestination()));
    // The payment is in no block. Being in the wallet is enough for the address to count as used.
    StoreLoose(tx, 10);
    const std::string strSecond = Call("getaccountaddress", {CJsonValue("rent")}).GetStr();
    EXPECT_NE(strSecond, strFirst);

    // Moving the current address to another account gives the old one a new address.
    EXPECT_EQ(Call("setaccount", {CJsonValue(strSecond), CJsonValue("food")}), CJsonValue());
    EXPECT_EQ(LabelOf(strSecond), "food");
    const std::string strThird = Call("getaccountaddress", {CJsonValue("rent")}).GetStr();
    EXPECT_NE(strThird, strSecond);
    // Nor does the account fall back to its first address, which still carries the label "rent" at
    // this point.
    EXPECT_NE(strThird, strFirst);
    // An address that is not the account's current one just changes its label.
    EXPECT_EQ(Call("setaccount", {CJsonValue(strFirst)}), CJsonValue());
    EXPECT_EQ(LabelOf(strFirst), "");
    EXPECT_EQ(Call("getaccountaddress", {CJsonValue("rent")}), CJsonValue(strThird));

    EXPECT_EQ(ErrorOf("getaccountaddress", {CJsonValue("*")}), MakeRPCError(-11, "Invalid account name"));
}

TEST_F(WalletLabelsTest, SetAccountLabelsAnyValidAddress)
{
    const std::string strForeign = AddressOf(NewForeignDestination());
    const std::string strScript = AddressOf(CScriptID(uint160(42)));
    // Neither address belongs to the wallet; a label needs only an address that is valid on this
    // network.
    EXPECT_EQ(Call("setaccount", {CJsonValue(strForeign), CJsonValue("shop")}), CJsonValue());
    EXPECT_EQ(Call("setaccount", {CJsonValue(strScript), CJsonValue("shop")}), CJsonValue());
    EXPECT_EQ(LabelOf(strForeign), "shop");
    EXPECT_EQ(LabelOf(strScript), "shop");
    // Key ids before script ids, each ascending.
    const CJsonValue addresses = Call("getaddressesbyaccount", {CJsonValue("shop")});
    // The foreign address is a key id, so the script address comes second. The size is asserted
    // first so that index 1 exists.
    ASSERT_EQ(addresses.GetArray().size(), 2u);
    EXPECT_EQ(addresses.GetArray()[1], CJsonValue(strScript));

    fTestNetwork = false;
    const std::string strMain = AddressOf(NewForeignDestination());
    fTestNetwork = true;
    struct Case
    {
        const char* pszMethod;
        CJsonArray params;
        CJsonValue error;
    } cases[] = {
        {"setaccount", {CJsonValue(strMain), CJsonValue("x")}, MakeRPCError(-5, "Invalid Solvenar address")},
        {"setaccount", {CJsonValue("n1"), CJsonValue("x")}, MakeRPCError(-5, "Invalid Solvenar address")},
        // The address is checked before the account.
        {"setaccount", {CJsonValue("n1"), CJsonValue("*")}, MakeRPCError(-5, "Invalid Solvenar address")},
        {"setaccount", {CJsonValue(strForeign), CJsonValue("*")}, MakeRPCError(-11, "Invalid account name")},
        {"getaccount", {CJsonValue(strMain)}, MakeRPCError(-5, "Invalid Solvenar address")},
        {"getaddressesbyaccount", {CJsonValue("*")}, MakeRPCError(-11, "Invalid account name")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszMethod) + " " + WriteJson(CJsonValue(c.params)));
        EXPECT_EQ(ErrorOf(c.pszMethod, c.params), c.error);
    }
    // The refused call with "*" named this address too, so the old label shows that it changed
    // nothing.
    EXPECT_EQ(LabelOf(strForeign), "shop");
    // A valid address without an entry has the default account.
    EXPECT_EQ(Call("getaccount", {CJsonValue(AddressOf(NewForeignDestination()))}), CJsonValue(""));
}

TEST_F(WalletLabelsTest, SetAccountStopsBeforeRelabellingWhenTheOldAccountGetsNoKey)
{
    const std::string strCurrent = Call("getaccountaddress", {CJsonValue("rent")}).GetStr();
    // With the wallet locked and the pool empty, no new address can be had for "rent", and
    // setaccount needs one before it moves the current address away.
    LockWithEmptyPool();
    EXPECT_EQ(ErrorOf("setaccount", {CJsonValue(strCurrent), CJsonValue("food")}), KEYPOOL_RAN_OUT);
    // If the label were changed before the key was fetched, the error would leave "rent" without
    // its current address.
    EXPECT_EQ(LabelOf(strCurrent), "rent");
}

TEST_F(WalletLabelsTest, AddressesOfTheDefaultAccount)
{
    const std::string strMine = Call("getnewaddress").GetStr();
    const std::string strForeign = AddressOf(NewForeignDestination());
    // Without a second parameter the address gets the empty label, so the list below holds an own
    // and a foreign address alike.
    Call("setaccount", {CJsonValue(strForeign)});
    Call("getnewaddress", {CJsonValue("other")});
    CJsonValue addresses = Call("getaddressesbyaccount", {CJsonValue("")});
    std::vector<std::string> v;
    for (const CJsonValue& address : addresses.GetArray())
        v.push_back(address.GetStr());
    std::vector<std::string> vExpected = {strMine, strForeign};
    // The reply goes by destination, and which of the two comes first is not fixed here, so the
    // expected pair is sorted by the same comparison.
    std::sort(vExpected.begin(), vExpected.end(), [](const std::string& a, const std::string& b) {
        return CBase58Address(a).GetDestination() < CBase58Address(b).GetDestination();
    });
    EXPECT_EQ(v, vExpected);
}
