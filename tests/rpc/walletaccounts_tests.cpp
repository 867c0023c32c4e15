// The account helpers every wallet command shares.

#include "rpc/walletaccounts.h"
#include "common/walletreads.h"

#include "chain/chainstate.h"
#include "rpc/walletrpctest.h"

#include "wallet/walletrecords.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace walletrpctest;

namespace {

// Adds to the wallet fixture a look at the stored account record, and a way to compare a thrown
// RPC error as a plain value.
class WalletAccountsTest : public WalletRPCTest
{
protected:
    // Reads from the wallet file and not from memory, so the tests see what was really stored.
    // False means that there is no record for the account.
    bool ReadAccount(const std::string& strAccount, CAccountRecord& account)
    {
        CWalletDB walletdb("wallet.dat", "r");
        return walletdb.ReadAccountRecord(strAccount, account);
    }

    // Returns the thrown error object, or a null value when the call succeeds. A success still has
    // its effects on the wallet; only the address is dropped. The caller must hold cs_wallet.
    CJsonValue ErrorOfReceiveAddress(const std::string& strAccount, bool fForceNew)
    {
        AssertLockHeld(pwalletMain->cs_wallet);
        try {
            GetAccountReceiveAddress(strAccount, fForceNew);
        } catch (const CJsonValue& error) {
            return error;
        }
        return CJsonValue();
    }
};

} // namespace

TEST(AccountNameTest, OnlyTheLoneAsteriskIsRefused)
{
    // Names come back unchanged: empty, with spaces at either end, or with bytes beyond ASCII. An
    // asterisk is refused only when it is the whole name.
    for (const char* psz : {"", "**", " *", "* ", "savings", "Savings ", "\xc3\xa9t\xc3\xa9"})
        EXPECT_EQ(ParseAccountName(CJsonValue(psz)), psz);
    try {
        ParseAccountName(CJsonValue("*"));
        FAIL() << "\"*\" was accepted";
    } catch (const CJsonValue& error) {
        EXPECT_EQ(error, MakeRPCError(-11, "Invalid account name"));
    }
    // A wrong type is a std::runtime_error, not the JSON error object of a refused name, so the
    // two need different handlers.
    try {
        ParseAccountName(CJsonValue(7));
        FAIL() << "a number was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "value is type int, expected str");
    }
}

TEST_F(WalletAccountsTest, ReceiveAddressIsKeptUntilPaidThenRenewed)
{
    StartWithMainTo(1);
    // Held to the end of the test, so no other thread can take a key or change the address book
    // between two calls that are compared.
    LOCK2(ChainState().cs_main, pwallet->cs_wallet);
    AssertLockHeld(pwalletMain->cs_wallet); // the same wallet

    CAccountRecord account;
    EXPECT_FALSE(ReadAccount("savings", account));
    const CBase58Address first = GetAccountReceiveAddress("savings", false);
    ASSERT_TRUE(first.IsValid());
    EXPECT_EQ(first.GetVersion(), CBase58Address::PUBKEY_ADDRESS_TEST);
    EXPECT_EQ(pwallet->mapAddressBook.at(first.GetDestination()), "savings");
    ASSERT_TRUE(ReadAccount("savings", account));
    // The stored key must hash to the address that was handed out; otherwise a later call would
    // judge and return a different one.
    EXPECT_EQ(CBase58Address(CDestination(GetKeyID(account.vchPubKey))).ToString(), first.ToString());
    EXPECT_TRUE(pwallet->HasKey(GetKeyID(account.vchPubKey)));

    // Nothing paid it yet: the same address again. A foreign payment changes nothing.
    StoreLoose(CTransaction(), 1);
    EXPECT_EQ(GetAccountReceiveAddress("savings", false).ToString(), first.ToString());

    // A payment to it, in any output of any wallet transaction, uses it up.
    CTransaction tx;
    tx.vin.resize(1);
    // An arbitrary previous hash gives the transaction an input, so it differs from the empty one
    // stored above.
    tx.vin[0].prevout.hash = uint256(77);
    // The foreign output comes first, so a search that looked only at output 0 would miss the
    // payment to the account in output 1.
    tx.vout.emplace_back(5, PayTo(NewForeignDestination()));
    tx.vout.emplace_back(6, PayTo(first.GetDestination()));
    StoreLoose(tx, 2);
    const CBase58Address second = GetAccountReceiveAddress("savings", false);
    EXPECT_NE(second.ToString(), first.ToString());
    ASSERT_TRUE(ReadAccount("savings", account));
    EXPECT_EQ(CBase58Address(CDestination(GetKeyID(account.vchPubKey))).ToString(), second.ToString());
    // The used address keeps its label.
    EXPECT_EQ(pwallet->mapAddressBook.at(first.GetDestination()), "savings");
    EXPECT_EQ(pwallet->mapAddressBook.at(second.GetDestination()), "savings");

    // Forcing a new one replaces an unused key too.
    const CBase58Address third = GetAccountReceiveAddress("savings", true);
    EXPECT_NE(third.ToString(), second.ToString());
    // The forced key has also replaced the stored one: an unforced call now returns the third
    // address, not the second.
    EXPECT_EQ(GetAccountReceiveAddress("savings", false).ToString(), third.ToString());

    // The default account is an account like any other.
    const CBase58Address defaultAddress = GetAccountReceiveAddress("", false);
    EXPECT_EQ(pwallet->mapAddressBook.at(defaultAddress.GetDestination()), "");
}

