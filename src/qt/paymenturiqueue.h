#ifndef SOLVENAR_QT_PAYMENTURIQUEUE_H
#define SOLVENAR_QT_PAYMENTURIQUEUE_H

// The payment-URI queue between copies of the graphical program: a named interprocess message
// queue (Boost.Interprocess) that the running copy owns and listens on. A second copy started with
// a "solvenar:" URI puts it there and ends at once; the owner's listener thread "talvern-gui-ipc"
// hands each URI to the window through coreUISignals.HandlePaymentURI.
//
// The queue is one per user and per data directory (and so per network, the test network having
// a directory of its own), created readable and writable by its owner only. A queue whose owner
// no longer holds the data-directory lock was left behind by a copy that ended abruptly: a sender
// removes it and starts normally instead of handing its URI to nobody.

#include <boost/filesystem/path.hpp>
#include <boost/interprocess/ipc/message_queue.hpp>

#include <cstddef>
#include <string>
#include <vector>

// Two messages of at most 255 bytes; a message is a URI's bytes, without terminator.
inline constexpr unsigned int PAYMENT_URI_QUEUE_CAPACITY = 2;
inline constexpr std::size_t PAYMENT_URI_MAX_SIZE = 255;

// "TalvernURI-<uid>-<16 hex digits of the SHA-256 of the absolute network-specific data
// directory>": the same for every copy of one user on one data directory, apart otherwise.
std::string PaymentURIQueueName(const boost::filesystem::path& pathNetDataDir);

// Whether a command-line argument is a payment URI: it begins with "solvenar:", in any case.
bool IsPaymentURIArgument(const std::string& strArg);

// The outcome of one send.
struct PaymentURISendResult
{
    enum Kind {
        Sent,      // in the queue
        QueueFull, // refused: both places are taken
        NoQueue,   // no queue of that name exists
        Stale,     // the queue had no running owner and was removed
        Error,     // another queue error (a URI longer than 255 bytes among them)
    };
    Kind kind = Error;
    int nErrorCode = 0; // the queue library's error number, for Error
    std::string strError;
};

// Sends the URI to the existing queue without waiting, priority 0; never creates the queue. With
// pathOwnerDataDir given, the queue is used only while someone holds the lock of that directory;
// otherwise it is removed (Stale).
PaymentURISendResult SendPaymentURI(const std::string& strQueueName, const std::string& strURI,
                                    const boost::filesystem::path* pathOwnerDataDir);

// Before anything else of the graphical program: reads the arguments (command line, then the
// configuration file for -testnet) to find the queue of a copy running on the same data
// directory, and hands it the first payment URI among vArgs (argv[1..]). True when a URI was
// handed off, and the process should end with status 0. A full queue or a queue error ends the
// search (the error is reported as "main() - boost interprocess exception #%d: %s\n"); a missing
// queue sends the next URI argument on. Leaves the option maps filled: start-up parses again.
// Writes nothing to the debug log, whose place is not settled yet: the lines for it are appended
// to strLogRet, for the caller to write once start-up has read its arguments.
bool HandOffPaymentURIToRunningCopy(const std::vector<std::string>& vArgs, std::string& strLogRet);

// After ipcInit: sends every payment URI among vArgs to this copy's own queue, ignoring refusals,
// so that they reach the window through the listener. A queue error is logged as above and ends it.
void SendOwnPaymentURIs(const std::vector<std::string>& vArgs);

// Creates this copy's queue (named after GetDataDirectory()) and starts its listener. URIs left in
// a queue of the same name that nobody listened to are delivered first, on the calling thread.
// Errors are logged; the program then runs without receiving URIs.
void ipcInit();

// After the shutdown has set fShuttingDown: waits up to nMillis for the listener to end (it then
// has removed the queue), so that no queue outlives a copy that ended normally. True when no
// listener runs any more.
bool ipcWaitForListener(int nMillis);

// Thread entry of the listener on the queue mq named strQueueName: hands every URI that arrives to
// HandlePaymentURI and pauses 1 s after each; ends within about 100 ms of fShuttingDown, then
// removes the queue and deletes mq.
void ipcThread(boost::interprocess::message_queue* mq, const std::string& strQueueName);

#endif // SOLVENAR_QT_PAYMENTURIQUEUE_H
