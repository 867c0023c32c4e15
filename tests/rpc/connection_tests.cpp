#include "rpc/connection.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl/context.hpp>

#include <string>

namespace asio = boost::asio;
using asio::ip::tcp;

// A command such as "stop" ends the server that answers it: the server interrupts every
// connection, and the one answering must still write its reply before its socket goes down.
TEST(RPCConnectionTest, AnInterruptWhileAnsweringWaitsForTheReply)
{
    asio::io_context io;
    asio::ssl::context context(asio::ssl::context::tls_server);
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    tcp::socket client(io);
    client.connect(acceptor.local_endpoint());
    CRPCConnection conn(context, false);
    acceptor.accept(conn.Socket());

    ASSERT_TRUE(conn.BeginRequest());
    conn.Interrupt();
    conn.GetStream() << "reply" << std::flush;
    EXPECT_TRUE(conn.GetStream().good());
    conn.EndRequest();
    // Interrupted: no further request is taken.
    EXPECT_FALSE(conn.BeginRequest());

    std::string strReceived;
    boost::system::error_code ec;
    char buf[64];
    for (;;) {
        size_t n = client.read_some(asio::buffer(buf), ec);
        strReceived.append(buf, n);
        if (ec) break;
    }
    EXPECT_EQ(strReceived, "reply");
    EXPECT_EQ(ec, asio::error::eof);
}

TEST(RPCConnectionTest, AnInterruptOfAnIdleConnectionShutsItAtOnce)
{
    asio::io_context io;
    asio::ssl::context context(asio::ssl::context::tls_server);
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    tcp::socket client(io);
    client.connect(acceptor.local_endpoint());
    CRPCConnection conn(context, false);
    acceptor.accept(conn.Socket());

    conn.Interrupt();
    char buf[8];
    boost::system::error_code ec;
    client.read_some(asio::buffer(buf), ec);
    EXPECT_EQ(ec, asio::error::eof);
    EXPECT_FALSE(conn.BeginRequest());
}
