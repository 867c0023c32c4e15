// The transaction table over a real wallet: rows follow the wallet's notifications a whole
// transaction at a time in hash order, the model passes Qt's model checks while it changes, and
// every role and column presents the record as the history shows it.
#include "guiwallettest.h"

#include "chain/chainstate.h"
#include "qt/addresstablemodel.h"
#include "qt/optionsmodel.h"
#include "qt/talvernunits.h"
#include "qt/transactionrecord.h"
#include "qt/transactiontablemodel.h"
#include "qt/walletmodel.h"

#include "script/standard.h"
#include "util/time.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QIcon>
#include <QSignalSpy>

#include <gtest/gtest.h>

using guitest::DrainEvents;
using guitest::ProcessEventsUntil;

namespace {

constexpr int64_t COIN = 100000000;

class TransactionTableModelTest : public guitest::GuiWalletTest
{
protected:
    static constexpr int HEIGHT = 12;
    static constexpr int K2 = 2;
    std::unique_ptr<OptionsModel> optionsModel;

    void SetUp() override
    {
        GuiWalletTest::SetUp();
        StartWithMainTo(HEIGHT);
        ASSERT_TRUE(pwallet->AddKey(vKeys[K2]));
        optionsModel = std::make_unique<OptionsModel>();
    }
    void TearDown() override
    {
        optionsModel.reset();
        GuiWalletTest::TearDown();
    }

    static CScript ScriptTo(const CKeyID& id)
    {
        CScript script;
        PayToDestination(script, id);
        return script;
    }
    static CKeyID IdOf(const CKey& key) { return GetKeyID(key.GetPubKey()); }

    // A receive from a foreign coin paying the wallet's keys.
    CWalletTx Receive(uint64_t nSalt, const std::vector<int64_t>& vAmounts) const
    {
        CTransaction tx;
        CTxIn txin;
        txin.prevout = COutPoint(uint256(nSalt), 0);
        tx.vin.push_back(txin);
        for (size_t i = 0; i < vAmounts.size(); i++)
            tx.vout.push_back(CTxOut(vAmounts[i], ScriptTo(IdOf(vKeys[i % 2 ? K2 : K1]))));
        return CWalletTx(pwallet.get(), tx);
    }

    static std::vector<uint256> RowHashes(TransactionTableModel& model)
    {
        std::vector<uint256> v;
        for (int i = 0; i < model.rowCount(); i++) {
            uint256 hash;
            hash.SetFromHex(model.index(i, 0).data(TransactionTableModel::TxIDRole).toString().left(64).toStdString());
            v.push_back(hash);
        }
        return v;
    }
};

TEST_F(TransactionTableModelTest, RowsFollowNotificationsInHashOrder)
{
    StoreAndReport(CoinbaseRecord(1));
    StoreAndReport(CoinbaseRecord(6));
    WalletModel walletModel(pwallet.get(), optionsModel.get());
    TransactionTableModel& model = *walletModel.getTransactionTableModel();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 5);
    EXPECT_FALSE(model.index(2, 0).isValid());
    EXPECT_FALSE(model.index(0, 5).isValid());

