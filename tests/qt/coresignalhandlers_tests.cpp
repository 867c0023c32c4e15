#include "qt/coresignalhandlers.h"

#include "util/uisignals.h"
#include "wallet/walletsettings.h"

#include "common/logcapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QPixmap>
#include <QSplashScreen>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Stands in for the main window: its three slots record what reached them and on which thread.
class FakeWindow : public QObject
{
    Q_OBJECT

public:
    struct Call
    {
        QString slot;
        QString text;
        bool fModal = false;
        qint64 nFee = 0;
        bool fOnGuiThread = false;
    };

    std::vector<Call> calls;
    bool fPayFee = false;

public Q_SLOTS:
    void error(const QString& caption, const QString& message, bool modal)
    {
        calls.push_back({"error", caption + "|" + message, modal, 0, OnGuiThread()});
    }
    void askFee(qint64 nFeeRequired, bool* payFee)
    {
        calls.push_back({"askFee", QString(), false, nFeeRequired, OnGuiThread()});
        *payFee = fPayFee;
    }
    void handleURI(const QString& uri) { calls.push_back({"handleURI", uri, false, 0, OnGuiThread()}); }

private:
    static bool OnGuiThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }
};

// Runs f on another thread and spins the GUI thread's events until it has returned.
void RunOnWorker(const std::function<void()>& f)
{
    std::atomic<bool> fDone{false};
    std::thread worker([&] {
        f();
        fDone = true;
    });
    QElapsedTimer timer;
    timer.start();
    while (!fDone && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
}

class CoreSignalHandlersTest : public testing::Test
{
protected:
    void SetUp() override { SetMainWindow(&window); }
    void TearDown() override
    {
        SetMainWindow(nullptr);
        nTransactionFee = 0;
    }

    FakeWindow window;
};

} // namespace

TEST_F(CoreSignalHandlersTest, FeesBelowOneCoinOrTheUsersOwnFeeArePaidWithoutAsking)
{
    const struct {
        int64_t nUserFee;
        int64_t nFee;
        bool fAsked;
    } cases[] = {
        {0, 99999999, false},  {0, -5, false},          {0, 0, false},
        {0, 100000000, true},  {150000000, 150000000, false}, {150000000, 150000001, true},
    };
    for (const auto& c : cases) {
        for (bool fAnswer : {false, true}) {
            window.calls.clear();
            window.fPayFee = fAnswer;
            nTransactionFee = c.nUserFee;
            const bool fPaid = OnAskFeeApproval(c.nFee, "caption");
            EXPECT_EQ(window.calls.size(), c.fAsked ? 1u : 0u) << c.nFee;
            EXPECT_EQ(fPaid, c.fAsked ? fAnswer : true) << c.nFee << " " << fAnswer;
            if (c.fAsked && !window.calls.empty()) {
                EXPECT_EQ(window.calls[0].nFee, c.nFee);
            }
        }
    }

    // Without a window nothing is paid, not even a small fee.
    SetMainWindow(nullptr);
    EXPECT_FALSE(OnAskFeeApproval(1000, "caption"));
}

TEST_F(CoreSignalHandlersTest, FeeQuestionFromACoreThreadWaitsForTheAnswerOnTheGuiThread)
{
    window.fPayFee = true;
    bool fPaid = false;
    RunOnWorker([&] { fPaid = OnAskFeeApproval(200000000, "caption"); });
    EXPECT_TRUE(fPaid);
    ASSERT_EQ(window.calls.size(), 1u);
    EXPECT_TRUE(window.calls[0].fOnGuiThread);
}

TEST_F(CoreSignalHandlersTest, ModalMessagesWaitForTheWindowOthersAreQueued)
{
    // On the GUI thread: a modal message is shown before the call returns, a plain one later.
    OnShowMessageBox("now", "Solvenar", MSGBOX_MODAL | 0x4);
    ASSERT_EQ(window.calls.size(), 1u);
    EXPECT_EQ(window.calls[0].text, "Solvenar|now");
    EXPECT_TRUE(window.calls[0].fModal);
    OnShowMessageBox("later", "Solvenar", 0);
    EXPECT_EQ(window.calls.size(), 1u);
    QCoreApplication::processEvents();
    ASSERT_EQ(window.calls.size(), 2u);
    EXPECT_FALSE(window.calls[1].fModal);

    // From a core thread: the modal call returns once the window has shown it.
    window.calls.clear();
    size_t nCallsSeenByWorker = 0;
    RunOnWorker([&] {
        OnShowMessageBox("from core", "Solvenar", MSGBOX_MODAL);
        nCallsSeenByWorker = 1;
    });
    ASSERT_EQ(window.calls.size(), 1u);
    EXPECT_TRUE(window.calls[0].fOnGuiThread);
    EXPECT_EQ(nCallsSeenByWorker, 1u);

    // A plain one from a core thread never waits: the GUI thread runs no events meanwhile.
    window.calls.clear();
    std::thread([] { OnShowMessageBox("queued", "Solvenar", 0); }).join();
    EXPECT_TRUE(window.calls.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(window.calls.size(), 1u);
    EXPECT_TRUE(window.calls[0].fOnGuiThread);
}

TEST_F(CoreSignalHandlersTest, WithoutAWindowMessagesGoToTheLogAndStandardErrorAndURIsAreDropped)
{
    SetMainWindow(nullptr);
    testing::internal::CaptureStderr();
    const std::string strLog = CaptureDebugLog([] { OnShowMessageBox("Disk space is low!", "Solvenar", MSGBOX_MODAL); });
    const std::string strErr = testing::internal::GetCapturedStderr();
    EXPECT_NE(strLog.find("Solvenar: Disk space is low!\n"), std::string::npos) << strLog;
    EXPECT_EQ(strErr, "Solvenar: Disk space is low!\n");

    OnHandlePaymentURI("solvenar:abc");
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.calls.empty());
}

