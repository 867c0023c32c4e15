// The wallet model on a real wallet over the fixture chain: balances and counts reach the GUI
// thread as queued changes, the poll acts only on a new height, encryption, unlocking and the
// unlock context, backup, address validation and the checks of sending.
#include "guiwallettest.h"

#include "chain/chainstate.h"
#include "qt/addresstablemodel.h"
#include "qt/optionsmodel.h"
#include "qt/walletmodel.h"
#include "wallet/walletsettings.h"

#include "util/network.h"

#include <QSignalSpy>
#include <QThread>

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

using guitest::DrainEvents;
using guitest::OnWorkerThread;
using guitest::ProcessEventsUntil;

namespace {

const LockedString strPass("correct horse");

class WalletModelTest : public guitest::GuiWalletTest
{
protected:
    static constexpr int HEIGHT = 60;
    std::unique_ptr<OptionsModel> optionsModel;

    void SetUp() override
    {
        GuiWalletTest::SetUp();
        StartWithMainTo(HEIGHT);
        optionsModel = std::make_unique<OptionsModel>();
    }

    void TearDown() override
    {
        optionsModel.reset();
        nTransactionFee = 0;
        GuiWalletTest::TearDown();
    }
};

TEST_F(WalletModelTest, TransactionFromAWorkerThreadArrivesAsOneChangeOfEach)
{
    WalletModel model(pwallet.get(), optionsModel.get());
    QSignalSpy balanceSpy(&model, &WalletModel::balanceChanged);
    QSignalSpy countSpy(&model, &WalletModel::numTransactionsChanged);
    QThread* pEmittingThread = nullptr;
    QObject::connect(
        &model, &WalletModel::balanceChanged, &model, [&] { pEmittingThread = QThread::currentThread(); },
        Qt::DirectConnection);

    // The coinbase of height 6 (K1) is 54 blocks deep: mature and spendable.
    const CWalletTx wtx = CoinbaseRecord(6);
    OnWorkerThread([&] { StoreAndReport(wtx); });
    // Nothing changes on the worker thread: the change is queued.
    EXPECT_EQ(balanceSpy.count(), 0);

    ASSERT_TRUE(ProcessEventsUntil([&] { return countSpy.count() >= 1; }));
    DrainEvents();
    ASSERT_EQ(balanceSpy.count(), 1);
    ASSERT_EQ(countSpy.count(), 1);
    EXPECT_EQ(pEmittingThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(balanceSpy[0][0].toLongLong(), wtx.vout[0].nValue);
    EXPECT_EQ(balanceSpy[0][1].toLongLong(), 0);
    EXPECT_EQ(balanceSpy[0][2].toLongLong(), 0);
    EXPECT_EQ(countSpy[0][0].toInt(), 1);
    EXPECT_NE(LogSinceStart().find("NotifyTransactionChanged " + wtx.GetHash().ToHex() + " status=0\n"),
              std::string::npos);

    // The same transaction reported again changes neither: nothing is emitted.
    OnWorkerThread([&] { pwallet->ReportTransactionUpdated(wtx.GetHash()); });
    DrainEvents();
    EXPECT_EQ(balanceSpy.count(), 1);
    EXPECT_EQ(countSpy.count(), 1);
}

TEST_F(WalletModelTest, TheHandlersGoWithTheModel)
{
    const size_t nTx = pwallet->NotifyTransactionChanged.num_slots();
    const size_t nBook = pwallet->NotifyAddressBookChanged.num_slots();
    const size_t nStatus = pwallet->NotifyKeyStoreStatusChanged.num_slots();
    {
        WalletModel model(pwallet.get(), optionsModel.get());
        EXPECT_EQ(pwallet->NotifyTransactionChanged.num_slots(), nTx + 1);
        EXPECT_EQ(pwallet->NotifyAddressBookChanged.num_slots(), nBook + 1);
        EXPECT_EQ(pwallet->NotifyKeyStoreStatusChanged.num_slots(), nStatus + 1);
        // An address-book change is logged on the thread that made it and queued.
        const std::string strAddress = ForeignAddress(9);
        OnWorkerThread([&] {
            LOCK(pwallet->cs_wallet);
            pwallet->SetAddressBookEntry(CBase58Address(strAddress).GetDestination(), "nine");
        });
        ASSERT_TRUE(ProcessEventsUntil([&] { return model.getAddressTableModel()->rowCount() == 1; }));
        EXPECT_NE(
            LogSinceStart().find("NotifyAddressBookChanged " + strAddress + " nine isMine=0 status=0\n"),
            std::string::npos);
    }
    EXPECT_EQ(pwallet->NotifyTransactionChanged.num_slots(), nTx);
    EXPECT_EQ(pwallet->NotifyAddressBookChanged.num_slots(), nBook);
    EXPECT_EQ(pwallet->NotifyKeyStoreStatusChanged.num_slots(), nStatus);
    // The wallet changing afterwards reaches no model.
    StoreAndReport(CoinbaseRecord(6));
    DrainEvents();
}

TEST_F(WalletModelTest, PollReadsTheBalancesOnlyWhenTheHeightChanged)
{
    WalletModel model(pwallet.get(), optionsModel.get());
    QSignalSpy balanceSpy(&model, &WalletModel::balanceChanged);

    // A record stored without a notification: only a new height makes the poll look.
    {
        LOCK2(ChainState().cs_main, pwallet->cs_wallet);
        CWalletTx& stored = pwallet->mapWallet[CoinbaseRecord(1).GetHash()];
        stored = CoinbaseRecord(1);
        stored.AttachToWallet(pwallet.get());
    }
    // The first poll sees height 60 where the cache holds 0.
    model.pollBalanceChanged();
    ASSERT_EQ(balanceSpy.count(), 1);
    EXPECT_EQ(balanceSpy[0][0].toLongLong(), CoinbaseRecord(1).vout[0].nValue);

    // Same height: no balance query, even though the balance changed meanwhile.
    {
        LOCK2(ChainState().cs_main, pwallet->cs_wallet);
        CWalletTx& stored = pwallet->mapWallet[CoinbaseRecord(11).GetHash()];
        stored = CoinbaseRecord(11);
        stored.AttachToWallet(pwallet.get());
    }
    model.pollBalanceChanged();
    EXPECT_EQ(balanceSpy.count(), 1);

    // A new block: the change is reported.
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, HEIGHT + 1, HEIGHT + 2)));
    model.pollBalanceChanged();
    ASSERT_EQ(balanceSpy.count(), 2);
    EXPECT_EQ(balanceSpy[1][0].toLongLong(),
              CoinbaseRecord(1).vout[0].nValue + CoinbaseRecord(11).vout[0].nValue);

    // A new height with unchanged balances emits nothing.
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, HEIGHT + 2, HEIGHT + 3)));
    model.pollBalanceChanged();
    EXPECT_EQ(balanceSpy.count(), 2);
}

