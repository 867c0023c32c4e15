/*
 * Passes payment URIs from a newly started copy of the program to the one already running, through
 * a named message queue. HandOffPaymentURIToRunningCopy works out the queue name from the
 * arguments and sends; in a copy that goes on starting, ipcInit empties and recreates the queue
 * and starts ipcThread, after which SendOwnPaymentURIs has a listener to reach. Both senders go
 * through SendPaymentURI, and sender and owner derive the name with PaymentURIQueueName, so they
 * must arrive at the same data directory. The listener thread is detached; fListenerRunning,
 * guarded by mutexListener, tells ipcWaitForListener at shutdown that it has ended.
 */
#include "qt/paymenturiqueue.h"

#include "init/datadirlock.h"
#include "util/args.h"
#include "util/datadir.h"
#include "util/log.h"
#include "util/strencodings.h"
#include "util/shutdown.h"
#include "util/threadname.h"
#include "util/uisignals.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/interprocess/exceptions.hpp>
#include <boost/interprocess/permissions.hpp>
#include <boost/thread/thread.hpp>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include <strings.h>
#include <unistd.h>

namespace bip = boost::interprocess;
namespace fs = boost::filesystem;

namespace {

const char URI_SCHEME[] = "solvenar:";
// One byte more than a message can hold; the received length gives the text's length.
constexpr std::size_t RECEIVE_BUFFER_SIZE = 256;

// The mode is octal: read and write for the owning user, nothing for group and others.
bip::permissions OwnerOnly()
{
    bip::permissions perm;
    perm.set_permissions(0600);
    return perm;
}

// Waits until nMillis after now for one message; false when none came.
bool ReceiveWithin(bip::message_queue& mq, int nMillis, std::string& strURI)
{
    // timed_receive throws when the buffer is smaller than the queue's largest message, so its
    // size must not fall below PAYMENT_URI_MAX_SIZE.
    char buffer[RECEIVE_BUFFER_SIZE];
    bip::message_queue::size_type nReceived = 0;
    unsigned int nPriority = 0;
    // timed_receive takes an absolute UTC time, not a duration, so the wait is added to the
    // current universal time.
    const boost::posix_time::ptime deadline =
        boost::posix_time::microsec_clock::universal_time() + boost::posix_time::milliseconds(nMillis);
    if (!mq.timed_receive(buffer, sizeof(buffer), nReceived, nPriority, deadline)) return false;
    // The message has no terminator: only the first nReceived bytes are text, the rest of the
    // buffer is uninitialised.
    strURI.assign(buffer, nReceived);
    return true;
}

void LogQueueError(const char* pszWhere, const bip::interprocess_exception& e)
{
    WriteDebugLog("%s - boost interprocess exception #%d: %s\n", pszWhere, static_cast<int>(e.get_error_code()),
                  e.what());
}

// Whether a listener runs; ipcWaitForListener waits for it to end.
std::mutex mutexListener;
std::condition_variable condListenerEnded;
// Guarded by mutexListener; true from just before the thread is started until ipcThread has
// returned.
bool fListenerRunning = false;

void SetListenerRunning(bool fRunning)
{
    std::lock_guard<std::mutex> guard(mutexListener);
    fListenerRunning = fRunning;
    condListenerEnded.notify_all();
}

// With fCreateOnly an existing queue of that name makes the constructor throw; otherwise such a
// queue is opened and keeps the capacity, message size and permissions it was made with.
std::unique_ptr<bip::message_queue> CreateQueue(const std::string& strName, bool fCreateOnly)
{
    if (fCreateOnly)
        return std::make_unique<bip::message_queue>(bip::create_only, strName.c_str(), PAYMENT_URI_QUEUE_CAPACITY,
                                                    PAYMENT_URI_MAX_SIZE, OwnerOnly());
    return std::make_unique<bip::message_queue>(bip::open_or_create, strName.c_str(), PAYMENT_URI_QUEUE_CAPACITY,
                                                PAYMENT_URI_MAX_SIZE, OwnerOnly());
}

} // namespace

