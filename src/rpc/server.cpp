/*
 * Runs the listener on one thread and each accepted client on a detached thread of its own. Start
 * binds the sockets and queues the first accepts and the timer; Run then drives their handlers
 * until Stop, and closes what is left. A connection enters setConnections before its thread starts
 * and leaves when that thread ends, so an empty set means that no thread uses the server any more.
 * mutexConnections guards the set, and fStopping tells both sides to finish. ThreadRPCServer wraps
 * this for the node and publishes the running server for StopRPCServer.
 */
#include "rpc/server.h"

#include "net/runningthreads.h"
#include "rpc/clientfilter.h"
#include "rpc/connection.h"
#include "rpc/http.h"
#include "rpc/tls.h"
#include "script/base58.h"
#include "util/args.h"
#include "util/datadir.h"
#include "util/log.h"
#include "util/shutdown.h"
#include "util/strencodings.h"
#include "util/threadname.h"
#include "util/uisignals.h"

#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/thread/exceptions.hpp>

#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace asio = boost::asio;
using asio::ip::tcp;

CRPCServer::CRPCServer() : context(asio::ssl::context::tls_server), timerShutdown(io) {}

CRPCServer::~CRPCServer()
{
    // Stop only posts its work to io, which may never run again, so CloseEverything closes the
    // acceptors itself.
    Stop();
    // The connection threads use this object: it outlives them.
    CloseEverything(std::chrono::steady_clock::time_point::max());
}

// nV6Only below 0 leaves the option alone, 0 asks for a dual-stack socket and 1 for IPv6 only. The
// acceptor joins vAcceptors only once it listens; on failure it is closed as its last reference
// goes.
bool CRPCServer::Listen(const tcp::endpoint& endpoint, int nV6Only, std::string& strError,
                        bool* pfV6OnlyFailed)
{
    auto pacceptor = std::make_shared<tcp::acceptor>(io);
    boost::system::error_code ec;
    pacceptor->open(endpoint.protocol(), ec);
    // Lets a restarted node bind its port while old connections still linger in TIME_WAIT.
    if (!ec) pacceptor->set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec && nV6Only >= 0) {
        // Kept apart from ec so that a system refusing the option still gets its socket; the
        // caller learns of it through pfV6OnlyFailed.
        boost::system::error_code ecV6Only;
        pacceptor->set_option(asio::ip::v6_only(nV6Only != 0), ecV6Only);
        if (pfV6OnlyFailed) *pfV6OnlyFailed = static_cast<bool>(ecV6Only);
    }
    if (!ec) pacceptor->bind(endpoint, ec);
    if (!ec) pacceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        strError = ec.message();
        return false;
    }
    vAcceptors.push_back(pacceptor);
    return true;
}

// Every socket after the first takes the port that the first got, so that port 0 works too.
bool CRPCServer::BindListeners(uint16_t nPortIn, std::string& strError)
{
    uint16_t nPort = nPortIn;
    std::string strBindError;
    if (options.fLoopback) {
        bool fV6 = Listen(tcp::endpoint(asio::ip::address_v6::loopback(), nPort), 1, strBindError);
        if (fV6) nPort = vAcceptors.back()->local_endpoint().port();
        if (!Listen(tcp::endpoint(asio::ip::address_v4::loopback(), nPort), -1, strError)) {
            // Drops the IPv6 socket too, so that another attempt by Start begins with no port
            // held.
            vAcceptors.clear();
            return false;
        }
        if (!fV6)
            WriteDebugLog("ThreadRPCServer: cannot listen on [::1]:%u (%s), serving on 127.0.0.1 only\n",
                          static_cast<unsigned>(nPort), strBindError.c_str());
    } else {
        bool fV6OnlyFailed = false;
        if (!Listen(tcp::endpoint(asio::ip::address_v6::any(), nPort), 0, strError, &fV6OnlyFailed))
            return false;
        nPort = vAcceptors.back()->local_endpoint().port();
        // Needed only when the first socket could not be set to dual-stack and may therefore not
        // take IPv4 clients.
        if (fV6OnlyFailed && !Listen(tcp::endpoint(asio::ip::address_v4::any(), nPort), -1, strError)) {
            vAcceptors.clear();
            return false;
        }
    }
    return true;
}

