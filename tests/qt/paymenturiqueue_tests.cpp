#include "qt/paymenturiqueue.h"

#include "init/datadirlock.h"
#include "util/datadir.h"
#include "util/shutdown.h"
#include "util/uisignals.h"

#include "common/logcapture.h"
#include "guitestenv.h"

#include <QCoreApplication>
#include <QThread>

#include <boost/filesystem/operations.hpp>
#include <boost/interprocess/ipc/message_queue.hpp>
#include <boost/signals2/connection.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace bip = boost::interprocess;
namespace fs = boost::filesystem;

namespace {

fs::path DataDir()
{
    return fs::path(GuiTestDataDirectory().toStdString());
}

// A queue of the program's shape, as a copy that ended without its listener leaves it.
std::unique_ptr<bip::message_queue> MakeQueue(const std::string& strName)
{
    bip::message_queue::remove(strName.c_str());
    return std::make_unique<bip::message_queue>(bip::create_only, strName.c_str(), PAYMENT_URI_QUEUE_CAPACITY,
                                                PAYMENT_URI_MAX_SIZE);
}

bool QueueExists(const std::string& strName)
{
    try {
        bip::message_queue mq(bip::open_only, strName.c_str());
        return true;
    } catch (const bip::interprocess_exception&) {
        return false;
    }
}

std::vector<std::string> Drain(bip::message_queue& mq)
{
    std::vector<std::string> vMessages;
    char buffer[256];
    bip::message_queue::size_type nSize = 0;
    unsigned int nPriority = 0;
    while (mq.try_receive(buffer, sizeof(buffer), nSize, nPriority))
        vMessages.emplace_back(buffer, nSize);
    return vMessages;
}

// Records the URIs that reach the hub, with the thread each came on.
class URIRecorder
{
public:
    URIRecorder()
    {
        connection = coreUISignals.HandlePaymentURI.connect([this](const std::string& uri) {
            std::lock_guard<std::mutex> guard(mutex);
            vURIs.push_back(uri);
            vOnGuiThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
        });
    }
    ~URIRecorder() { connection.disconnect(); }

    std::vector<std::string> uris()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return vURIs;
    }
    std::vector<bool> onGuiThread()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return vOnGuiThread;
    }

private:
    std::mutex mutex;
    std::vector<std::string> vURIs;
    std::vector<bool> vOnGuiThread;
    boost::signals2::connection connection;
};

bool WaitFor(const std::function<bool()>& predicate, int nMillis = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMillis);
    while (std::chrono::steady_clock::now() < deadline) {
        if (predicate()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return predicate();
}

class QueueNameCleanup
{
public:
    explicit QueueNameCleanup(std::string strNameIn) : strName(std::move(strNameIn)) {}
    ~QueueNameCleanup() { bip::message_queue::remove(strName.c_str()); }

private:
    std::string strName;
};

} // namespace

TEST(PaymentURIQueueTest, NameIsPerUserAndPerDataDirectory)
{
    const fs::path dir = DataDir();
    const std::string strName = PaymentURIQueueName(dir);
    EXPECT_EQ(strName.rfind("TalvernURI-" + std::to_string(getuid()) + "-", 0), 0u) << strName;
    EXPECT_EQ(strName.size(), std::string("TalvernURI-").size() + std::to_string(getuid()).size() + 1 + 16);
    // Another spelling of the same directory names the same queue.
    EXPECT_EQ(PaymentURIQueueName(dir / "."), strName);
    EXPECT_EQ(PaymentURIQueueName(dir / "sub" / ".."), strName);
    // The test network has a directory of its own, and so a queue of its own.
    EXPECT_NE(PaymentURIQueueName(dir / "testnet3"), strName);
    EXPECT_NE(PaymentURIQueueName(dir.parent_path()), strName);
}

