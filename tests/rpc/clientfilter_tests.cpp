/*
 * Checks which client addresses IsRpcClientAllowed accepts: loopback ones without any pattern,
 * others when a wildcard pattern matches their text.
 */
#include "rpc/clientfilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ClientFilterTest, LoopbackAlwaysAndOthersByPattern)
{
    struct Case
    {
        const char* pszAddress;
        std::vector<std::string> vPatterns;
        bool fAllowed;
    } cases[] = {
        {"127.0.0.1", {}, true},
        {"127.0.0.5", {}, true},
        {"127.255.255.254", {}, true},
        {"::1", {}, true},
        {"::ffff:127.0.0.1", {}, true},
        {"::ffff:127.1.2.3", {}, true},
        {"::127.0.0.1", {}, true}, // IPv4-compatible form
        {"::", {}, false},
        {"128.0.0.1", {}, false},
        {"10.0.0.1", {}, false},
        {"fe80::1", {}, false},
        {"192.168.1.20", {"192.168.1.*"}, true},
        {"::ffff:192.168.1.20", {"192.168.1.*"}, true},
        {"::192.168.1.20", {"192.168.1.*"}, true},
        {"10.0.0.1", {"192.168.1.*"}, false},
        {"10.0.0.1", {"192.168.1.*", "10.0.0.?"}, true},
        {"10.0.0.10", {"192.168.1.*", "10.0.0.?"}, false},
        {"2001:db8::5", {"2001:db8::*"}, true},
        {"2001:db8::5", {"2001:DB8::*"}, false},
        {"192.168.1.20", {"192.168.1.2"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsRpcClientAllowed(boost::asio::ip::make_address(c.pszAddress), c.vPatterns), c.fAllowed)
            << c.pszAddress;
}
