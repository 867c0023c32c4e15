/*
 * Decides whether a client address may use the RPC server by reducing it to one form, accepting
 * loopback, and then trying the configured patterns on its text. With no patterns, only loopback
 * clients pass.
 */
#include "rpc/clientfilter.h"

#include "util/strencodings.h"

#include <algorithm>

namespace {

// The IPv4 address inside an IPv4-mapped (::ffff:a.b.c.d) or IPv4-compatible (::a.b.c.d, but not
// :: or ::1) IPv6 address; other addresses unchanged.
boost::asio::ip::address AsIPv4WhenEmbedded(const boost::asio::ip::address& address)
{
    if (!address.is_v6()) return address;
    const boost::asio::ip::address_v6 address6 = address.to_v6();
    const boost::asio::ip::address_v6::bytes_type bytes = address6.to_bytes();
    if (address6.is_v4_mapped())
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address6);
    bool fZeroPrefix = std::all_of(bytes.begin(), bytes.begin() + 12, [](unsigned char c) { return c == 0; });
    bool fLowTail = bytes[12] == 0 && bytes[13] == 0 && bytes[14] == 0 && bytes[15] <= 1;
    if (fZeroPrefix && !fLowTail) {
        boost::asio::ip::address_v4::bytes_type bytes4 = {bytes[12], bytes[13], bytes[14], bytes[15]};
        return boost::asio::ip::address_v4(bytes4);
    }
    return address;
}

} // namespace

bool IsRpcClientAllowed(const boost::asio::ip::address& addressIn,
                        const std::vector<std::string>& vAllowPatterns)
{
    const boost::asio::ip::address address = AsIPv4WhenEmbedded(addressIn);
    if (address.is_v4() && address.to_v4().to_bytes()[0] == 127) return true;
    if (address.is_v6() && address.to_v6() == boost::asio::ip::address_v6::loopback() &&
        address.to_v6().scope_id() == 0)
        return true;
    // The text is taken from the reduced address, so the pattern 192.168.1.* also admits
    // ::ffff:192.168.1.7.
    const std::string strAddress = address.to_string();
    for (const std::string& strPattern : vAllowPatterns)
        if (MatchWildcard(strAddress, strPattern)) return true;
    return false;
}
