// The mining page against a real child process: the stand-in pool miner (tests/qt/standinminerd)
// plays a scenario, found on PATH as "minerd". Scenarios that must be read in stages wait for a
// file that the test creates once it has seen the page act on what came before. Solo mining
// switches the node's real miner threads (with no peer connected they wait and never hash).
#include "guiwallettest.h"
#include "guitestenv.h"

#include "qt/clientmodel.h"
#include "qt/miningpage.h"
#include "qt/optionsmodel.h"

#include "common/tempdir.h"
#include "mining/hashmeter.h"
#include "mining/miner.h"
#include "wallet/mainwallet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>

using guitest::DrainEvents;
using guitest::ProcessEventsUntil;

namespace {

const QString kStandInDir = QStringLiteral(SOLVENAR_STANDIN_MINERD_DIR);
const char* const kStamp = "[2013-05-04 21:07:09] ";

class MiningPageTest : public guitest::GuiWalletTest
{
protected:
    std::unique_ptr<OptionsModel> optionsModel;
    std::unique_ptr<ClientModel> clientModel;
    std::unique_ptr<MiningPage> page;
    std::optional<CScopedEnv> pathEnv;
    std::optional<CScopedEnv> scenarioEnv;
    QString scenarioFile;

    void SetUp() override
    {
        GuiWalletTest::SetUp();
        ResetHashMeter();
        scenarioFile = GuiTestDirectory() + "/scenario";
        pathEnv.emplace("PATH", kStandInDir.toUtf8().constData());
        scenarioEnv.emplace("SOLVENAR_MINERD_SCENARIO", scenarioFile.toUtf8().constData());
        optionsModel = std::make_unique<OptionsModel>();
        clientModel = std::make_unique<ClientModel>(optionsModel.get());
        page = std::make_unique<MiningPage>();
        page->setModel(clientModel.get());
        page->show();
    }

    void TearDown() override
    {
        page.reset();
        clientModel.reset();
        optionsModel.reset();
        SetGenerateState(false, nullptr);
        ProcessEventsUntil([] { return GetMinerThreadCount() == 0; });
        pwalletMain = nullptr;
        SetMinerProcessorCountForTest(0);
        ResetHashMeter();
        scenarioEnv.reset();
        pathEnv.reset();
        GuiWalletTest::TearDown();
    }

