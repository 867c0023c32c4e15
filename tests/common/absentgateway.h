// The UPnP gateway every test program installs in its main: one that is never found, so no test
// ever starts a discovery (miniupnpc's multicast search of the LAN). A test that wants a gateway
// installs a fake of its own and puts this one back when it ends.
#ifndef SOLVENAR_TESTS_COMMON_ABSENTGATEWAY_H
#define SOLVENAR_TESTS_COMMON_ABSENTGATEWAY_H

#include "net/upnpgateway.h"

#include <memory>
#include <string>

// Finds nothing; every other call fails (the mapping thread never reaches them).
class CAbsentUPnPGateway : public CUPnPGateway
{
public:
    int FindGateway(int, std::string&) override { return 0; }
    int GetExternalIPAddress(std::string&) override { return 1; }
    int AddPortMapping(const std::string&, const std::string&, const std::string&, const std::string&,
                       const std::string&, const std::string&) override
    {
        return 1;
    }
    int DeletePortMapping(const std::string&, const std::string&) override { return 1; }
    std::string DescribeError(int) override { return "absent"; }
};

// Makes the absent gateway the one the mapping thread gets.
inline void InstallAbsentUPnPGateway()
{
    SetUPnPGatewayFactory([] { return std::unique_ptr<CUPnPGateway>(new CAbsentUPnPGateway); });
}

#endif // SOLVENAR_TESTS_COMMON_ABSENTGATEWAY_H
