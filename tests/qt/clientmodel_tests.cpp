// The client model over a node on the fixture chain: the block poll, the queued connection count,
// the node's texts and figures, the hash rate's age limit and the mining switch, which starts and
// stops the real miner threads (with no peer connected they wait and never hash).
#include "guiwallettest.h"

#include "qt/clientmodel.h"
#include "qt/optionsmodel.h"

#include "chain/chainstate.h"
#include "chain/status.h"
#include "mining/hashmeter.h"
#include "mining/miner.h"
#include "util/uisignals.h"
#include "util/version.h"
#include "wallet/mainwallet.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using guitest::DrainEvents;
using guitest::OnWorkerThread;
using guitest::ProcessEventsUntil;

namespace {

class ClientModelTest : public guitest::GuiWalletTest
{
protected:
    std::unique_ptr<OptionsModel> optionsModel;

    void SetUp() override
    {
        GuiWalletTest::SetUp();
        optionsModel = std::make_unique<OptionsModel>();
        ResetHashMeter();
    }

    void TearDown() override
    {
        SetGenerateState(false, nullptr);
        ProcessEventsUntil([] { return GetMinerThreadCount() == 0; });
        pwalletMain = nullptr;
        SetMinerProcessorCountForTest(0);
        ResetHashMeter();
        optionsModel.reset();
        GuiWalletTest::TearDown();
    }
};

TEST_F(ClientModelTest, ThePollReportsBlockChangesOnce)
{
    ASSERT_TRUE(StartNode());
    ClientModel model(optionsModel.get());
    QSignalSpy blocksSpy(&model, &ClientModel::numBlocksChanged);
    QSignalSpy miningSpy(&model, &ClientModel::miningChanged);

    // The genesis block alone, and no peer estimate: what the caches start with.
    model.updateTimer();
    EXPECT_EQ(blocksSpy.count(), 0);

    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, 4)));
    model.updateTimer();
    ASSERT_EQ(blocksSpy.count(), 1);
    EXPECT_EQ(blocksSpy[0][0].toInt(), 3);
    model.updateTimer();
    EXPECT_EQ(blocksSpy.count(), 1);

    // The peers' estimate alone changing: reported with the unchanged height.
    const int nEstimate = model.getNumBlocksOfPeers();
    {
        LOCK(ChainState().cs_main);
        for (int i = 0; i < 5; i++)
            ChainState().cPeerHeightFilter.input(nEstimate + 1000);
    }
    model.updateTimer();
    ASSERT_EQ(blocksSpy.count(), 2);
    EXPECT_EQ(blocksSpy[1][0].toInt(), 3);
    EXPECT_EQ(blocksSpy[1][1].toInt(), nEstimate + 1000);

    // Solo, with the miner off, the rate stays 0: nothing from the poll.
    EXPECT_EQ(miningSpy.count(), 0);
}

TEST_F(ClientModelTest, BlocksAtStartupAreTheFirstKnownHeight)
{
    ClientModel model(optionsModel.get());
    EXPECT_EQ(model.getNumBlocks(), -1);
    EXPECT_EQ(model.getNumBlocksAtStartup(), -1);
    EXPECT_FALSE(model.getLastBlockDate().isValid());
    EXPECT_EQ(model.getDifficulty(), 1.0);

    StartWithMainTo(10);
    EXPECT_EQ(model.getNumBlocksAtStartup(), 10);
    ASSERT_TRUE(ImportBlocks(Blocks(vMain, 11, 21)));
    EXPECT_EQ(model.getNumBlocks(), 20);
    EXPECT_EQ(model.getNumBlocksAtStartup(), 10);
}

TEST_F(ClientModelTest, TheNodesFiguresAndTexts)
{
    StartWithMainTo(20);
    ClientModel model(optionsModel.get());
    // Compact bits 0x1e0fffff: 65535 / 0x0fffff, one shift below 29 steps.
    EXPECT_DOUBLE_EQ(model.getDifficulty(), 65535.0 / 0x0fffff / 256.0);
    EXPECT_EQ(model.getLastBlockDate().toSecsSinceEpoch(), vMain[20].block.nTime);
    EXPECT_TRUE(model.isTestNet());
    EXPECT_EQ(model.getNumConnections(), 0);
    EXPECT_EQ(model.clientName(), "Wendrel");
    EXPECT_EQ(model.formatFullVersion().toStdString(), GetBuildVersionString());
    EXPECT_EQ(model.formatBuildDate(), "");
    EXPECT_FALSE(model.formatClientStartupTime().isEmpty());
    EXPECT_EQ(model.getStatusBarWarnings().toStdString(), GetWarnings("statusbar"));
    EXPECT_EQ(model.getOptionsModel(), optionsModel.get());
}

