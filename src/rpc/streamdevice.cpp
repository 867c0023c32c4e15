/*
 * Opens the client's TCP connection by trying the resolved endpoints in turn; the TLS handshake is
 * left to the first write.
 */
#include "rpc/streamdevice.h"

#include <boost/asio/error.hpp>

bool SSLIOStreamDevice::Connect(const std::string& strHost, const std::string& strPort)
{
    boost::asio::ip::tcp::resolver resolver(stream->get_executor());
    boost::system::error_code ec;
    boost::asio::ip::tcp::resolver::results_type endpoints = resolver.resolve(strHost, strPort, ec);
    if (ec) throw boost::system::system_error(ec, "resolve");
    // Starting from an error lets the loop begin and makes an empty endpoint list return false.
    ec = boost::asio::error::host_not_found;
    for (auto it = endpoints.begin(); ec && it != endpoints.end(); ++it) {
        boost::system::error_code ecClose;
        stream->lowest_layer().close(ecClose);
        if (ecClose) throw boost::system::system_error(ecClose, "close");
        stream->lowest_layer().connect(*it, ec);
    }
    return !ec;
}
