// The address book: its "name" records and its signal follow every set and delete.

#include "wallet/wallettestfile.h"

#include "script/base58.h"
#include "script/standard.h"
#include "wallet/wallet.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

using namespace wallettest;

namespace {

// One firing of the signal, as a tuple so that a whole sequence can be compared at once.
typedef std::tuple<CDestination, std::string, bool, ChangeType> Notification;

class WalletAddressBookTest : public WalletFileTest
{
protected:
    std::vector<Notification> vNotifications;

    void SetUp() override
    {
        // The base has to run first, since its wallet is used on the next line. Connecting here
        // means that each set and delete in a test body is recorded in order.
        WalletFileTest::SetUp();
        pwallet->NotifyAddressBookChanged.connect([this](CWallet* pwalletIn, const CDestination& address,
                                                         const std::string& label, bool isMine,
                                                         ChangeType status) {
            EXPECT_EQ(pwalletIn, pwallet.get());
            // Fired with the wallet lock held, on this thread.
            EXPECT_TRUE(LockHeldByThisThread(pwallet->cs_wallet));
            vNotifications.emplace_back(address, label, isMine, status);
        });
    }

    // Looks in the wallet's file, not in mapAddressBook, so a test can tell a stored label from
    // one held in memory. False means that no record was read.
    bool ReadName(const CDestination& address, std::string& strLabel)
    {
        return ReadRecord(std::make_pair(std::string("name"), CBase58Address(address).ToString()), strLabel);
    }
};

TEST_F(WalletAddressBookTest, RecordsAndSignalsFollowSetAndDelete)
{
    // The wallet makes this key itself, while the foreign key is made outside and never added.
    // That is the difference the isMine flag reports.
    const CDestination mine = GetKeyID(pwallet->GenerateNewKey());
    CKey keyForeign;
    keyForeign.MakeNewKey(true);
    const CDestination foreign = GetKeyID(keyForeign.GetPubKey());

    LOCK(pwallet->cs_wallet);
    EXPECT_TRUE(pwallet->SetAddressBookEntry(mine, "savings"));
    EXPECT_TRUE(pwallet->SetAddressBookEntry(foreign, "shop"));
    // The same label again is still an update, and is written again.
    EXPECT_TRUE(pwallet->SetAddressBookEntry(foreign, "shop"));
    EXPECT_TRUE(pwallet->SetAddressBookEntry(mine, "rent"));

    std::string strLabel;
    ASSERT_TRUE(ReadName(mine, strLabel));
    EXPECT_EQ(strLabel, "rent");
    ASSERT_TRUE(ReadName(foreign, strLabel));
    EXPECT_EQ(strLabel, "shop");
    EXPECT_EQ(pwallet->mapAddressBook.size(), 2u);

    EXPECT_TRUE(pwallet->DeleteAddressBookEntry(foreign));
    EXPECT_FALSE(ReadName(foreign, strLabel));
    // Deleting an absent entry still notifies, with an empty label.
    EXPECT_TRUE(pwallet->DeleteAddressBookEntry(foreign));
    EXPECT_EQ(pwallet->mapAddressBook.size(), 1u);

    // Firings in call order: the first set of an address is CT_NEW, and later ones are CT_UPDATED
    // even when the label is the same.
    const std::vector<Notification> vExpected = {
        {mine, "savings", true, CT_NEW},      {foreign, "shop", false, CT_NEW},
        {foreign, "shop", false, CT_UPDATED}, {mine, "rent", true, CT_UPDATED},
        {foreign, "", false, CT_DELETED},     {foreign, "", false, CT_DELETED},
    };
    EXPECT_EQ(vNotifications, vExpected);
    // Four writes went to two record keys and one was erased, which leaves the record of mine.
    EXPECT_EQ(RecordCounts()["name"], 1);
}

TEST(WalletAddressBookNoFileTest, MapAndSignalChangeButNothingIsWritten)
{
    CWallet wallet;
    int nNotifications = 0;
    wallet.NotifyAddressBookChanged.connect(
        [&](CWallet*, const CDestination&, const std::string&, bool, ChangeType) { nNotifications++; });
    const CDestination address = CKeyID(uint160(5));
    LOCK(wallet.cs_wallet);
    // Without a file the result is false because nothing was stored, yet the map has changed and
    // the signal has fired. A false result therefore does not mean that the entry is absent.
    EXPECT_FALSE(wallet.SetAddressBookEntry(address, "x"));
    EXPECT_EQ(wallet.mapAddressBook.count(address), 1u);
    EXPECT_FALSE(wallet.DeleteAddressBookEntry(address));
    EXPECT_EQ(wallet.mapAddressBook.count(address), 0u);
    EXPECT_EQ(nNotifications, 2);
}

TEST(WalletAddressBookNoFileTest, LabelLookupTellsAnEmptyLabelFromNoEntry)
{
    CWallet wallet;
    const CDestination labelled = CKeyID(uint160(5));
    const CDestination unlabelled = CKeyID(uint160(6));
    const CDestination absent = CKeyID(uint160(7));
    LOCK(wallet.cs_wallet);
    // The results are ignored on purpose: without a file each set returns false although the map
    // takes the label.
    wallet.SetAddressBookEntry(labelled, "rent");
    wallet.SetAddressBookEntry(unlabelled, "");
    EXPECT_EQ(wallet.FindAddressLabel(labelled), std::optional<std::string>("rent"));
    // An empty label is a present value holding "", which callers must keep apart from nullopt.
    EXPECT_EQ(wallet.FindAddressLabel(unlabelled), std::optional<std::string>(""));
    EXPECT_EQ(wallet.FindAddressLabel(absent), std::nullopt);
    // The entry leaves the map even though no record can be erased, so the lookup then finds
    // nothing.
    wallet.DeleteAddressBookEntry(labelled);
    EXPECT_EQ(wallet.FindAddressLabel(labelled), std::nullopt);
}

} // namespace