TEST_F(ClientModelTest, TheConnectionCountIsQueuedFromTheSocketThread)
{
    const size_t nSlots = coreUISignals.NotifyConnectionCountChanged.num_slots();
    {
        ClientModel model(optionsModel.get());
        QSignalSpy spy(&model, &ClientModel::numConnectionsChanged);
        OnWorkerThread([] { coreUISignals.NotifyConnectionCountChanged(3); });
        EXPECT_EQ(spy.count(), 0);
        ASSERT_TRUE(ProcessEventsUntil([&] { return spy.count() == 1; }));
        EXPECT_EQ(spy[0][0].toInt(), 3);
        // Blocks are left to the poll.
        coreUISignals.NotifyBlocksUpdated();
    }
    // Gone with the model.
    EXPECT_EQ(coreUISignals.NotifyConnectionCountChanged.num_slots(), nSlots);
    coreUISignals.NotifyConnectionCountChanged(4);
    DrainEvents();
}

TEST_F(ClientModelTest, TheHashRateIsZeroOnceItsMeasurementIsOverEightSecondsOld)
{
    ClientModel model(optionsModel.get());
    const int64_t nStart = 1700000000000LL;
    int64_t nNow = nStart;
    model.setClock([&] { return nNow; });
    nHashMeterStart = nStart;
    dMinerHashRate = 4321.9;

    struct Case
    {
        int64_t nAge;
        int nRate;
    } cases[] = {{0, 4321}, {8000, 4321}, {8001, 0}, {60000, 0}};
    for (const Case& c : cases) {
        nNow = nStart + c.nAge;
        EXPECT_EQ(model.getHashrate(), c.nRate) << c.nAge;
    }

    // The poll reports a change of the rate in solo type only.
    QSignalSpy miningSpy(&model, &ClientModel::miningChanged);
    nNow = nStart + 100;
    model.updateTimer();
    ASSERT_EQ(miningSpy.count(), 1);
    EXPECT_EQ(miningSpy[0][1].toInt(), 4321);
    model.updateTimer();
    EXPECT_EQ(miningSpy.count(), 1);
    model.setMining(ClientModel::PoolMining, false, 1, 77);
    ASSERT_EQ(miningSpy.count(), 2);
    nNow = nStart + 9000;
    model.updateTimer();
    EXPECT_EQ(miningSpy.count(), 2);
}

TEST_F(ClientModelTest, SoloMiningStartsAndStopsTheMinerThreads)
{
    StartWithMainTo(10);
    pwalletMain = pwallet.get();
    SetMinerProcessorCountForTest(1);
    mapArgValues.erase("-genproclimit");

    ClientModel model(optionsModel.get());
    QSignalSpy miningSpy(&model, &ClientModel::miningChanged);
    // The node starts with mining off, and so does the model.
    EXPECT_FALSE(model.isMining());
    EXPECT_EQ(model.getMiningType(), ClientModel::SoloMining);

    model.setMining(ClientModel::SoloMining, true, 1, 0);
    EXPECT_TRUE(fGenerateBlocks);
    EXPECT_TRUE(model.isMining());
    ASSERT_TRUE(ProcessEventsUntil([] { return GetMinerThreadCount() == 1; }));
    ASSERT_EQ(miningSpy.count(), 1);
    EXPECT_TRUE(miningSpy[0][0].toBool());

    // The same state again starts nothing more.
    model.setMining(ClientModel::SoloMining, true, 1, 0);
    EXPECT_EQ(GetMinerThreadCount(), 1);

    model.setMining(ClientModel::SoloMining, false, 1, 0);
    EXPECT_FALSE(fGenerateBlocks);
    ASSERT_TRUE(ProcessEventsUntil([] { return GetMinerThreadCount() == 0; }));
    EXPECT_FALSE(model.isMining());
}

TEST_F(ClientModelTest, PoolMiningNeverTouchesTheMinerThreads)
{
    ClientModel model(optionsModel.get());
    QSignalSpy miningSpy(&model, &ClientModel::miningChanged);
    model.setMining(ClientModel::PoolMining, true, 4, 1500);
    EXPECT_FALSE(fGenerateBlocks);
    EXPECT_EQ(GetMinerThreadCount(), 0);
    EXPECT_TRUE(model.isMining());
    EXPECT_EQ(model.getMiningType(), ClientModel::PoolMining);
    EXPECT_EQ(model.getMiningThreads(), 4);
    ASSERT_EQ(miningSpy.count(), 1);
    EXPECT_EQ(miningSpy[0][1].toInt(), 1500);

    // The pool settings are kept as given.
    model.setMiningServer("127.0.0.1");
    model.setMiningPort("9332");
    model.setMiningUsername("worker");
    model.setMiningPassword("secret");
    model.setMiningScanTime(15);
    model.setMiningDebug(true);
    EXPECT_EQ(model.getMiningServer(), "127.0.0.1");
    EXPECT_EQ(model.getMiningPort(), "9332");
    EXPECT_EQ(model.getMiningUsername(), "worker");
    EXPECT_EQ(model.getMiningPassword(), "secret");
    EXPECT_EQ(model.getMiningScanTime(), 15);
    EXPECT_TRUE(model.getMiningDebug());
}

} // namespace