TEST_F(WalletModelTest, EncryptLockAndUnlockThroughTheUnlockSlot)
{
    WalletModel model(pwallet.get(), optionsModel.get());
    QSignalSpy statusSpy(&model, &WalletModel::encryptionStatusChanged);
    EXPECT_EQ(model.getEncryptionStatus(), WalletModel::Unencrypted);

    // Never decrypted: false with the flag off.
    EXPECT_FALSE(model.setWalletEncrypted(false, strPass));
    ASSERT_TRUE(model.setWalletEncrypted(true, strPass));
    EXPECT_EQ(model.getEncryptionStatus(), WalletModel::Locked);
    DrainEvents();
    ASSERT_EQ(statusSpy.count(), 1);
    EXPECT_EQ(statusSpy[0][0].toInt(), WalletModel::Locked);

    EXPECT_FALSE(model.setWalletLocked(false, LockedString("wrong")));
    ASSERT_TRUE(model.setWalletLocked(false, strPass));
    EXPECT_EQ(model.getEncryptionStatus(), WalletModel::Unlocked);
    DrainEvents();
    ASSERT_TRUE(model.setWalletLocked(true));
    DrainEvents();
    // Locking a locked wallet again: the key store reports it, but the status did not change.
    model.setWalletLocked(true);
    DrainEvents();
    ASSERT_EQ(statusSpy.count(), 3);
    EXPECT_EQ(statusSpy[1][0].toInt(), WalletModel::Unlocked);
    EXPECT_EQ(statusSpy[2][0].toInt(), WalletModel::Locked);

    // The status is read when the queued call runs: an unlock and a lock before it emit nothing.
    model.setWalletLocked(false, strPass);
    model.setWalletLocked(true);
    DrainEvents();
    EXPECT_EQ(statusSpy.count(), 3);
}

