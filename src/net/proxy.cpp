#include "net/proxy.h"

#include "util/check.h"
#include "util/sync.h"

std::atomic<int> nConnectTimeoutMillis{DEFAULT_CONNECT_TIMEOUT_MILLIS};

namespace {

CRecursiveMutex cs_proxyInfos;
CProxyEntry vNetworkProxies[NET_MAX]; // guarded by cs_proxyInfos
CProxyEntry hostnameProxy;            // guarded by cs_proxyInfos

} // namespace

bool SetNetworkProxy(NetworkKind net, const CService& addrProxy, int nSocksVersion)
{
    ALWAYS_ASSERT(net >= 0 && net < NET_MAX);
    if (nSocksVersion != 0 && nSocksVersion != 4 && nSocksVersion != 5) return false;
    if (nSocksVersion != 0 && !addrProxy.IsValidAddress()) return false;
    LOCK(cs_proxyInfos);
    vNetworkProxies[net].addrProxy = addrProxy;
    vNetworkProxies[net].nSocksVersion = nSocksVersion;
    return true;
}

bool GetNetworkProxy(NetworkKind net, CService& addrProxyOut)
{
    ALWAYS_ASSERT(net >= 0 && net < NET_MAX);
    LOCK(cs_proxyInfos);
    if (vNetworkProxies[net].nSocksVersion == 0) return false;
    addrProxyOut = vNetworkProxies[net].addrProxy;
    return true;
}

CProxyEntry GetNetworkProxyEntry(NetworkKind net)
{
    ALWAYS_ASSERT(net >= 0 && net < NET_MAX);
    LOCK(cs_proxyInfos);
    return vNetworkProxies[net];
}

bool SetHostnameProxy(const CService& addrProxy, int nSocksVersion)
{
    if (nSocksVersion != 0 && (nSocksVersion != 5 || !addrProxy.IsValidAddress())) return false;
    LOCK(cs_proxyInfos);
    hostnameProxy.addrProxy = addrProxy;
    hostnameProxy.nSocksVersion = nSocksVersion;
    return true;
}

bool HaveHostnameProxy()
{
    LOCK(cs_proxyInfos);
    return hostnameProxy.nSocksVersion != 0;
}

CProxyEntry GetHostnameProxyEntry()
{
    LOCK(cs_proxyInfos);
    return hostnameProxy;
}

bool IsProxyAddress(const CNetAddr& addr)
{
    LOCK(cs_proxyInfos);
    for (const CProxyEntry& entry : vNetworkProxies)
        if (entry.nSocksVersion != 0 && static_cast<const CNetAddr&>(entry.addrProxy) == addr) return true;
    return false;
}
