#ifndef SOLVENAR_RPC_STREAMDEVICE_H
#define SOLVENAR_RPC_STREAMDEVICE_H

// The byte device under the HTTP text of one RPC connection: through TLS, or straight through the
// TCP socket under the TLS stream when TLS is off. With TLS the handshake runs before the first
// read (server role) or the first write (client role), and is tried once only.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/iostreams/categories.hpp>
#include <boost/iostreams/stream.hpp>
#include <boost/system/system_error.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ios>
#include <string>

using CTlsSocketStream = boost::asio::ssl::stream<boost::asio::ip::tcp::socket>;

// When bytes last moved through a device, in milliseconds of the steady clock: the device stores
// it, the server's deadline check reads it from another thread.
class CActivityClock
{
public:
    static int64_t NowMillis()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void Touch() { nLastMillis.store(NowMillis(), std::memory_order_relaxed); }
    int64_t LastMillis() const { return nLastMillis.load(std::memory_order_relaxed); }

private:
    std::atomic<int64_t> nLastMillis{NowMillis()};
};

class SSLIOStreamDevice
{
public:
    typedef char char_type;
    typedef boost::iostreams::bidirectional_device_tag category;

    // pactivityIn, when given, is touched whenever bytes are read or written.
    SSLIOStreamDevice(CTlsSocketStream& streamIn, bool fUseTlsIn, CActivityClock* pactivityIn = nullptr)
        : handshakePending(fUseTlsIn), useTls(fUseTlsIn), stream(&streamIn), pactivity(pactivityIn)
    {
    }

    // Reads what has arrived, at least one byte; -1 (end of stream) on any error or close.
    std::streamsize read(char* s, std::streamsize n)
    {
        boost::system::error_code ec;
        if (!Handshake(boost::asio::ssl::stream_base::server, ec)) return -1;
        std::size_t nRead =
            useTls ? stream->read_some(boost::asio::buffer(s, static_cast<std::size_t>(n)), ec)
                   : stream->next_layer().read_some(boost::asio::buffer(s, static_cast<std::size_t>(n)), ec);
        if (ec || nRead == 0) return -1;
        if (pactivity) pactivity->Touch();
        return static_cast<std::streamsize>(nRead);
    }

    // Writes all n bytes; an error throws, which fails the stream above.
    std::streamsize write(const char* s, std::streamsize n)
    {
        boost::system::error_code ec;
        if (!Handshake(boost::asio::ssl::stream_base::client, ec)) throw boost::system::system_error(ec);
        std::size_t nDone = 0;
        const std::size_t nTotal = static_cast<std::size_t>(n);
        while (nDone < nTotal) {
            const auto buffer = boost::asio::buffer(s + nDone, nTotal - nDone);
            nDone += useTls ? stream->write_some(buffer) : stream->next_layer().write_some(buffer);
            if (pactivity) pactivity->Touch();
        }
        return n;
    }

    // Client side: resolves host and port (any family) and connects to the first endpoint that
    // takes the connection. A failed resolution throws a system error ("resolve: ...").
    bool Connect(const std::string& strHost, const std::string& strPort);

private:
    bool Handshake(boost::asio::ssl::stream_base::handshake_type role, boost::system::error_code& ec)
    {
        if (!handshakePending) return true;
        handshakePending = false;
        stream->handshake(role, ec);
        return !ec;
    }

    bool handshakePending;
    bool useTls;
    CTlsSocketStream* stream;
    CActivityClock* pactivity;
};

// The buffered stream of HTTP text over the device.
using CRPCIOStream = boost::iostreams::stream<SSLIOStreamDevice>;

#endif // SOLVENAR_RPC_STREAMDEVICE_H