TEST_F(WalletModelTest, UnlockContextRelocksExactlyOnce)
{
    ASSERT_TRUE(pwallet->EncryptWithPassphrase(strPass));
    WalletModel model(pwallet.get(), optionsModel.get());

    int nUnlockRequests = 0;
    bool fUserUnlocks = true;
    // The window's unlock dialog, as a test slot: runs inside requestUnlock.
    QObject::connect(
        &model, &WalletModel::requireUnlock, &model,
        [&] {
            nUnlockRequests++;
            if (fUserUnlocks) model.setWalletLocked(false, strPass);
        },
        Qt::DirectConnection);
    int nLocks = 0;
    boost::signals2::scoped_connection counter = pwallet->NotifyKeyStoreStatusChanged.connect(
        [&](CCryptoKeyStore* store) { nLocks += store->IsLocked() ? 1 : 0; });

    {
        WalletModel::UnlockContext ctx = model.requestUnlock();
        EXPECT_EQ(nUnlockRequests, 1);
        EXPECT_TRUE(ctx.isValid());
        EXPECT_FALSE(pwallet->IsLocked());
        {
            // The copy takes the relock over; the source's end relocks nothing.
            WalletModel::UnlockContext copy(ctx);
            EXPECT_TRUE(copy.isValid());
            {
                WalletModel::UnlockContext second = model.requestUnlock();
                // Unlocked already: no request, and this context never relocks.
                EXPECT_EQ(nUnlockRequests, 1);
                EXPECT_TRUE(second.isValid());
            }
            EXPECT_FALSE(pwallet->IsLocked());
            WalletModel::UnlockContext assigned(nullptr, false, false);
            assigned = copy;
        }
        // The copies have ended: the last one to hold the relock locked the wallet once.
        EXPECT_TRUE(pwallet->IsLocked());
        EXPECT_EQ(nLocks, 1);
    }
    // The original's end calls nothing.
    EXPECT_EQ(nLocks, 1);

    // The user cancels: an invalid context whose end calls nothing.
    fUserUnlocks = false;
    {
        WalletModel::UnlockContext ctx = model.requestUnlock();
        EXPECT_EQ(nUnlockRequests, 2);
        EXPECT_FALSE(ctx.isValid());
    }
    EXPECT_EQ(nLocks, 1);
}

TEST_F(WalletModelTest, RequestUnlockOnAPlainWalletAsksNothing)
{
    WalletModel model(pwallet.get(), optionsModel.get());
    QSignalSpy requestSpy(&model, &WalletModel::requireUnlock);
    {
        WalletModel::UnlockContext ctx = model.requestUnlock();
        EXPECT_TRUE(ctx.isValid());
    }
    EXPECT_EQ(requestSpy.count(), 0);
    EXPECT_EQ(model.getEncryptionStatus(), WalletModel::Unencrypted);
}

TEST_F(WalletModelTest, ChangePassphraseLeavesTheWalletLocked)
{
    ASSERT_TRUE(pwallet->EncryptWithPassphrase(strPass));
    WalletModel model(pwallet.get(), optionsModel.get());
    const LockedString strNew("battery staple");

    ASSERT_TRUE(model.setWalletLocked(false, strPass));
    EXPECT_FALSE(model.changePassphrase(LockedString("wrong"), strNew));
    EXPECT_EQ(model.getEncryptionStatus(), WalletModel::Locked);

    ASSERT_TRUE(model.setWalletLocked(false, strPass));
    EXPECT_TRUE(model.changePassphrase(strPass, strNew));
    EXPECT_EQ(model.getEncryptionStatus(), WalletModel::Locked);
    EXPECT_FALSE(model.setWalletLocked(false, strPass));
    EXPECT_TRUE(model.setWalletLocked(false, strNew));
}

TEST_F(WalletModelTest, BackupCopiesTheWalletFileOnce)
{
    WalletModel model(pwallet.get(), optionsModel.get());
    const boost::filesystem::path pathCopy = dbtest::SideDirectory() / "backup.dat";
    ASSERT_TRUE(model.backupWallet(QString::fromStdString(pathCopy.string())));
    EXPECT_TRUE(boost::filesystem::exists(pathCopy));
    // An existing file is never replaced.
    EXPECT_FALSE(model.backupWallet(QString::fromStdString(pathCopy.string())));
}

TEST_F(WalletModelTest, ValidateAddressFollowsTheNetwork)
{
    WalletModel model(pwallet.get(), optionsModel.get());
    const std::string strTest = AddressOf(vKeys[K1]);
    // 19 and 21 data bytes with a valid checksum.
    CBase58Payload short19, long21;
    short19.SetData(113, std::vector<unsigned char>(19, 1));
    long21.SetData(113, std::vector<unsigned char>(21, 1));
    std::string strScript = CBase58Address(CScriptID(uint160(7))).ToString();
    std::string strCorrupt = strTest;
    strCorrupt.back() = strCorrupt.back() == 'a' ? 'b' : 'a';

    struct Case
    {
        std::string strAddress;
        bool fTestNet;
        bool fValid;
    } cases[] = {
        {strTest, true, true},
        {strScript, true, true},
        {strTest, false, false},
        {strCorrupt, true, false},
        {"", true, false},
        {"not an address", true, false},
        {short19.ToString(), true, false},
        {long21.ToString(), true, false},
    };
    for (const Case& c : cases) {
        fTestNetwork = c.fTestNet;
        EXPECT_EQ(model.validateAddress(QString::fromStdString(c.strAddress)), c.fValid)
            << c.strAddress << " on " << (c.fTestNet ? "test" : "main");
    }
    fTestNetwork = true;
    // A main-network address is invalid on the test network.
    fTestNetwork = false;
    const std::string strMain = AddressOf(vKeys[K1]);
    fTestNetwork = true;
    EXPECT_FALSE(model.validateAddress(QString::fromStdString(strMain)));
}

} // namespace