TEST_F(WalletAccountsTest, StoredKeyOfAWrongLengthCountsAsAbsent)
{
    StartWithMainTo(1);
    LOCK2(ChainState().cs_main, pwallet->cs_wallet);
    AssertLockHeld(pwalletMain->cs_wallet); // the same wallet
    CAccountRecord bad;
    // A public key is 33 bytes compressed or 65 uncompressed, so 20 bytes cannot be one, even
    // though they start with the compressed prefix 0x02.
    bad.vchPubKey = CPublicKey(20, 0x02);
    {
        // The inner scope closes this database handle before the helper opens the wallet file for
        // itself.
        CWalletDB walletdb("wallet.dat");
        ASSERT_TRUE(walletdb.WriteAccountRecord("odd", bad));
    }
    const CBase58Address address = GetAccountReceiveAddress("odd", false);
    EXPECT_NE(address.GetDestination(), CDestination(GetKeyID(bad.vchPubKey)));
    CAccountRecord account;
    ASSERT_TRUE(ReadAccount("odd", account));
    // The bad record was overwritten with a usable key, not merely passed over.
    EXPECT_TRUE(IsValidPubKey(account.vchPubKey));
}

TEST_F(WalletAccountsTest, LockedWalletWithAnEmptyPoolWritesNothing)
{
    StartWithMainTo(1);
    ASSERT_TRUE(pwallet->EncryptWithPassphrase("secret"));
    LOCK2(ChainState().cs_main, pwallet->cs_wallet);
    AssertLockHeld(pwalletMain->cs_wallet); // the same wallet
    ASSERT_TRUE(pwallet->IsLocked());

    // Encryption left a fresh pool of two keys: they are handed out while locked.
    EXPECT_TRUE(GetAccountReceiveAddress("a", false).IsValid());
    EXPECT_TRUE(GetAccountReceiveAddress("b", false).IsValid());
    // Two accounts have used up the two keys, and a locked wallet cannot make more; the errors
    // below depend on this.
    ASSERT_TRUE(wallettest::WalletPoolIndexes(*pwallet).empty());
    // A copy, not a reference, so that it can show any entry added by the failing calls.
    const auto bookBefore = pwallet->mapAddressBook;

    EXPECT_EQ(ErrorOfReceiveAddress("c", false),
              MakeRPCError(-12, "Error: Keypool ran out, please call keypoolrefill first"));
    // A kept key needs no pool.
    EXPECT_EQ(ErrorOfReceiveAddress("a", false), CJsonValue());
    // Forcing asks for a new key even though "a" has an unused one, so it meets the empty pool
    // just as the new account "c" does.
    EXPECT_EQ(ErrorOfReceiveAddress("a", true),
              MakeRPCError(-12, "Error: Keypool ran out, please call keypoolrefill first"));
    CAccountRecord account;
    EXPECT_FALSE(ReadAccount("c", account));
    EXPECT_EQ(pwallet->mapAddressBook, bookBefore);
}

TEST_F(WalletAccountsTest, UnlockTestAndHelpSuffixFollowTheEncryptionState)
{
    const std::string strSuffix = "\nrequires wallet passphrase to be set with walletpassphrase first";
    // Turns the outcome into a value: null when the wallet may be used, the error object when it
    // may not.
    auto UnlockError = [] {
        try {
            RequireUnlockedWallet();
        } catch (const CJsonValue& error) {
            return error;
        }
        return CJsonValue();
    };
    {
        // The lock is confined to each block, so it is released before the wallet is encrypted or
        // unlocked in between.
        LOCK(pwallet->cs_wallet);
        EXPECT_EQ(PassphraseHelpSuffix(), "");
        EXPECT_EQ(UnlockError(), CJsonValue());
    }
    ASSERT_TRUE(pwallet->EncryptWithPassphrase("secret"));
    {
        LOCK(pwallet->cs_wallet);
        EXPECT_EQ(PassphraseHelpSuffix(), strSuffix);
        EXPECT_EQ(UnlockError(), MakeRPCError(-13, "Error: Please enter the wallet passphrase with walletpassphrase first."));
    }
    ASSERT_TRUE(pwallet->UnlockWithPassphrase("secret"));
    {
        LOCK(pwallet->cs_wallet);
        // The suffix depends on the wallet being encrypted, not on its being locked: it stays
        // after unlocking, while the error goes away.
        EXPECT_EQ(PassphraseHelpSuffix(), strSuffix);
        EXPECT_EQ(UnlockError(), CJsonValue());
    }
}