TEST_F(CoreSignalHandlersTest, ReleasingTheWindowFreesCoreThreadsWaitingForIt)
{
    // The GUI thread is busy (it runs no events) when it releases the window, as at the end of the
    // event loop: the waiting callers give up instead of waiting for a shutdown that waits for them.
    std::atomic<int> nReturned{0};
    bool fPaid = true;
    std::thread uri([&] {
        OnHandlePaymentURI("solvenar:late");
        nReturned++;
    });
    std::thread fee([&] {
        fPaid = OnAskFeeApproval(500000000, "caption");
        nReturned++;
    });
    std::thread message([&] {
        testing::internal::CaptureStderr();
        OnShowMessageBox("shutting down", "Solvenar", MSGBOX_MODAL);
        nReturned++;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(nReturned, 0);
    SetMainWindow(nullptr);
    uri.join();
    fee.join();
    message.join();
    const std::string strErr = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fPaid);
    EXPECT_EQ(strErr, "Solvenar: shutting down\n");

    // The calls that were queued never reach the window.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.calls.empty());
}

TEST_F(CoreSignalHandlersTest, QuitRequestIsQueuedToTheEventLoop)
{
    bool fReturnedBeforeQuit = false;
    QTimer::singleShot(0, [&] {
        OnRequestQuit();
        // The loop is still running: the quit comes when it next runs events.
        fReturnedBeforeQuit = true;
    });
    QTimer guard;
    guard.setSingleShot(true);
    bool fTimedOut = false;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        fTimedOut = true;
        QCoreApplication::exit(2);
    });
    guard.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(fReturnedBeforeQuit);
    EXPECT_FALSE(fTimedOut);
}

namespace {

// Shows which context a translation was asked in.
class ContextEchoTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        return QString::fromUtf8(context) + ":" + QString::fromUtf8(sourceText);
    }
    bool isEmpty() const override { return false; }
};

} // namespace

TEST_F(CoreSignalHandlersTest, CoreTextsAreTranslatedInTheirOwnContext)
{
    // Nothing installed: the text itself, bytes unchanged.
    EXPECT_EQ(OnTranslateString("Caf\xc3\xa9 \xce\xbcKOLT"), "Caf\xc3\xa9 \xce\xbcKOLT");
    ContextEchoTranslator translator;
    QCoreApplication::installTranslator(&translator);
    ConnectCoreSignalHandlers();
    EXPECT_EQ(TranslateText("Loading wallet..."), "talvern-core:Loading wallet...");
    EXPECT_EQ(OnTranslateString("Caf\xc3\xa9"), "talvern-core:Caf\xc3\xa9");
    QCoreApplication::removeTranslator(&translator);
    // Connected, the handlers would answer the core in every later test as well (a second box for
    // each message, a second fee question).
    coreUISignals.ShowMessageBox.disconnect(&OnShowMessageBox);
    coreUISignals.AskFeeApproval.disconnect(&OnAskFeeApproval);
    coreUISignals.HandlePaymentURI.disconnect(&OnHandlePaymentURI);
    coreUISignals.ShowInitMessage.disconnect(&OnShowInitMessage);
    coreUISignals.RequestQuit.disconnect(&OnRequestQuit);
    coreUISignals.TranslateString.disconnect(&OnTranslateString);
}

TEST_F(CoreSignalHandlersTest, StartUpMessagesShowOnTheSplashScreenOnly)
{
    OnShowInitMessage("Loading block index..."); // no splash: nothing, and no crash
    QPixmap picture(200, 100);
    picture.fill(Qt::black);
    QSplashScreen splash(picture);
    SetSplashScreen(&splash);
    OnShowInitMessage("Loading wallet...");
    EXPECT_EQ(splash.message(), "Loading wallet...");
    SetSplashScreen(nullptr);
}

#include "coresignalhandlers_tests.moc"
