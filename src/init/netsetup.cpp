/*
 * Turns the network options into limits, proxies, flags and listening sockets in one pass at
 * start-up. SetUpNetwork drives the helpers in a fixed order: the network limits come first
 * because the proxy and bind steps consult them, and the NetState() flags are set before the
 * -externalip step reads the lookup flag. A helper that meets an unusable value reports it and
 * returns false, which ends the pass; nothing already applied is rolled back.
 */
#include "init/netsetup.h"

#include "init/initerror.h"
#include "init/nodethreads.h"
#include "net/localaddress.h"
#include "net/lookup.h"
#include "net/netstate.h"
#include "net/portmapping.h"
#include "net/proxy.h"
#include "util/args.h"
#include "util/uisignals.h"

#include <netinet/in.h>

#include <set>
#include <string>
#include <vector>

namespace {

const int DEFAULT_PROXY_PORT = 9050;

// Returns a reference into mapArgMultiValues, or to one shared empty list when the option is
// absent, so callers can loop without checking for presence first.
const std::vector<std::string>& GetArgValues(const char* pszName)
{
    static const std::vector<std::string> vNone;
    auto it = mapArgMultiValues.find(pszName);
    return it == mapArgMultiValues.end() ? vNone : it->second;
}

bool IsPresent(const char* pszName)
{
    return mapArgValues.count(pszName) != 0;
}

// Every name is parsed before the first limit is set, so an unknown one leaves the limits
// untouched. With IPv4 as the single -onlynet value, setAllowed holds one entry and every other
// kind below NET_MAX, except NET_NONE, becomes limited.
bool LimitToOnlyNetworks()
{
    if (!IsPresent("-onlynet")) return true;
    std::set<NetworkKind> setAllowed;
    for (const std::string& strNet : GetArgValues("-onlynet")) {
        NetworkKind net = ParseNetworkName(strNet);
        if (net == NET_NONE) return ReportInitErrorWith("Unknown network specified in -onlynet: '%s'", strNet);
        setAllowed.insert(net);
    }
    for (int n = 0; n < NET_MAX; n++) {
        NetworkKind net = static_cast<NetworkKind>(n);
        if (net != NET_NONE && !setAllowed.count(net)) SetNetworkLimited(net, true);
    }
    return true;
}

// -proxy and -tor. fProxySet and addrProxy stay as the proxy step left them.
bool SetUpProxies(int nSocksVersion)
{
    CService addrProxy;
    bool fProxySet = false;
    if (IsPresent("-proxy")) {
        const std::string strProxy = mapArgValues["-proxy"];
        addrProxy = CService(strProxy, DEFAULT_PROXY_PORT, false);
        if (!addrProxy.IsValidAddress()) return ReportInitErrorWith("Invalid -proxy address: '%s'", strProxy);
        if (!IsNetworkLimited(NET_IPV4)) SetNetworkProxy(NET_IPV4, addrProxy, nSocksVersion);
        // A plain SOCKS4 request carries an IPv4 address and not a name, so the proxy for host
        // names is set only under version 5.
        if (nSocksVersion > 4) SetHostnameProxy(addrProxy, nSocksVersion);
        fProxySet = true;
    }

    const bool fTorGiven = IsPresent("-tor");
    // -tor=0 leaves the onion network without a proxy even when -proxy is given.
    if (fTorGiven && mapArgValues["-tor"] == "0") return true;
    if (!fProxySet && !fTorGiven) return true;
    CService addrOnion = fTorGiven ? CService(mapArgValues["-tor"], DEFAULT_PROXY_PORT, false) : addrProxy;
    if (!addrOnion.IsValidAddress()) return ReportInitErrorWith("Invalid -tor address: '%s'", mapArgValues["-tor"]);
    // Version 5 even under -socks=4, because an onion name has to reach the proxy as a name.
    // Without -tor, addrOnion is the -proxy address.
    SetNetworkProxy(NET_TOR, addrOnion, 5);
    SetNetworkReachable(NET_TOR, true);
    return true;
}

bool BindListenAddresses()
{
    bool fBound = false;
    if (!IsPresent("-bind")) {
        // No IPv6 socket: the socket layer is IPv4 only.
        if (!IsNetworkLimited(NET_IPV4)) {
            struct in_addr inaddrAny;
            inaddrAny.s_addr = INADDR_ANY;
            fBound = BindAddress(CService(inaddrAny, GetListenPortNumber()), true);
        }
    } else {
        for (const std::string& strBind : GetArgValues("-bind")) {
            CService addrBind;
            if (!LookupService(strBind.c_str(), addrBind, GetListenPortNumber(), false))
                return ReportInitErrorWith("Cannot resolve -bind address: '%s'", strBind);
            // One address that binds is enough: with two -bind values of which one fails to open,
            // the failure is shown but start-up goes on.
            fBound |= BindAddress(addrBind, true);
        }
    }
    // Also reached without any bind attempt, when -bind is absent and IPv4 is limited, for example
    // by -onlynet=tor.
    if (!fBound) return ReportInitError(TranslateText("Failed to listen on any port. Use -listen=0 if you want this."));
    return true;
}

bool AddExternalAddresses()
{
    for (const std::string& strAddr : GetArgValues("-externalip")) {
        CService addrLocal(strAddr, GetListenPortNumber(), NetState().fHostnameLookupAllowed);
        if (!addrLocal.IsValidAddress()) return ReportInitErrorWith("Cannot resolve -externalip address: '%s'", strAddr);
        AddLocal(CService(strAddr, GetListenPortNumber(), NetState().fHostnameLookupAllowed), LOCAL_SCORE_MANUAL);
    }
    return true;
}

} // namespace

bool BindAddress(const CService& addrBind, bool fReportError)
{
    if (IsAddressLimited(addrBind)) return false;
    std::string strError;
    if (OpenListenSocket(addrBind, strError)) return true;
    if (fReportError) ReportInitError(strError);
    return false;
}

bool SetUpNetwork()
{
    const int nSocksVersion = static_cast<int>(GetArgInt64("-socks", 5));
    if (nSocksVersion != 4 && nSocksVersion != 5)
        return ReportInitErrorWith("Unknown -socks proxy version requested: %i", nSocksVersion);
    if (!LimitToOnlyNetworks()) return false;
    if (!SetUpProxies(nSocksVersion)) return false;

    NetState().fListenDisabled = !GetArgBool("-listen", true);
    NetState().fDiscoverLocal = GetArgBool("-discover", true);
    NetState().fHostnameLookupAllowed = GetArgBool("-dns", true);
    NetState().fPortMappingEnabled = GetArgBool("-upnp", true);

    if (!NetState().fListenDisabled && !BindListenAddresses()) return false;
    if (!AddExternalAddresses()) return false;
    for (const std::string& strDest : GetArgValues("-seednode"))
        QueueOneShotDestination(strDest);
    return true;
}
