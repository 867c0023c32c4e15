// The UPnP Internet gateway as the port-mapping thread uses it. The real one goes through
// miniupnpc, whose discovery multicasts on the LAN; tests install a factory that makes a fake.
#ifndef SOLVENAR_NET_UPNPGATEWAY_H
#define SOLVENAR_NET_UPNPGATEWAY_H

#include <functional>
#include <memory>
#include <string>

// One session with a gateway: found by FindGateway, used, then released by the destructor.
class CUPnPGateway
{
public:
    virtual ~CUPnPGateway() = default;

    // Discovers the devices (waiting up to nDelayMillis) and picks a gateway; the result is that
    // of miniupnpc's UPNP_GetValidIGD: 0 nothing found, 1 a valid connected gateway, 2 a gateway
    // that reports itself not connected, 3 a device that is no gateway. strLanAddr receives this
    // machine's address on the gateway's LAN.
    virtual int FindGateway(int nDelayMillis, std::string& strLanAddr) = 0;
    // 0 and the address text on success, else an error code.
    virtual int GetExternalIPAddress(std::string& strExternalAddr) = 0;
    // 0 on success, else a UPnP error code.
    virtual int AddPortMapping(const std::string& strExternalPort, const std::string& strInternalPort,
                               const std::string& strInternalClient, const std::string& strDescription,
                               const std::string& strProtocol, const std::string& strLeaseDuration) = 0;
    virtual int DeletePortMapping(const std::string& strExternalPort, const std::string& strProtocol) = 0;
    // The text of an error code.
    virtual std::string DescribeError(int nCode) = 0;
};

// A session over miniupnpc.
std::unique_ptr<CUPnPGateway> MakeMiniUPnPGateway();

typedef std::function<std::unique_ptr<CUPnPGateway>()> UPnPGatewayFactory;
// Installs the factory the mapping thread uses (empty: back to MakeMiniUPnPGateway).
void SetUPnPGatewayFactory(UPnPGatewayFactory factory);
// A new session from the installed factory.
std::unique_ptr<CUPnPGateway> MakeUPnPGateway();

#endif // SOLVENAR_NET_UPNPGATEWAY_H