std::string PaymentURIQueueName(const fs::path& pathNetDataDir)
{
    // Made absolute and canonical before hashing, so that a relative path or a symbolic link to
    // the same directory gives the same name. weakly_canonical also accepts a path whose last
    // parts do not exist yet.
    const std::string strPath = fs::weakly_canonical(fs::system_complete(pathNetDataDir)).string();
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(strPath), QCryptographicHash::Sha256).toHex();
    return "TalvernURI-" + std::to_string(getuid()) + "-" + digest.left(16).toStdString();
}

bool IsPaymentURIArgument(const std::string& strArg)
{
    // 9 characters, the terminating NUL not counted: "SOLVENAR:x" passes, "solvenar" alone is too
    // short.
    const std::size_t nLength = sizeof(URI_SCHEME) - 1;
    return strArg.size() >= nLength && strncasecmp(strArg.c_str(), URI_SCHEME, nLength) == 0;
}

PaymentURISendResult SendPaymentURI(const std::string& strQueueName, const std::string& strURI,
                                    const fs::path* pathOwnerDataDir)
{
    PaymentURISendResult result;
    try {
        // Opening comes before the lock test: without a queue it throws not_found_error, which
        // becomes NoQueue, and the lock is not looked at.
        bip::message_queue mq(bip::open_only, strQueueName.c_str());
        if (pathOwnerDataDir && !IsDataDirectoryLocked(*pathOwnerDataDir)) {
            // Its owner ended without removing it: nobody would ever read the URI.
            bip::message_queue::remove(strQueueName.c_str());
            result.kind = PaymentURISendResult::Stale;
            return result;
        }
        // A full queue makes try_send return false; a text longer than the queue's message size
        // makes it throw, which ends as Error below.
        result.kind = mq.try_send(strURI.data(), strURI.size(), 0) ? PaymentURISendResult::Sent
                                                                   : PaymentURISendResult::QueueFull;
    } catch (const bip::interprocess_exception& e) {
        if (e.get_error_code() == bip::not_found_error) {
            result.kind = PaymentURISendResult::NoQueue;
        } else {
            result.kind = PaymentURISendResult::Error;
            result.nErrorCode = static_cast<int>(e.get_error_code());
            result.strError = e.what();
        }
    }
    return result;
}

bool HandOffPaymentURIToRunningCopy(const std::vector<std::string>& vArgs, std::string& strLogRet)
{
    bool fAnyURI = false;
    for (const std::string& strArg : vArgs)
        fAnyURI |= IsPaymentURIArgument(strArg);
    if (!fAnyURI) return false;

    // Which copy would own the queue: the one on the data directory that these arguments name.
    std::vector<const char*> vArgv{"solvenar-qt"};
    for (const std::string& strArg : vArgs)
        vArgv.push_back(strArg.c_str());
    // vArgs starts at argv[1], so the fixed first entry fills the place of argv[0].
    ParseCommandLine(static_cast<int>(vArgv.size()), vArgv.data());
    const fs::path pathBase = DataDirectoryFromArgs(false);
    if (pathBase.empty()) return false; // start-up reports the missing directory
    try {
        // Read between the two directory look-ups because each needs the one before: the base
        // directory locates the file, and the file may select the test network, which changes the
        // directory that names the queue.
        LoadConfigFile(GetConfigFilePath(pathBase), mapArgValues, mapArgMultiValues);
    } catch (const std::exception&) {
        // Start-up reads the file again and reports what is wrong with it.
    }
    const fs::path pathNetDataDir = DataDirectoryFromArgs(true);
    const std::string strQueueName = PaymentURIQueueName(pathNetDataDir);

    for (const std::string& strArg : vArgs) {
        if (!IsPaymentURIArgument(strArg)) continue;
        const PaymentURISendResult result = SendPaymentURI(strQueueName, strArg, &pathNetDataDir);
        switch (result.kind) {
        case PaymentURISendResult::Sent:
            return true;
        case PaymentURISendResult::NoQueue:
            continue;
        case PaymentURISendResult::Error:
            strLogRet += FormatString("main() - boost interprocess exception #%d: %s\n", result.nErrorCode,
                                      result.strError.c_str());
            return false;
        case PaymentURISendResult::Stale:
            strLogRet += FormatString("Removed the payment-URI queue %s: no copy runs on %s\n", strQueueName.c_str(),
                                      pathNetDataDir.string().c_str());
            return false;
        case PaymentURISendResult::QueueFull:
            return false;
        }
    }
    return false;
}

