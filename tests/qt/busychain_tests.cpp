// The window's periodic polls while a core thread holds the chain's lock for long (as the block
// handler does while it writes a block): they skip their tick instead of waiting, so the window
// goes on answering, and they catch up once the lock is free.
#include "guiwallettest.h"

#include "qt/clientmodel.h"
#include "qt/optionsmodel.h"
#include "qt/transactiontablemodel.h"
#include "qt/walletmodel.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "util/sync.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

class BusyChainTest : public guitest::GuiWalletModelTest
{
protected:
    void SetUp() override
    {
        GuiWalletTest::SetUp();
        StartWithMainTo(20);
        StoreAndReport(CoinbaseRecord(1));
        MakeModels();
    }
};

TEST_F(BusyChainTest, ThePollsSkipATickInsteadOfWaitingForTheChain)
{
    ClientModel clientModel(optionsModel.get());
    TransactionTableModel* table = walletModel->getTransactionTableModel();
    ASSERT_GT(table->rowCount(), 0);
    clientModel.updateTimer();
    QSignalSpy blocks(&clientModel, &ClientModel::numBlocksChanged);

    // A core thread takes the chain's lock, moves the tip and keeps the lock until the polls
    // have run (bounded: a poll that waits for it fails the test instead of hanging it).
    std::mutex mutex;
    std::condition_variable cond;
    bool fHeld = false, fPolled = false, fReleasedInTime = false;
    std::thread core([&] {
        LOCK(ChainState().cs_main);
        ChainState().nBestHeight = ChainState().nBestHeight + 1;
        std::unique_lock<std::mutex> lock(mutex);
        fHeld = true;
        cond.notify_all();
        fReleasedInTime = cond.wait_for(lock, std::chrono::seconds(20), [&] { return fPolled; });
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        cond.wait(lock, [&] { return fHeld; });
    }
    clientModel.updateTimer();
    walletModel->pollBalanceChanged();
    table->updateConfirmations();
    table->index(0, TransactionTableModel::Status).data();
    {
        std::lock_guard<std::mutex> lock(mutex);
        fPolled = true;
        cond.notify_all();
    }
    core.join();
    EXPECT_TRUE(fReleasedInTime) << "a poll waited for the chain's lock";
    EXPECT_EQ(blocks.count(), 0);

    // Free again: the next tick sees the new tip.
    clientModel.updateTimer();
    ASSERT_EQ(blocks.count(), 1);
    EXPECT_EQ(blocks.last()[0].toInt(), 21);
    {
        LOCK(ChainState().cs_main);
        ChainState().nBestHeight = 20;
    }
}

} // namespace