TEST(PaymentURIQueueTest, OnlyTheSchemeWithItsColonInAnyCaseIsAPaymentURI)
{
    const struct {
        const char* pszArg;
        bool fURI;
    } cases[] = {
        {"solvenar:mAddr?amount=1", true},
        {"SOLVENAR:mAddr", true},
        {"SolVenar:", true},
        {"solvenar", false},
        {"", false},
        {"-solvenar:x", false},
        {"xsolvenar:x", false},
        {"solvenar-qt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPaymentURIArgument(c.pszArg), c.fURI) << c.pszArg;
}

TEST(PaymentURIQueueTest, SenderHandsOffOnlyWhileTheOwnerHoldsTheDataDirectoryLock)
{
    const fs::path dir = DataDir();
    const std::string strName = PaymentURIQueueName(dir);
    QueueNameCleanup cleanup(strName);

    EXPECT_EQ(SendPaymentURI(strName, "solvenar:a", &dir).kind, PaymentURISendResult::NoQueue);

    // Left behind by a copy that no longer runs: removed, and the URI not sent.
    MakeQueue(strName);
    EXPECT_EQ(SendPaymentURI(strName, "solvenar:a", &dir).kind, PaymentURISendResult::Stale);
    EXPECT_FALSE(QueueExists(strName));

    // A running copy holds the lock (here this process does).
    auto mq = MakeQueue(strName);
    ASSERT_TRUE(LockDataDirectory(dir));
    const std::string str255 = "solvenar:" + std::string(255 - 9, 'x');
    EXPECT_EQ(SendPaymentURI(strName, str255, &dir).kind, PaymentURISendResult::Sent);
    EXPECT_EQ(SendPaymentURI(strName, "solvenar:b", &dir).kind, PaymentURISendResult::Sent);
    EXPECT_EQ(SendPaymentURI(strName, "solvenar:c", &dir).kind, PaymentURISendResult::QueueFull);
    EXPECT_EQ(Drain(*mq), (std::vector<std::string>{str255, "solvenar:b"}));

    const PaymentURISendResult tooLong = SendPaymentURI(strName, str255 + "y", &dir);
    EXPECT_EQ(tooLong.kind, PaymentURISendResult::Error);
    EXPECT_EQ(tooLong.nErrorCode, static_cast<int>(bip::size_error));
    EXPECT_TRUE(Drain(*mq).empty());
}

namespace {

// The hand-off; fails the test when it wrote to the debug log itself.
std::string strHandOffLog;
bool HandOff(const std::vector<std::string>& vArgs)
{
    strHandOffLog.clear();
    bool fSent = false;
    const std::string strLog = CaptureDebugLog([&] { fSent = HandOffPaymentURIToRunningCopy(vArgs, strHandOffLog); });
    EXPECT_EQ(strLog, "");
    return fSent;
}

} // namespace

TEST(PaymentURIQueueTest, HandOffReadsTheDataDirectoryAndNetworkFromTheArguments)
{
    const fs::path dir = DataDir();
    const fs::path testDir = dir / "testnet3";
    fs::create_directories(testDir);
    ASSERT_TRUE(LockDataDirectory(testDir));
    const std::string strDataDir = "-datadir=" + dir.string();
    const std::string strTestName = PaymentURIQueueName(testDir);
    QueueNameCleanup cleanup(strTestName);
    auto mq = MakeQueue(strTestName);

    // No URI: nothing is looked at.
    EXPECT_FALSE(HandOff({strDataDir, "-testnet"}));
    // -testnet on the command line, then from the configuration file.
    EXPECT_TRUE(HandOff({strDataDir, "-testnet", "solvenar:one"}));
    {
        std::ofstream conf((dir / "solvenar.conf").string());
        conf << "testnet=1\n";
    }
    EXPECT_TRUE(HandOff({strDataDir, "SOLVENAR:two"}));
    EXPECT_EQ(Drain(*mq), (std::vector<std::string>{"solvenar:one", "SOLVENAR:two"}));

    // Options after a URI are not read: this -datadir is not seen, so no queue is found.
    EXPECT_FALSE(HandOff({"solvenar:three", strDataDir}));
    EXPECT_TRUE(Drain(*mq).empty());

    // A full queue ends the search: the second URI is not tried.
    ASSERT_TRUE(mq->try_send("a", 1, 0));
    ASSERT_TRUE(mq->try_send("b", 1, 0));
    EXPECT_FALSE(HandOff({strDataDir, "solvenar:four", "solvenar:five"}));
    EXPECT_EQ(Drain(*mq), (std::vector<std::string>{"a", "b"}));

    // A URI too long for the queue is reported and ends the search; the copy then starts itself.
    EXPECT_FALSE(HandOff({strDataDir, "solvenar:" + std::string(300, 'z'), "solvenar:six"}));
    EXPECT_EQ(strHandOffLog.rfind("main() - boost interprocess exception #" + std::to_string(bip::size_error) + ": ", 0),
              0u)
        << strHandOffLog;
    EXPECT_TRUE(Drain(*mq).empty());

    // A queue whose owner is gone is removed and reported; the copy starts itself.
    const fs::path otherDir = dir / "other";
    fs::create_directories(otherDir);
    const std::string strOtherName = PaymentURIQueueName(otherDir);
    QueueNameCleanup otherCleanup(strOtherName);
    MakeQueue(strOtherName);
    EXPECT_FALSE(HandOff({"-datadir=" + otherDir.string(), "solvenar:seven"}));
    EXPECT_FALSE(QueueExists(strOtherName));
    EXPECT_EQ(strHandOffLog, "Removed the payment-URI queue " + strOtherName + ": no copy runs on " +
                                 fs::system_complete(otherDir).string() + "\n");
}

TEST(PaymentURIQueueTest, OwnerDeliversLeftOverURIsThenListensUntilShutdown)
{
    const std::string strName = PaymentURIQueueName(GetDataDirectory());
    QueueNameCleanup cleanup(strName);
    {
        auto left = MakeQueue(strName);
        ASSERT_TRUE(left->try_send("solvenar:left1", 14, 0));
        ASSERT_TRUE(left->try_send("solvenar:left2", 14, 0));
    }
    ASSERT_TRUE(LockDataDirectory(GetDataDirectory()));

    URIRecorder recorder;
    std::string strLog = CaptureDebugLog([] { ipcInit(); });
    // The left-over URIs came at once, on the calling thread, in order.
    EXPECT_EQ(recorder.uris(), (std::vector<std::string>{"solvenar:left1", "solvenar:left2"}));
    EXPECT_EQ(recorder.onGuiThread(), (std::vector<bool>{true, true}));

    // The queue is new, and only its owner may use it.
    struct stat st;
    ASSERT_EQ(stat(("/dev/shm/" + strName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, getuid());

    const fs::path dir = GetDataDirectory();
    EXPECT_EQ(SendPaymentURI(strName, "solvenar:live", &dir).kind, PaymentURISendResult::Sent);
    ASSERT_TRUE(WaitFor([&] { return recorder.uris().size() == 3; }));
    EXPECT_EQ(recorder.uris()[2], "solvenar:live");
    EXPECT_FALSE(recorder.onGuiThread()[2]);

    // At shutdown the listener ends and removes the queue, so the next sender starts normally.
    EXPECT_FALSE(ipcWaitForListener(0));
    fShuttingDown = true;
    EXPECT_TRUE(ipcWaitForListener(5000));
    EXPECT_FALSE(QueueExists(strName));
    EXPECT_EQ(SendPaymentURI(strName, "solvenar:late", &dir).kind, PaymentURISendResult::NoQueue);
    fShuttingDown = false;
}

TEST(PaymentURIQueueTest, OwnURIsGoThroughTheOwnQueue)
{
    const std::string strName = PaymentURIQueueName(GetDataDirectory());
    QueueNameCleanup cleanup(strName);
    auto mq = MakeQueue(strName);
    // Refusals of the full queue are ignored: the third URI is lost, the option is skipped.
    SendOwnPaymentURIs({"-testnet", "solvenar:1", "solvenar:2", "solvenar:3"});
    EXPECT_EQ(Drain(*mq), (std::vector<std::string>{"solvenar:1", "solvenar:2"}));

    // One too long for the queue is logged and ends the sending: it is never opened.
    const std::string strLog = CaptureDebugLog(
        [] { SendOwnPaymentURIs({"solvenar:" + std::string(256, 'a'), "solvenar:after"}); });
    EXPECT_NE(strLog.find("main() - boost interprocess exception #"), std::string::npos) << strLog;
    EXPECT_TRUE(Drain(*mq).empty());
}