void SendOwnPaymentURIs(const std::vector<std::string>& vArgs)
{
    const std::string strQueueName = PaymentURIQueueName(GetDataDirectory());
    for (const std::string& strArg : vArgs) {
        if (!IsPaymentURIArgument(strArg)) continue;
        // No owner check, as this process is the owner. A full queue only skips this URI; the loop
        // goes on with the next.
        const PaymentURISendResult result = SendPaymentURI(strQueueName, strArg, nullptr);
        if (result.kind == PaymentURISendResult::Error) {
            WriteDebugLog("main() - boost interprocess exception #%d: %s\n", result.nErrorCode,
                          result.strError.c_str());
            return;
        }
    }
}

void ipcInit()
{
    const std::string strQueueName = PaymentURIQueueName(GetDataDirectory());
    std::unique_ptr<bip::message_queue> mq;
    try {
        mq = CreateQueue(strQueueName, false);
        // URIs that senders left while nobody listened.
        for (unsigned int i = 0; i < PAYMENT_URI_QUEUE_CAPACITY; i++) {
            std::string strURI;
            // The first empty read ends the loop after 1 ms, and the capacity bounds it even if a
            // sender keeps adding URIs, so start-up is not held up here.
            if (!ReceiveWithin(*mq, 1, strURI)) break;
            coreUISignals.HandlePaymentURI(strURI);
        }
        mq.reset();
        bip::message_queue::remove(strQueueName.c_str());
        // Created anew, never opened: a queue of this name that is still there now belongs to
        // someone who could read every URI sent to it.
        mq = CreateQueue(strQueueName, true);
    } catch (const bip::interprocess_exception& e) {
        LogQueueError("ipcInit()", e);
        return;
    }

    // From here the raw pointer carries ownership: ipcThread deletes the queue, or the handler
    // below does when the thread cannot be started.
    bip::message_queue* pmq = mq.release();
    // Set before the thread exists. Set afterwards, it could overwrite the false of a listener
    // that had already ended, and ipcWaitForListener would wait in vain.
    SetListenerRunning(true);
    try {
        boost::thread listener([pmq, strQueueName] {
            ipcThread(pmq, strQueueName);
            SetListenerRunning(false);
        });
        listener.detach();
    } catch (const boost::thread_resource_error& e) {
        WriteDebugLog("Error: CreateThread() returned %d\n", e.code().value());
        SetListenerRunning(false);
        delete pmq;
    }
}

bool ipcWaitForListener(int nMillis)
{
    std::unique_lock<std::mutex> lock(mutexListener);
    // The condition is tested before any waiting, so the result is true at once when no listener
    // was ever started; after a timeout it is tested once more and that value returned.
    return condListenerEnded.wait_for(lock, std::chrono::milliseconds(nMillis), [] { return !fListenerRunning; });
}

void ipcThread(bip::message_queue* mq, const std::string& strQueueName)
{
    // Takes ownership at once, so that the queue object is freed on an exception too.
    std::unique_ptr<bip::message_queue> queue(mq);
    try {
        SetThreadName("talvern-gui-ipc");
        WriteDebugLog("ipcThread started\n");
        for (;;) {
            std::string strURI;
            // The 100 ms limit lets the loop look at fShuttingDown while no URI comes. After a URI
            // the flag is read only once the 1 s pause is over, so ending can take that much
            // longer.
            if (ReceiveWithin(*queue, 100, strURI)) {
                coreUISignals.HandlePaymentURI(strURI);
                std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            }
            if (fShuttingDown) break;
        }
        bip::message_queue::remove(strQueueName.c_str());
        queue.reset();
    } catch (const std::exception& e) {
        // The queue is left as it is: the next copy's ipcInit takes it over.
        ReportException(&e, "ipcThread()");
    } catch (...) {
        // Caught so that nothing thrown above leaves the thread function, which would terminate
        // the process before the listener is marked as ended.
        ReportException(nullptr, "ipcThread()");
    }
    WriteDebugLog("ipcThread exited\n");
}