bool CRPCServer::Start(const CRPCServerOptions& optionsIn, std::string& strError)
{
    // Set before any connection thread exists and not changed by the server afterwards, so those
    // threads read it without a lock.
    options = optionsIn;
    if (options.fUseTls) {
        CTlsServerFiles files{options.strCertificateChainFile, options.strPrivateKeyFile, options.strCiphers};
        if (!ConfigureServerTls(context, files, strError)) return false;
    }

    // With port 0 the first socket picks a free port and the others must get the same one, which
    // another program may hold on their address: pick again a few times before giving up.
    int nAttempts = options.nPort == 0 ? 20 : 1;
    bool fBound = false;
    // A fixed port gets a single attempt. After the last failure strError holds the reason of that
    // attempt.
    while (!fBound && nAttempts-- > 0)
        fBound = BindListeners(options.nPort, strError);
    if (!fBound) return false;
    nBoundPort = vAcceptors.front()->local_endpoint().port();
    for (const auto& pacceptor : vAcceptors)
        StartAccept(pacceptor);
    ArmShutdownTimer();
    return true;
}

void CRPCServer::StartAccept(const std::shared_ptr<tcp::acceptor>& pacceptor)
{
    // The connection is made before its client arrives, because the accept writes into its socket
    // and peer. The handler's copies of both shared pointers keep them alive until it has run.
    auto pconn = std::make_shared<CRPCConnection>(context, options.fUseTls);
    pacceptor->async_accept(pconn->Socket(), pconn->peer,
                            [this, pacceptor, pconn](const boost::system::error_code& error) {
                                HandleAccept(pacceptor, pconn, error);
                            });
}

void CRPCServer::HandleAccept(const std::shared_ptr<tcp::acceptor>& pacceptor,
                              const std::shared_ptr<CRPCConnection>& pconn,
                              const boost::system::error_code& error)
{
    // The listener counts as running while it handles a client, not while it waits for one.
    vnRunningThreads[THREAD_RPCLISTENER]++;
    // The work sits in a function of its own so that its early returns all come back to the
    // decrement below.
    HandleAcceptCounted(pacceptor, pconn, error);
    vnRunningThreads[THREAD_RPCLISTENER]--;
}

void CRPCServer::HandleAcceptCounted(const std::shared_ptr<tcp::acceptor>& pacceptor,
                                     const std::shared_ptr<CRPCConnection>& pconn,
                                     const boost::system::error_code& error)
{
    // The next client can be accepted while this one is handled.
    if (error != asio::error::operation_aborted && pacceptor->is_open() && !fStopping) StartAccept(pacceptor);
    // A failed accept ends here, but the next one is already queued, so one bad client does not
    // stop the listener. The unused connection goes with its last reference.
    if (error || fStopping) return;

    // Checked before a thread or a place in setConnections is taken, so refused clients do not use
    // up nMaxConnections.
    if (!IsRpcClientAllowed(pconn->peer.address(), options.vAllowPatterns)) {
        // Under TLS any write would start a handshake: the client is closed without a word.
        if (!options.fUseTls) {
            // The overload with an error code: a client that has already gone must not throw out
            // of the handler.
            boost::system::error_code ec;
            asio::write(pconn->Socket(), asio::buffer(BuildHttpReply(403, "", false)), ec);
        }
        pconn->CloseStream();
        return;
    }

    {
        std::lock_guard<std::mutex> lock(mutexConnections);
        if (!MakeRoomLocked()) {
            WriteDebugLog("ThreadRPCServer: %u connections are open, refusing %s\n",
                          static_cast<unsigned>(setConnections.size()), pconn->PeerAddressToText().c_str());
            pconn->CloseStream();
            return;
        }
        // Set before the insertion, since MakeRoomLocked compares these times to find the oldest
        // connection.
        pconn->timeAccepted = std::chrono::steady_clock::now();
        setConnections.insert(pconn);
    }
    try {
        // Detached, so nothing joins it: its entry in setConnections stands for it, and
        // CloseEverything waits for that entry to go.
        std::thread(&CRPCServer::ServeConnection, this, pconn).detach();
    } catch (const std::system_error& e) {
        WriteDebugLog("Error: CreateThread() returned %d\n", e.code().value());
        WriteDebugLog("Failed to create RPC server client thread\n");
        // No ServeConnection will run to remove the entry. Left in the set, it would make
        // CloseEverything wait without end under the default stop timeout.
        std::lock_guard<std::mutex> lock(mutexConnections);
        setConnections.erase(pconn);
        pconn->CloseStream();
    }
}

