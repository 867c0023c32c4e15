/*
 * Keeps one miniupnpc session in an object and hands such objects out through a replaceable
 * factory. FindGateway has to come first: it fills the URLs and service data that the address and
 * mapping calls read, and the destructor releases what it gathered. MakeUPnPGateway uses the
 * installed factory, or the miniupnpc session when none is set.
 */
#include "net/upnpgateway.h"

#include <cstring>
#include <mutex>

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>

namespace {

class CMiniUPnPGateway : public CUPnPGateway
{
public:
    CMiniUPnPGateway()
    {
        // Zeroed C structures give null pointers and empty strings until FindGateway fills them.
        std::memset(&urls, 0, sizeof(urls));
        std::memset(&data, 0, sizeof(data));
    }

    ~CMiniUPnPGateway() override
    {
        if (pDevices) freeUPNPDevlist(pDevices);
        if (fUrlsSet) FreeUPNPUrls(&urls);
    }

    // Run it once per object: the results stay in pDevices, urls and data, and the destructor
    // frees just one set of them.
    int FindGateway(int nDelayMillis, std::string& strLanAddr) override
    {
        int nError = 0;
        // No multicast interface, no discovery daemon, any source port, IPv4, the default TTL.
        pDevices = upnpDiscover(nDelayMillis, nullptr, nullptr, UPNP_LOCAL_PORT_ANY, 0, 2, &nError);
        char lanaddr[64] = {0};
        const int nResult = UPNP_GetValidIGD(pDevices, &urls, &data, lanaddr, sizeof(lanaddr));
        // A result of 0 leaves no URLs to free; any other, even 3 for a device that is no gateway,
        // makes the destructor call FreeUPNPUrls.
        fUrlsSet = nResult != 0;
        lanaddr[sizeof(lanaddr) - 1] = '\0';
        strLanAddr = lanaddr;
        return nResult;
    }

    int GetExternalIPAddress(std::string& strExternalAddr) override
    {
        char externalIPAddress[40] = {0};
        const int nResult =
            UPNP_GetExternalIPAddress(urls.controlURL, data.first.servicetype, externalIPAddress);
        externalIPAddress[sizeof(externalIPAddress) - 1] = '\0';
        strExternalAddr = externalIPAddress;
        return nResult;
    }

    int AddPortMapping(const std::string& strExternalPort, const std::string& strInternalPort,
                       const std::string& strInternalClient, const std::string& strDescription,
                       const std::string& strProtocol, const std::string& strLeaseDuration) override
    {
        return UPNP_AddPortMapping(urls.controlURL, data.first.servicetype, strExternalPort.c_str(),
                                   strInternalPort.c_str(), strInternalClient.c_str(), strDescription.c_str(),
                                   strProtocol.c_str(), nullptr, strLeaseDuration.c_str());
    }

    int DeletePortMapping(const std::string& strExternalPort, const std::string& strProtocol) override
    {
        return UPNP_DeletePortMapping(urls.controlURL, data.first.servicetype, strExternalPort.c_str(),
                                      strProtocol.c_str(), nullptr);
    }

    std::string DescribeError(int nCode) override
    {
        const char* psz = strupnperror(nCode);
        // A std::string must not be built from a null pointer, so a missing text becomes an empty
        // one.
        return psz ? psz : "";
    }

private:
    struct UPNPDev* pDevices = nullptr;
    struct UPNPUrls urls;
    struct IGDdatas data;
    bool fUrlsSet = false;
};

// The installed factory and the mutex that guards it. Never destroyed: the tests install theirs
// before any network state exists, and a mapping thread may outlive the stop.
struct CFactorySlot
{
    std::mutex mutex;
    UPnPGatewayFactory factory;
};

// The local static is built on the first call, under the language's own guard against racing
// threads.
CFactorySlot& FactorySlot()
{
    static CFactorySlot* pslot = new CFactorySlot();
    return *pslot;
}

} // namespace

std::unique_ptr<CUPnPGateway> MakeMiniUPnPGateway()
{
    return std::make_unique<CMiniUPnPGateway>();
}

void SetUPnPGatewayFactory(UPnPGatewayFactory factory)
{
    CFactorySlot& slot = FactorySlot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.factory = std::move(factory);
}

std::unique_ptr<CUPnPGateway> MakeUPnPGateway()
{
    // The copy is taken under the mutex but called after its release, so a slow factory, or one
    // that calls SetUPnPGatewayFactory, blocks nobody.
    UPnPGatewayFactory factory;
    {
        CFactorySlot& slot = FactorySlot();
        std::lock_guard<std::mutex> lock(slot.mutex);
        factory = slot.factory;
    }
    return factory ? factory() : MakeMiniUPnPGateway();
}
