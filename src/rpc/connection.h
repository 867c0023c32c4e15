#ifndef SOLVENAR_RPC_CONNECTION_H
#define SOLVENAR_RPC_CONNECTION_H

// One accepted RPC connection, and the loop that serves it.

#include "rpc/streamdevice.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include <atomic>
#include <chrono>
#include <iostream>
#include <mutex>
#include <string>

struct CRPCServerOptions;

class CRPCConnection
{
public:
    // The connection's socket belongs to an I/O context of its own, which nothing runs: its
    // blocking reads and writes never wake the listener's event loop.
    CRPCConnection(boost::asio::ssl::context& context, bool fUseTls);
    ~CRPCConnection();
    CRPCConnection(const CRPCConnection&) = delete;
    CRPCConnection& operator=(const CRPCConnection&) = delete;

    // The socket to accept into, and the client's address and port once accepted.
    boost::asio::ip::tcp::socket& Socket() { return tlsStream.next_layer(); }
    boost::asio::ip::tcp::endpoint peer;

    // The buffered HTTP text stream.
    std::iostream& GetStream() { return stream; }

    // The client's address without port ("%scope" after an IPv6 address with a scope).
    std::string PeerAddressToText() const;

    // Flushes what is pending and closes the stream and the socket. Called by the owning thread.
    void CloseStream();

    // Ends the connection in order after a reply that closes it (not under TLS): no more bytes are
    // sent, and what the client still sends is read and dropped (up to nMaxBytes, within the
    // connection's deadline) until it closes, so that the client reads the reply before the close
    // (closing on unread bytes would reset the connection and may destroy the reply on its way).
    // Called by the owning thread; CloseStream follows.
    void DrainBeforeClose(size_t nMaxBytes);

    // Shuts the socket down both ways, so that a read or write in progress on the owning thread
    // ends; the socket itself stays open until its owner closes it. While a request is being
    // answered the shutdown waits until its reply is written (a command such as "stop" or
    // "encryptwallet" ends the server it is answered by).
    void Interrupt();

    // Called by the owning thread around the execution of a request and the writing of its
    // reply. BeginRequest is false, and nothing is to be executed, once Interrupt was called.
    bool BeginRequest();
    void EndRequest();

    // The inactivity deadline. The owning thread sets how long the client may stay silent from now
    // on (zero: no deadline, while a call runs); every byte read or written restarts the count.
    // ExpireIfSilent, called by the listener, shuts the socket down (both ways) once the client
    // has been silent for longer, and says whether it did; it takes mutexRequest.
    void AllowSilence(std::chrono::milliseconds silence);
    bool ExpireIfSilent(std::chrono::steady_clock::time_point now);

    // The whole of a request's head and body must arrive within the given time from its first
    // byte, however steadily the client sends: set by the owning thread when that byte is in,
    // cleared (zero) before the request runs. ExpireIfSilent treats a request past it as silent.
    void LimitRequestTime(std::chrono::milliseconds total);

    // Whether a request of this connection has passed the login; set by the owning thread.
    std::atomic<bool> fAuthorized{false};
    // Set by the listener when it ends this connection to make room; such a connection no longer
    // counts against the bound.
    std::atomic<bool> fEvicted{false};
    // When the connection was accepted; set by the listener before the owning thread starts.
    std::chrono::steady_clock::time_point timeAccepted;

private:
    void ShutdownSocket();

    boost::asio::io_context ioConnection;
    CTlsSocketStream tlsStream;
    CActivityClock activity;
    CRPCIOStream stream;
    std::mutex mutexRequest;
    bool fAnswering = false;                    // guarded by mutexRequest
    bool fInterruptPending = false;             // guarded by mutexRequest
    // The silence allowed now, in milliseconds (0: none). Set by the owning thread without the
    // mutex, which a call makes four times; the check and its expiry run under it.
    std::atomic<int64_t> nAllowedSilenceMillis{0};
    // When the request being read must be in, on the activity clock's scale (0: no such bound).
    std::atomic<int64_t> nRequestDeadlineMillis{0};
};

// Serves requests on the connection until the client closes it or asks for it to be closed, an
// error reply or a login page is sent, fStopping is set, or the client stays silent past the
// deadlines of the options (the listener enforces them). A body cut short by the end of the stream
// runs nothing and gets no reply; a head over the bounds gets the 400 reply with "Connection: close".
void ServeRPCConnection(CRPCConnection& conn, const CRPCServerOptions& options,
                        const std::atomic<bool>& fStopping);

#endif // SOLVENAR_RPC_CONNECTION_H