// Body of a connection thread. It takes the pointer by value, so the connection lives at least as
// long as the thread needs it.
void CRPCServer::ServeConnection(std::shared_ptr<CRPCConnection> pconn)
{
    SetThreadName("talvern-rpchand");
    vnRunningThreads[THREAD_RPCHANDLER]++;
    try {
        ServeRPCConnection(*pconn, options, fStopping);
    } catch (const std::exception& e) {
        // An exception leaving a thread's function would end the whole process.
        LogExceptionReport(&e, "ThreadRPCConnection()");
    }
    vnRunningThreads[THREAD_RPCHANDLER]--;
    // Closing under the lock keeps Stop's clean-up and MakeRoomLocked from interrupting the stream
    // at the same moment.
    std::lock_guard<std::mutex> lock(mutexConnections);
    pconn->CloseStream();
    setConnections.erase(pconn);
    // Gives up this thread's reference before a waiter can see the empty set and destroy the
    // server with its TLS context and io.
    pconn.reset();
    // Notified with the lock still held, so the waiter cannot return and destroy the condition
    // variable during this call.
    condConnectionsDone.notify_all();
}

bool CRPCServer::MakeRoomLocked()
{
    size_t nCounted = 0;
    std::shared_ptr<CRPCConnection> poldestSilent;
    for (const auto& pconn : setConnections) {
        // An evicted connection stays in the set until its thread ends but no longer takes a
        // place. With a limit of 64 and 64 open, one eviction and the new client make 65 entries,
        // of which 64 count.
        if (pconn->fEvicted) continue;
        nCounted++;
        if (!pconn->fAuthorized && (!poldestSilent || pconn->timeAccepted < poldestSilent->timeAccepted))
            poldestSilent = pconn;
    }
    if (nCounted < options.nMaxConnections) return true;
    // Every counted connection has logged in, so the new client is the one to go.
    if (!poldestSilent) return false;
    // Clients that have not logged in cannot lock out those that have: the oldest of them goes.
    WriteDebugLog("ThreadRPCServer: %u connections are open, closing the oldest one not logged in, from %s\n",
                  static_cast<unsigned>(nCounted), poldestSilent->PeerAddressToText().c_str());
    // Marked first, so the next call neither counts it nor picks it again; its own thread removes
    // the entry.
    poldestSilent->fEvicted = true;
    poldestSilent->Interrupt();
    return true;
}

// Entries stay in the set here; ServeConnection erases each one when its thread ends.
void CRPCServer::ExpireSilentConnections()
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(mutexConnections);
    for (const auto& pconn : setConnections)
        if (pconn->ExpireIfSilent(now))
            WriteDebugLog("ThreadRPCServer: closing a silent connection from %s\n",
                          pconn->PeerAddressToText().c_str());
}

void CRPCServer::ArmShutdownTimer()
{
    // The deadlines are checked a few times within the shortest of them.
    auto period = std::min({std::chrono::milliseconds(200), options.requestTimeout / 4, options.idleTimeout / 4});
    // The default timeouts give min(200, 7500, 15000) = 200 ms; a request timeout of 100 ms gives
    // 25 ms. The floor keeps tiny timeouts from making the timer spin.
    period = std::max(period, std::chrono::milliseconds(5));
    timerShutdown.expires_after(period);
    timerShutdown.async_wait([this](const boost::system::error_code& error) {
        // Cancelling the timer arrives here as an error, and the chain of timers ends.
        if (error) return;
        if (fShuttingDown || fStopping) {
            Stop();
        } else {
            ExpireSilentConnections();
            // Armed again only after the check is done, so two checks never overlap.
            ArmShutdownTimer();
        }
    });
}

void CRPCServer::Stop()
{
    // Set at once, so handlers and connection threads can see it before the posted work runs.
    fStopping = true;
    // Asio objects must not be used from two threads at once, so the closing is done on the thread
    // that runs io. Posted before Run, it waits in the queue and ends Run soon after it starts.
    asio::post(io, [this] {
        for (const auto& pacceptor : vAcceptors) {
            boost::system::error_code ec;
            pacceptor->close(ec);
        }
        timerShutdown.cancel();
        // io.run returns without waiting for the aborted accepts; handlers still queued are
        // destroyed with io.
        io.stop();
    });
}