    template <typename T>
    T* Child(const char* name) const
    {
        T* child = page->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    QString Path(const QString& name) const { return GuiTestDirectory() + "/" + name; }

    void WriteScenario(const QStringList& steps)
    {
        QFile file(scenarioFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((steps.join('\n') + '\n').toUtf8());
    }

    // Lets a scenario waiting for the named file go on.
    void Release(const QString& name)
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Pool mode with the given thread count and a loopback pool.
    void SetUpPool(int threads)
    {
        Child<QComboBox>("typeBox")->setCurrentIndex(1);
        Child<QSpinBox>("threadsBox")->setValue(threads);
        Child<QSpinBox>("scantimeBox")->setValue(7);
        Child<QLineEdit>("serverLine")->setText("127.0.0.1");
        Child<QLineEdit>("portLine")->setText("9332");
        Child<QLineEdit>("usernameLine")->setText("worker");
        Child<QLineEdit>("passwordLine")->setText("s3cret");
    }

    void PressStart() { QTest::mouseClick(Child<QPushButton>("startButton"), Qt::LeftButton); }

    QStringList Rows() const
    {
        QStringList rows;
        QListWidget* list = Child<QListWidget>("list");
        for (int i = 0; i < list->count(); i++) rows << list->item(i)->text();
        return rows;
    }

    // The rows with the time of day cut off the rows that carry one.
    QStringList Messages() const
    {
        static const QRegularExpression stamped("^\\[\\d\\d:\\d\\d:\\d\\d\\] - ");
        QStringList messages;
        for (QString row : Rows()) messages << row.remove(stamped);
        return messages;
    }

    bool HasMessage(const QString& message) const { return Messages().contains(message); }
    bool WaitForMessage(const QString& message) const
    {
        return ProcessEventsUntil([&] { return HasMessage(message); });
    }

    QString SpeedText() const { return Child<QLabel>("mineSpeedLabel")->text(); }
    QString ShareText() const { return Child<QLabel>("shareCount")->text(); }

    // Whether the type, thread and pool fields take input.
    void ExpectControlsEnabled(bool enabled) const
    {
        for (const char* name : {"typeBox", "threadsBox", "scantimeBox", "serverLine", "portLine",
                                 "usernameLine", "passwordLine"})
            EXPECT_EQ(Child<QWidget>(name)->isEnabled(), enabled) << name;
        for (const char* name : {"startButton", "debugCheckBox", "list"})
            EXPECT_TRUE(Child<QWidget>(name)->isEnabled()) << name;
    }

    QProcess* Process() const { return page->findChild<QProcess*>(); }
};

// Start, the exact command line, the debug rows (command with the password masked, each
// considered line trimmed before its notice), then Stop: the process is killed and the page
// returns to idle only when it has ended.
TEST_F(MiningPageTest, PoolStartRunsTheMinerAndStopKillsIt)
{
    SetUpPool(12);
    Child<QCheckBox>("debugCheckBox")->setChecked(true);
    WriteScenario({"argv " + Path("argv"), QString("print %1HTTP request failed: couldn't connect\\r").arg(kStamp),
                   "print not a miner line", "wait"});
    QSignalSpy miningSpy(clientModel.get(), &ClientModel::miningChanged);

    PressStart();
    ASSERT_TRUE(WaitForMessage("Couldn't connect. Please check pool server and port."));
    EXPECT_EQ(Child<QPushButton>("startButton")->text(), "Stop Dig");
    ExpectControlsEnabled(false);
    EXPECT_EQ(SpeedText(), "Speed: N/A");
    EXPECT_EQ(ShareText(), "Accepted: 0 - Rejected: 0");
    EXPECT_TRUE(clientModel->isMining());
    EXPECT_EQ(clientModel->getMiningType(), ClientModel::PoolMining);
    EXPECT_EQ(clientModel->getMiningThreads(), 12);
    // The form's pool settings went to the client model at the press.
    EXPECT_EQ(clientModel->getMiningServer(), "127.0.0.1");
    EXPECT_EQ(clientModel->getMiningPassword(), "s3cret");
    EXPECT_EQ(clientModel->getMiningScanTime(), 7);

    const QString program = kStandInDir + "/minerd";
    const QStringList expectedArgs{"--algo", "scrypt", "--scantime", "7", "--url", "http://127.0.0.1:9332",
                                   "--userpass", "worker:s3cret", "--threads", "12", "--retries", "-1", "-P"};
    EXPECT_EQ(Messages(), (QStringList{program + " --algo scrypt --scantime 7 --url http://127.0.0.1:9332 "
                                                 "--userpass worker:******** --threads 12 --retries -1 -P",
                                       "Dig start",
                                       QString(kStamp).trimmed() + " HTTP request failed: couldn't connect",
                                       "Couldn't connect. Please check pool server and port."}));
    ASSERT_TRUE(ProcessEventsUntil([&] { return QFile::exists(Path("argv")); }));
    QFile argvFile(Path("argv"));
    ASSERT_TRUE(argvFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(argvFile.readAll()).split('\n', Qt::SkipEmptyParts),
              QStringList{program} + expectedArgs);
    ASSERT_GE(miningSpy.count(), 1);
    EXPECT_TRUE(miningSpy.last()[0].toBool());

    PressStart();
    EXPECT_EQ(SpeedText(), "");
    ASSERT_TRUE(WaitForMessage("Dig exit"));
    EXPECT_EQ(Rows().last(), "");
    EXPECT_EQ(Child<QPushButton>("startButton")->text(), "Start Dig");
    ExpectControlsEnabled(true);
    EXPECT_EQ(Process()->state(), QProcess::NotRunning);
    EXPECT_EQ(Process()->exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(clientModel->isMining());
    EXPECT_EQ(ShareText(), "Accepted: 0 - Rejected: 0");
    for (const QString& row : Rows()) EXPECT_FALSE(row.contains("s3cret")) << row.toStdString();
}

// Shares before any speed, speeds of some then all threads, a new block, a share line that also
// looks like a speed line, the failure notices (also on standard error), and lines that are
// dropped; each stage is checked before the next is let out.
TEST_F(MiningPageTest, SharesAndSpeedsFromTheMiner)
{
    SetUpPool(4);
    const QString s(kStamp);
    WriteScenario({
        "print " + s + "accepted: 1/1 (100.00%), 0.00 khash/s (yay!!!)",
        "waitfor " + Path("go1"),
        "print " + s + "thread 0: 4096 hashes, 2.00 khash/s",
        "print " + s + "thread 1: 4096 hashes, 3.00 khash/s\\r",
        "print " + s + "accepted: 1/2 (50.00%), 5.00 khash/s (booooo)",
        "waitfor " + Path("go2"),
        "print " + s + "LONGPOLL detected new block",
        "print " + s + "thread 2: 4096 hashes, 2.50 khash/s",
        "print " + s + "thread 3: 4096 hashes, 2.50 khash/s",
        "waitfor " + Path("go3"),
        "print " + s + "accepted: 2/3 (66.67%), thread 3: 9.00 khash/s (yay!!!)",
        "print " + s + "HTTP hdr: (yay!!!)",
        "print " + s + "JSON protocol response: (booooo)",
        "print no stamp (yay!!!)",
        "print " + s + "Supported options:",
        "stderr " + s + "HTTP request failed: The requested URL returned error: 403",
        "print " + s + "HTTP request failed: couldn't connect to host\\r",
        "print " + s + "JSON-RPC call failed, retry after 30 seconds",
        "wait",
    });
    QSignalSpy miningSpy(clientModel.get(), &ClientModel::miningChanged);

    PressStart();
    ASSERT_TRUE(WaitForMessage("Share accepted"));
    // The row carries the miner line's own time.
    EXPECT_TRUE(Rows().contains("[21:07:09] - Share accepted"));
    EXPECT_EQ(SpeedText(), "Speed: N/A");
    EXPECT_EQ(ShareText(), "Accepted: 1 (1) - Rejected: 0 (0)");
    EXPECT_EQ(miningSpy.last()[1].toInt(), 0);

    Release("go1");
    ASSERT_TRUE(WaitForMessage("Share rejected"));
    EXPECT_EQ(SpeedText(), "Speed: ~10 khash/sec - 4 thread(s)");
    EXPECT_EQ(ShareText(), "Accepted: 1 (1) - Rejected: 1 (1)");
    EXPECT_TRUE(miningSpy.last()[0].toBool());
    EXPECT_EQ(miningSpy.last()[1].toInt(), 10000);

    Release("go2");
    ASSERT_TRUE(ProcessEventsUntil([&] { return SpeedText() == "Speed: 10 khash/sec - 4 thread(s)"; }));
    EXPECT_TRUE(HasMessage("LONGPOLL detected a new block"));
    // The round counts restart, but the label shows that only at its next refresh.
    EXPECT_EQ(ShareText(), "Accepted: 1 (0) - Rejected: 1 (0)");
    EXPECT_EQ(miningSpy.last()[1].toInt(), 10000);

    Release("go3");
    ASSERT_TRUE(WaitForMessage("Couldn't communicate with server. Retrying in 30 seconds."));
    EXPECT_EQ(ShareText(), "Accepted: 2 (1) - Rejected: 1 (0)");
    EXPECT_EQ(SpeedText(), "Speed: 10 khash/sec - 4 thread(s)");
    const QStringList messages = Messages();
    const QStringList tail = messages.mid(messages.indexOf("LONGPOLL detected a new block"));
    EXPECT_EQ(tail, (QStringList{"LONGPOLL detected a new block", "Share accepted",
                                 "Miner didn't start properly. Try checking your settings.",
                                 "Couldn't connect. Please check your username and password.",
                                 "Couldn't connect. Please check pool server and port.",
                                 "Couldn't communicate with server. Retrying in 30 seconds."}));
    EXPECT_EQ(messages.count("Share accepted"), 2);
    EXPECT_EQ(messages.count("Share rejected"), 1);
}

// Threads 10 and up are threads of their own, not their first digit.
TEST_F(MiningPageTest, TwelveThreadsAreCountedApart)
{
    SetUpPool(12);
    const QString s(kStamp);
    QStringList steps{"print " + s + "thread 10: 4096 hashes, 1.50 khash/s",
                      "print " + s + "thread 11: 4096 hashes, 2.50 khash/s", "waitfor " + Path("go")};
    for (int thread = 0; thread < 12; thread++)
        steps << QString("print %1thread %2: 4096 hashes, 1.50 khash/s").arg(s).arg(thread);
    steps << "wait";
    WriteScenario(steps);
    QSignalSpy miningSpy(clientModel.get(), &ClientModel::miningChanged);

    PressStart();
    ASSERT_TRUE(ProcessEventsUntil([&] { return SpeedText() == "Speed: ~24 khash/sec - 12 thread(s)"; }))
        << SpeedText().toStdString();

    Release("go");
    ASSERT_TRUE(ProcessEventsUntil([&] { return SpeedText() == "Speed: 18 khash/sec - 12 thread(s)"; }))
        << SpeedText().toStdString();
    EXPECT_EQ(miningSpy.last()[1].toInt(), 18000);
}

// Half a speed line, read along with a whole line before it, waits for its other half.
TEST_F(MiningPageTest, ALineSplitAcrossReadsIsReadWhole)
{
    SetUpPool(1);
    const QString s(kStamp);
    WriteScenario({"write " + s + "accepted: 1/1 (100.00%), 0.00 khash/s (yay!!!)\\n" + s + "thread 0: 4096 hashes, 2.",
                   "waitfor " + Path("go"), "print 50 khash/s", "wait"});

    PressStart();
    ASSERT_TRUE(WaitForMessage("Share accepted"));
    DrainEvents();
    EXPECT_EQ(SpeedText(), "Speed: N/A");

    Release("go");
    ASSERT_TRUE(ProcessEventsUntil([&] { return SpeedText() == "Speed: 2.5 khash/sec - 1 thread(s)"; }))
        << SpeedText().toStdString();
}

// The miner ends by itself; the next start begins with zero counters, no speeds and none of the
// last run's unfinished line, while the log keeps the rows of the last run.
TEST_F(MiningPageTest, AMinerThatExitsByItselfReturnsThePageToIdle)
{
    SetUpPool(2);
    const QString s(kStamp);
    WriteScenario({"print " + s + "accepted: 1/1 (100.00%), 0.00 khash/s (yay!!!)", "print " + s + "Supported options:",
                   "write " + s + "thread 0: 4096 hashes, 9.", "exit 3"});

    PressStart();
    ASSERT_TRUE(WaitForMessage("Dig exit"));
    const QStringList firstRun{"Dig start", "Share accepted", "Miner didn't start properly. Try checking your settings.",
                               "Dig exit", ""};
    EXPECT_EQ(Messages(), firstRun);
    EXPECT_EQ(Process()->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Process()->exitCode(), 3);
    EXPECT_EQ(Child<QPushButton>("startButton")->text(), "Start Dig");
    ExpectControlsEnabled(true);
    EXPECT_FALSE(clientModel->isMining());
    // The labels keep what they showed.
    EXPECT_EQ(ShareText(), "Accepted: 1 (1) - Rejected: 0 (0)");

    WriteScenario({"print 00 khash/s", "print " + s + "accepted: 1/1 (100.00%), 0.00 khash/s (yay!!!)", "wait"});
    PressStart();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Messages().count("Share accepted") == 2; }));
    EXPECT_EQ(Messages().mid(0, firstRun.size()), firstRun);
    EXPECT_EQ(ShareText(), "Accepted: 1 (1) - Rejected: 0 (0)");
    EXPECT_EQ(SpeedText(), "Speed: N/A");
    EXPECT_TRUE(clientModel->isMining());
}

// No minerd in the application's folder or on PATH: the start fails, also when the working
// directory holds one (it would run with the user's rights and the pool password).
TEST_F(MiningPageTest, AMinerFoundNowhereButTheWorkingDirectoryFailsToStart)
{
    CTempDirectory cwd;
    CTempDirectory emptyDir;
    ASSERT_TRUE(QFile::copy(kStandInDir + "/minerd", QString::fromStdString(cwd / "minerd")));
    CScopedWorkingDirectory inCwd(cwd.Path());
    CScopedEnv path("PATH", (emptyDir.Path() + "::.").c_str());
    SetUpPool(2);
    WriteScenario({"argv " + Path("argv"), "wait"});

    PressStart();
    ASSERT_TRUE(WaitForMessage("No dig such fail"));
    DrainEvents();
    EXPECT_EQ(Messages(), QStringList{"No dig such fail"});
    EXPECT_EQ(Child<QPushButton>("startButton")->text(), "Start Dig");
    ExpectControlsEnabled(true);
    EXPECT_FALSE(clientModel->isMining());
    EXPECT_FALSE(QFile::exists(Path("argv")));
}

// The page goes while the miner runs: the miner is killed and reaped, nothing of the page runs
// on the way (the client model is not told), and the test does not hang.
TEST_F(MiningPageTest, DestroyingThePageMidRunKillsTheMiner)
{
    SetUpPool(2);
    WriteScenario({"wait"});
    PressStart();
    ASSERT_TRUE(WaitForMessage("Dig start"));
    const qint64 pid = Process()->processId();
    ASSERT_GT(pid, 0);
    QSignalSpy miningSpy(clientModel.get(), &ClientModel::miningChanged);

    page.reset();
    EXPECT_EQ(::kill(static_cast<pid_t>(pid), 0), -1); // gone, not even a zombie
    DrainEvents();
    EXPECT_EQ(miningSpy.count(), 0);
    EXPECT_TRUE(clientModel->isMining());
}

// Solo start and stop switch the node's own miner threads; a second start notice adds no row.
TEST_F(MiningPageTest, SoloStartAndStopSwitchTheBuiltInMiner)
{
    StartWithMainTo(10);
    pwalletMain = pwallet.get();
    SetMinerProcessorCountForTest(1);
    mapArgValues.erase("-genproclimit");
    ASSERT_EQ(page->getMiningType(), ClientModel::SoloMining);

    PressStart();
    EXPECT_EQ(Messages(), QStringList{"Solo dig start"});
    EXPECT_TRUE(Rows()[0].contains(QRegularExpression("^\\[\\d\\d:\\d\\d:\\d\\d\\] - Solo dig start$")));
    EXPECT_EQ(Child<QPushButton>("startButton")->text(), "Stop Dig");
    ExpectControlsEnabled(false);
    EXPECT_TRUE(fGenerateBlocks);
    EXPECT_TRUE(clientModel->isMining());
    ASSERT_TRUE(ProcessEventsUntil([] { return GetMinerThreadCount() == 1; }));

    page->minerStarted();
    EXPECT_EQ(Rows().size(), 1);

    PressStart();
    EXPECT_EQ(Messages(), (QStringList{"Solo dig start", "Solo dig stop", ""}));
    EXPECT_EQ(Child<QPushButton>("startButton")->text(), "Start Dig");
    // The pool fields too, though the type is solo.
    ExpectControlsEnabled(true);
    EXPECT_FALSE(fGenerateBlocks);
    EXPECT_FALSE(clientModel->isMining());
    ASSERT_TRUE(ProcessEventsUntil([] { return GetMinerThreadCount() == 0; }));
}

// The settings come from the client model (thread counts clamped), the stored type selects the
// pool fields, and the debug box writes through at once.
TEST_F(MiningPageTest, TheSettingsLiveInTheClientModel)
{
    auto* typeBox = Child<QComboBox>("typeBox");
    // A page bound to a solo model keeps its pool fields enabled until the type changes.
    ExpectControlsEnabled(true);
    typeBox->setCurrentIndex(1);
    typeBox->setCurrentIndex(0);
    EXPECT_FALSE(Child<QLineEdit>("serverLine")->isEnabled());
    EXPECT_TRUE(Child<QSpinBox>("threadsBox")->isEnabled());

    clientModel->setMiningServer("http://127.0.0.2");
    clientModel->setMiningPort("9444");
    clientModel->setMiningUsername("miner");
    clientModel->setMiningPassword("pw");
    clientModel->setMiningScanTime(150);
    clientModel->setMiningDebug(true);
    clientModel->setMining(ClientModel::PoolMining, false, 0, 0);
    MiningPage other;
    other.setModel(clientModel.get());
    EXPECT_EQ(other.findChild<QLineEdit*>("serverLine")->text(), "http://127.0.0.2");
    EXPECT_EQ(other.findChild<QLineEdit*>("portLine")->text(), "9444");
    EXPECT_EQ(other.findChild<QLineEdit*>("usernameLine")->text(), "miner");
    EXPECT_EQ(other.findChild<QLineEdit*>("passwordLine")->text(), "pw");
    EXPECT_EQ(other.findChild<QLineEdit*>("passwordLine")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(other.findChild<QSpinBox*>("scantimeBox")->value(), 99);
    EXPECT_EQ(other.findChild<QSpinBox*>("threadsBox")->value(), 1);
    EXPECT_TRUE(other.findChild<QCheckBox*>("debugCheckBox")->isChecked());
    EXPECT_EQ(other.findChild<QComboBox*>("typeBox")->currentIndex(), 1);
    EXPECT_EQ(other.getMiningType(), ClientModel::PoolMining);
    EXPECT_TRUE(other.findChild<QLineEdit*>("serverLine")->isEnabled());

    other.findChild<QCheckBox*>("debugCheckBox")->setChecked(false);
    EXPECT_FALSE(clientModel->getMiningDebug());
}

} // namespace