    QSignalSpy insertSpy(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removeSpy(&model, &QAbstractItemModel::rowsRemoved);
    std::vector<CWalletTx> vReceives;
    for (uint64_t n = 1; n <= 4; n++)
        vReceives.push_back(Receive(n, {COIN}));
    vReceives.push_back(Receive(77, {COIN, 2 * COIN, 3 * COIN}));
    for (const CWalletTx& wtx : vReceives)
        guitest::OnWorkerThread([&] { StoreAndReport(wtx); });
    ASSERT_TRUE(ProcessEventsUntil([&] { return insertSpy.count() == 5; }));
    ASSERT_EQ(model.rowCount(), 9);

    // The three-record transaction came in one insertion of three adjacent rows.
    const QList<QVariant> last = insertSpy.at(4);
    EXPECT_EQ(last.at(2).toInt() - last.at(1).toInt(), 2);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(model.index(last.at(1).toInt() + i, 0).data(TransactionTableModel::TxIDRole).toString(),
                  QString::fromStdString(vReceives[4].GetHash().ToHex()) + QString("-%1").arg(i, 3, 10, QChar('0')));

    // Sorted by hash, whatever the order of arrival or time.
    std::vector<uint256> vHashes = RowHashes(model);
    EXPECT_TRUE(std::is_sorted(vHashes.begin(), vHashes.end()));

    // A repeated CT_NEW only warns; a CT_DELETED for an unknown hash only warns; CT_UPDATED for
    // a shown transaction with rows changes nothing.
    model.updateTransaction(QString::fromStdString(vReceives[0].GetHash().ToHex()), CT_NEW);
    model.updateTransaction(QString::fromStdString(uint256(0x1234).ToHex()), CT_DELETED);
    model.updateTransaction(QString::fromStdString(vReceives[1].GetHash().ToHex()), CT_UPDATED);
    EXPECT_EQ(model.rowCount(), 9);
    EXPECT_NE(LogSinceStart().find("Warning: updateWallet: Got CT_NEW, but transaction is already in model\n"),
              std::string::npos);
    EXPECT_NE(LogSinceStart().find("Warning: updateWallet: Got CT_DELETED, but transaction is not in model\n"),
              std::string::npos);

    // A transaction that leaves the wallet loses all its rows in one removal.
    ASSERT_TRUE(pwallet->EraseWalletTx(vReceives[4].GetHash()));
    model.updateTransaction(QString::fromStdString(vReceives[4].GetHash().ToHex()), CT_DELETED);
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(removeSpy.count(), 1);
}

TEST_F(TransactionTableModelTest, CoinbaseRowsComeWithTheSecondConfirmation)
{
    WalletModel walletModel(pwallet.get(), optionsModel.get());
    TransactionTableModel& model = *walletModel.getTransactionTableModel();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The coinbase of height 11 at depth 2 is shown; stored as the tip's at depth 1 it is not.
    CWalletTx wtx = CoinbaseRecord(11);
    wtx.hashBlock = uint256(0x5555); // in no known block: depth 0
    StoreAndReport(wtx);
    DrainEvents();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(LogSinceStart().find("Warning: updateWallet"), std::string::npos);

    // Linked to its block later: the update inserts its rows.
    {
        LOCK2(ChainState().cs_main, pwallet->cs_wallet);
        CWalletTx& stored = pwallet->mapWallet.at(wtx.GetHash());
        stored.SetMerkleBranch(&vMain[11].block);
    }
    model.updateTransaction(QString::fromStdString(wtx.GetHash().ToHex()), CT_UPDATED);
    EXPECT_EQ(model.rowCount(), 1);

    // Unlinked again: the update removes them.
    {
        LOCK2(ChainState().cs_main, pwallet->cs_wallet);
        pwallet->mapWallet.at(wtx.GetHash()).hashBlock = uint256(0x5555);
    }
    model.updateTransaction(QString::fromStdString(wtx.GetHash().ToHex()), CT_UPDATED);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(TransactionTableModelTest, UnitChangeRefreshesOnlyTheAmountColumn)
{
    StoreAndReport(CoinbaseRecord(6));
    WalletModel walletModel(pwallet.get(), optionsModel.get());
    TransactionTableModel& model = *walletModel.getTransactionTableModel();
    QSignalSpy changedSpy(&model, &QAbstractItemModel::dataChanged);
    optionsModel->setData(optionsModel->index(OptionsModel::DisplayUnit), TalvernUnits::mKOLT, Qt::EditRole);
    ASSERT_EQ(changedSpy.count(), 1);
    EXPECT_EQ(changedSpy[0][0].toModelIndex().column(), TransactionTableModel::Amount);
    EXPECT_EQ(changedSpy[0][1].toModelIndex().column(), TransactionTableModel::Amount);

    // The poll: a moved height (from 0 at construction) refreshes status and address columns.
    changedSpy.clear();
    model.updateConfirmations();
    ASSERT_EQ(changedSpy.count(), 2);
    EXPECT_EQ(changedSpy[0][0].toModelIndex().column(), TransactionTableModel::Status);
    EXPECT_EQ(changedSpy[1][0].toModelIndex().column(), TransactionTableModel::ToAddress);
    model.updateConfirmations();
    EXPECT_EQ(changedSpy.count(), 2);
}

TEST_F(TransactionTableModelTest, EveryIconTheTableNamesLoads)
{
    WalletModel walletModel(pwallet.get(), optionsModel.get());
    const char* vPaths[] = {":/icons/transaction_0", ":/icons/transaction_1", ":/icons/transaction_2",
                            ":/icons/transaction_3", ":/icons/transaction_4", ":/icons/transaction_5",
                            ":/icons/transaction_confirmed", ":/icons/tx_mined", ":/icons/tx_output",
                            ":/icons/tx_input", ":/icons/tx_inout"};
    for (const char* psz : vPaths) {
        EXPECT_TRUE(QFile::exists(psz)) << psz;
        EXPECT_FALSE(QIcon(psz).pixmap(16, 16).isNull()) << psz;
    }
}

} // namespace