bool CRPCServer::CloseEverything(std::chrono::steady_clock::time_point deadline)
{
    // Called when io no longer runs, so the acceptors can be touched directly. Closing one that
    // Stop has closed already does no harm.
    for (const auto& pacceptor : vAcceptors) {
        boost::system::error_code ec;
        pacceptor->close(ec);
    }
    std::unique_lock<std::mutex> lock(mutexConnections);
    // Wakes threads blocked on their clients. They remove themselves from the set, which they can
    // do because the wait below releases the lock.
    for (const auto& pconn : setConnections)
        pconn->Interrupt();
    const auto fAllEnded = [this] { return setConnections.empty(); };
    // Some libraries convert the deadline to another clock inside wait_until, where the maximum
    // could overflow.
    if (deadline == std::chrono::steady_clock::time_point::max()) {
        condConnectionsDone.wait(lock, fAllEnded);
        return true;
    }
    return condConnectionsDone.wait_until(lock, deadline, fAllEnded);
}

bool CRPCServer::Run()
{
    io.run();
    vnRunningThreads[THREAD_RPCLISTENER]++;
    // Adding the unlimited timeout to the current time would overflow, so it is passed on as the
    // largest time point instead.
    const bool fEnded = CloseEverything(options.stopTimeout == std::chrono::milliseconds::max()
                                            ? std::chrono::steady_clock::time_point::max()
                                            : std::chrono::steady_clock::now() + options.stopTimeout);
    vnRunningThreads[THREAD_RPCLISTENER]--;
    return fEnded;
}

// Evicted connections are included until their threads end, so the result can exceed
// nMaxConnections.
size_t CRPCServer::ConnectionCount() const
{
    std::lock_guard<std::mutex> lock(mutexConnections);
    return setConnections.size();
}

namespace {

// A relative path is taken under the network-specific data directory.
std::string DataFilePath(const std::string& strOption, const std::string& strDefault)
{
    boost::filesystem::path path(GetArgString(strOption, strDefault));
    if (!path.is_complete()) path = GetDataDirectory(true) / path;
    return path.string();
}

std::string SuggestedPasswordMessage()
{
    unsigned char rand_pwd[32];
    // Without good random bytes it is better to fail than to suggest a password that could be
    // guessed.
    if (RAND_bytes(rand_pwd, sizeof(rand_pwd)) != 1) throw std::runtime_error("RAND_bytes failed");
    std::string strPassword = EncodeBase58(rand_pwd, rand_pwd + sizeof(rand_pwd));
    std::string strWhat = "To use solvenard";
    if (mapArgValues.count("-server"))
        strWhat = FormatString(TranslateText("To use the %s option").c_str(), "\"-server\"");
    else if (mapArgValues.count("-daemon"))
        strWhat = FormatString(TranslateText("To use the %s option").c_str(), "\"-daemon\"");
    return FormatString(
        TranslateText("%s, you must set a rpcpassword in the configuration file:\n %s\n"
                      "It is recommended you use the following random password:\n"
                      "rpcuser=solvenarrpc\n"
                      "rpcpassword=%s\n"
                      "(you do not need to remember this password)\n"
                      "If the file does not exist, create it with owner-readable-only file permissions.\n")
            .c_str(),
        strWhat.c_str(), GetConfigFilePath().string().c_str(), strPassword.c_str());
}

// Guards pRunningServer. StopRPCServer keeps it locked during its call, and ThreadRPCServer clears
// the pointer under it after Run, before the server can go.
std::mutex mutexRunningServer;
CRPCServer* pRunningServer = nullptr;
std::atomic<bool> fStartFailed{false};
// A stopped server whose connection threads outlived its stop timeout: never destroyed.
std::atomic<CRPCServer*> pServerKeptForConnections{nullptr};

void ShowErrorAndShutdown(const std::string& strMessage, bool fSecret)
{
    // Set before the shutdown is requested, so that code reacting to the shutdown already finds
    // the reason.
    fStartFailed = true;
    coreUISignals.ShowMessageBox(strMessage, TranslateText("Error"),
                                 0x4 | MSGBOX_MODAL | (fSecret ? MSGBOX_SECRET : 0));
    RequestShutdown();
}

} // namespace

