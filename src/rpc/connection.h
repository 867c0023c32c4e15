#ifndef SOLVENAR_RPC_CONNECTION_H
#define SOLVENAR_RPC_CONNECTION_H

// One accepted RPC connection, and the loop that serves it.

#include "rpc/streamdevice.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include <atomic>
#include <iostream>
#include <mutex>
#include <string>

struct CRPCServerOptions;

class CRPCConnection
{
public:
    CRPCConnection(boost::asio::io_context& io, boost::asio::ssl::context& context, bool fUseTls);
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

    // Shuts the socket down both ways, so that a read or write in progress on the owning thread
    // ends; the socket itself stays open until its owner closes it. While a request is being
    // answered the shutdown waits until its reply is written (a command such as "stop" or
    // "encryptwallet" ends the server it is answered by).
    void Interrupt();

    // Called by the owning thread around the execution of a request and the writing of its
    // reply. BeginRequest is false, and nothing is to be executed, once Interrupt was called.
    bool BeginRequest();
    void EndRequest();

private:
    void ShutdownSocket();

    CTlsSocketStream tlsStream;
    CRPCIOStream stream;
    std::mutex mutexRequest;
    bool fAnswering = false;        // guarded by mutexRequest
    bool fInterruptPending = false; // guarded by mutexRequest
};

// Serves requests on the connection until the client closes it or asks for it to be closed, an
// error reply or a login page is sent, or fStopping is set.
void ServeRPCConnection(CRPCConnection& conn, const CRPCServerOptions& options,
                        const std::atomic<bool>& fStopping);

#endif // SOLVENAR_RPC_CONNECTION_H
