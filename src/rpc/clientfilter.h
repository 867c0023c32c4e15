#ifndef SOLVENAR_RPC_CLIENTFILTER_H
#define SOLVENAR_RPC_CLIENTFILTER_H

// Which client addresses the RPC server serves.

#include <boost/asio/ip/address.hpp>

#include <string>
#include <vector>

// Loopback clients always (127.0.0.0/8 and ::1, also in their IPv4-mapped and IPv4-compatible
// forms); any other address when its text form matches one of the wildcard patterns ("*" any run,
// "?" one character), IPv6 forms of IPv4 addresses being matched as the IPv4 address.
bool IsRpcClientAllowed(const boost::asio::ip::address& address,
                        const std::vector<std::string>& vAllowPatterns);

#endif // SOLVENAR_RPC_CLIENTFILTER_H