bool ReadRPCServerOptions(CRPCServerOptions& options, std::string& strMessage)
{
    options.strPassword = mapArgValues.count("-rpcpassword") ? mapArgValues["-rpcpassword"] : std::string();
    // The user may be empty: password "abc" alone gives ":abc".
    options.strAuthExpected = GetArgString("-rpcuser", "") + ":" + options.strPassword;
    if (options.strPassword.empty()) {
        strMessage = SuggestedPasswordMessage();
        return false;
    }
    // Checked at full width, because narrowing to 16 bits would turn 65537 into port 1.
    int64_t nPort = GetArgInt64("-rpcport", 33111);
    if (nPort < 1 || nPort > 65535) {
        strMessage = FormatString(
            TranslateText("Invalid -rpcport: %s (the port must lie between 1 and 65535)").c_str(),
            GetArgString("-rpcport", "").c_str());
        return false;
    }
    options.nPort = static_cast<uint16_t>(nPort);
    // Giving the setting at all opens every interface, whatever its patterns are; these then
    // decide about each client.
    options.fLoopback = mapArgValues.count("-rpcallowip") == 0;
    options.vAllowPatterns.clear();
    if (mapArgMultiValues.count("-rpcallowip")) options.vAllowPatterns = mapArgMultiValues["-rpcallowip"];
    options.fUseTls = GetArgBool("-rpcssl", false);
    if (options.fUseTls) {
        options.strCertificateChainFile = DataFilePath("-rpcsslcertificatechainfile", "server.cert");
        options.strPrivateKeyFile = DataFilePath("-rpcsslprivatekeyfile", "server.pem");
        options.strCiphers =
            GetArgString("-rpcsslciphers", "TLSv1+HIGH:!SSLv2:!aNULL:!eNULL:!AH:!3DES:@STRENGTH");
    }
    return true;
}

void ThreadRPCServer()
{
    SetThreadName("talvern-rpclist");
    // Running while it sets up; CRPCServer::Run counts it only while it handles events.
    vnRunningThreads[THREAD_RPCLISTENER]++;
    struct CUncount
    {
        // Takes back the count on every way out, the early returns and exceptions included.
        ~CUncount() { vnRunningThreads[THREAD_RPCLISTENER]--; }
    } uncount;
    try {
        WriteDebugLog("ThreadRPCServer started\n");
        CRPCServerOptions options;
        std::string strMessage;
        if (!ReadRPCServerOptions(options, strMessage)) {
            // The message may hold a suggested password: shown, never logged.
            ShowErrorAndShutdown(strMessage, true);
            return;
        }
        // On the heap: connection threads that outlive the stop timeout keep it.
        auto pserver = std::make_unique<CRPCServer>();
        CRPCServer& server = *pserver;
        std::string strError;
        if (!server.Start(options, strError)) {
            ShowErrorAndShutdown(
                FormatString(
                    TranslateText("An error occured while setting up the RPC port %i for listening: %s")
                        .c_str(),
                    static_cast<int>(options.nPort), strError.c_str()),
                false);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutexRunningServer);
            pRunningServer = &server;
        }
        // Run does its own counting, so this thread's share is handed back for that time and taken
        // again afterwards, for uncount to remove at the end.
        vnRunningThreads[THREAD_RPCLISTENER]--;
        const bool fConnectionsEnded = server.Run();
        vnRunningThreads[THREAD_RPCLISTENER]++;
        {
            std::lock_guard<std::mutex> lock(mutexRunningServer);
            pRunningServer = nullptr;
        }
        // Destroying the server here would wait for those threads without a limit and defeat the
        // stop timeout.
        if (!fConnectionsEnded) pServerKeptForConnections = pserver.release();
        WriteDebugLog("ThreadRPCServer exited\n");
    } catch (const std::exception& e) {
        ReportExceptionAndRethrow(&e, "ThreadRPCServer()");
    } catch (...) {
        ReportExceptionAndRethrow(nullptr, "ThreadRPCServer()");
    }
}

bool RPCServerStartFailed()
{
    return fStartFailed;
}

bool RPCServerLeftConnectionsRunning()
{
    return pServerKeptForConnections != nullptr;
}

void StopRPCServer()
{
    // Holding the lock is brief, since Stop only sets a flag and posts work. Before a successful
    // start and after Run the pointer is null and nothing happens.
    std::lock_guard<std::mutex> lock(mutexRunningServer);
    if (pRunningServer) pRunningServer->Stop();
}
