#ifndef SOLVENAR_RPC_SERVER_H
#define SOLVENAR_RPC_SERVER_H

// The JSON-RPC server: the listener, which checks each client's address and hands each allowed
// connection to a thread of its own, and those connection threads, which read HTTP requests,
// check their authorization, run the calls and write the replies while the client keeps the
// connection alive.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class CRPCConnection;

// Most connections served at once. When they are all open, the oldest one that has not yet passed
// the login is closed to make room; a client beyond connections that all have is closed at once.
inline constexpr size_t MAX_RPC_CONNECTIONS = 64;

// How long a client may stay silent: while it owes bytes of a request's head or body (and while it
// does not take the bytes of a reply), and between the requests of a kept-alive connection. The
// request timeout also bounds the whole of a request's head and body from its first byte.
inline constexpr std::chrono::milliseconds RPC_REQUEST_TIMEOUT{30000};
inline constexpr std::chrono::milliseconds RPC_IDLE_TIMEOUT{60000};
// How long a stopped server waits for its connection threads to end. By default for as long as they
// run: a call that runs on (a rescan, say) finishes before the wallet and the chain close under it,
// and a reply that its client does not take is ended by the request timeout anyway.
inline constexpr std::chrono::milliseconds RPC_STOP_TIMEOUT = std::chrono::milliseconds::max();

struct CRPCServerOptions
{
    // user:password, as a valid authorization decodes; and the password, whose length decides the
    // pause after a failed login.
    std::string strAuthExpected;
    std::string strPassword;
    // Loopback only (::1 and 127.0.0.1), or every interface with the address patterns below.
    bool fLoopback = true;
    std::vector<std::string> vAllowPatterns;
    // The port to bind; 0 lets the system choose one (tests).
    uint16_t nPort = 33111;
    bool fUseTls = false;
    std::string strCertificateChainFile;
    std::string strPrivateKeyFile;
    std::string strCiphers;
    size_t nMaxConnections = MAX_RPC_CONNECTIONS;
    std::chrono::milliseconds requestTimeout = RPC_REQUEST_TIMEOUT;
    std::chrono::milliseconds idleTimeout = RPC_IDLE_TIMEOUT;
    std::chrono::milliseconds stopTimeout = RPC_STOP_TIMEOUT;
};

class CRPCServer
{
public:
    CRPCServer();
    ~CRPCServer();
    CRPCServer(const CRPCServer&) = delete;
    CRPCServer& operator=(const CRPCServer&) = delete;

    // Readies TLS and binds the port: ::1 and 127.0.0.1 for loopback (127.0.0.1 alone, with a log
    // line, when the system has no IPv6 loopback), else one dual-stack socket or :: and 0.0.0.0.
    // False with the reason in strError; nothing then listens.
    bool Start(const CRPCServerOptions& options, std::string& strError);

    // The port bound by Start.
    uint16_t GetPort() const { return nBoundPort; }

    // Accepts clients on the calling thread until Stop is called or shutdown begins
    // (fShuttingDown, looked at every 200 ms, when the connections' deadlines are checked too);
    // then closes the listening sockets and every open connection and waits, for the options'
    // stop timeout at most (by default without limit), until the connection threads have ended.
    // False when some still run after it: they use the server, which then must never be destroyed.
    bool Run();

    // Makes Run end; callable from any thread, also before Run.
    void Stop();

    // Connection threads running now.
    size_t ConnectionCount() const;

private:
    void StartAccept(const std::shared_ptr<boost::asio::ip::tcp::acceptor>& pacceptor);
    void HandleAccept(const std::shared_ptr<boost::asio::ip::tcp::acceptor>& pacceptor,
                      const std::shared_ptr<CRPCConnection>& pconn, const boost::system::error_code& error);
    void HandleAcceptCounted(const std::shared_ptr<boost::asio::ip::tcp::acceptor>& pacceptor,
                             const std::shared_ptr<CRPCConnection>& pconn,
                             const boost::system::error_code& error);
    void ArmShutdownTimer();
    // Shuts down the connections silent past their deadlines.
    void ExpireSilentConnections();
    // Whether there is room for one more connection, after closing the oldest connection that has
    // not passed the login when the bound is reached. Under mutexConnections.
    bool MakeRoomLocked();
    // Closes the listeners and the connections and waits for the connection threads until the
    // deadline (time_point::max(): for as long as they run); false when some still run.
    bool CloseEverything(std::chrono::steady_clock::time_point deadline);
    void ServeConnection(std::shared_ptr<CRPCConnection> pconn);
    bool Listen(const boost::asio::ip::tcp::endpoint& endpoint, int nV6Only, std::string& strError,
                bool* pfV6OnlyFailed = nullptr);
    // Binds the listening sockets of the options on the port; none stays bound on failure.
    bool BindListeners(uint16_t nPort, std::string& strError);

    CRPCServerOptions options;
    // The context outlives the I/O service, whose pending accepts hold TLS streams made with it.
    boost::asio::ssl::context context;
    boost::asio::io_context io;
    boost::asio::steady_timer timerShutdown;
    std::vector<std::shared_ptr<boost::asio::ip::tcp::acceptor>> vAcceptors;
    uint16_t nBoundPort = 0;
    std::atomic<bool> fStopping{false};

    // The connections being served; their sockets are shut down when the server stops.
    mutable std::mutex mutexConnections;
    std::condition_variable condConnectionsDone;
    std::set<std::shared_ptr<CRPCConnection>> setConnections;
};

// The listener's options from the node's settings (-rpcuser, -rpcpassword, -rpcallowip,
// -rpcport, -rpcssl and its files, relative paths under the data directory). False with the
// message for the user when the password is empty (a fresh random one is suggested) or the port is
// outside 1 to 65535.
bool ReadRPCServerOptions(CRPCServerOptions& options, std::string& strMessage);

// Thread entry of the listener, started once by start-up with -server: reads the settings, binds
// and serves until shutdown. Counts itself in vnRunningThreads[THREAD_RPCLISTENER] while it works
// and each connection thread in vnRunningThreads[THREAD_RPCHANDLER]. A settings or bind failure is shown to
// the user and asks for shutdown.
void ThreadRPCServer();

// Whether ThreadRPCServer gave up for its settings or its port (and asked for the shutdown).
bool RPCServerStartFailed();

// Ends the running server of ThreadRPCServer, if any; its thread returns soon after, within the
// stop timeout of its connections.
void StopRPCServer();

// Whether a server of ThreadRPCServer stopped with connection threads still running past its stop
// timeout. They may still run commands, which read the chain, the network and the wallet; the
// server object is kept for them to the end of the process.
bool RPCServerLeftConnectionsRunning();

#endif // SOLVENAR_RPC_SERVER_H
