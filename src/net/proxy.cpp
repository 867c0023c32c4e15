/*
 * Stores and hands out the proxy settings held in the network state, with each access under
 * cs_proxyInfos. A version of 0 alone marks an entry as unused, whatever address it holds, so
 * readers test the version first. Entries are returned as copies, which lets a caller connect
 * without holding the lock.
 */
#include "net/proxy.h"

#include "net/netstate.h"
#include "util/check.h"
#include "util/sync.h"


namespace {


} // namespace

bool SetNetworkProxy(NetworkKind net, const CService& addrProxy, int nSocksVersion)
{
    // net is used as an array index below, so the range is checked before any access.
    ALWAYS_ASSERT(net >= 0 && net < NET_MAX);
    if (nSocksVersion != 0 && nSocksVersion != 4 && nSocksVersion != 5) return false;
    if (nSocksVersion != 0 && !addrProxy.IsValidAddress()) return false;
    LOCK(NetState().cs_proxyInfos);
    // Address and version change under one lock, so a reader cannot see the new address with the
    // old version.
    NetState().vNetworkProxies[net].addrProxy = addrProxy;
    NetState().vNetworkProxies[net].nSocksVersion = nSocksVersion;
    return true;
}

bool GetNetworkProxy(NetworkKind net, CService& addrProxyOut)
{
    ALWAYS_ASSERT(net >= 0 && net < NET_MAX);
    LOCK(NetState().cs_proxyInfos);
    // addrProxyOut is left untouched when there is no proxy.
    if (NetState().vNetworkProxies[net].nSocksVersion == 0) return false;
    addrProxyOut = NetState().vNetworkProxies[net].addrProxy;
    return true;
}

CProxyEntry GetNetworkProxyEntry(NetworkKind net)
{
    ALWAYS_ASSERT(net >= 0 && net < NET_MAX);
    LOCK(NetState().cs_proxyInfos);
    return NetState().vNetworkProxies[net];
}

bool SetHostnameProxy(const CService& addrProxy, int nSocksVersion)
{
    // SOCKS 4 carries only an IPv4 address and no host name, so version 5 is the one usable here.
    if (nSocksVersion != 0 && (nSocksVersion != 5 || !addrProxy.IsValidAddress())) return false;
    LOCK(NetState().cs_proxyInfos);
    NetState().hostnameProxy.addrProxy = addrProxy;
    NetState().hostnameProxy.nSocksVersion = nSocksVersion;
    return true;
}

bool HaveHostnameProxy()
{
    LOCK(NetState().cs_proxyInfos);
    // The setting may change once the lock is released; a caller that needs the address should
    // test the version in the copy from GetHostnameProxyEntry.
    return NetState().hostnameProxy.nSocksVersion != 0;
}

CProxyEntry GetHostnameProxyEntry()
{
    LOCK(NetState().cs_proxyInfos);
    return NetState().hostnameProxy;
}

bool IsProxyAddress(const CNetAddr& addr)
{
    LOCK(NetState().cs_proxyInfos);
    // Cleared entries may still hold an address, so the version is tested too. The host-name proxy
    // is not looked at.
    for (const CProxyEntry& entry : NetState().vNetworkProxies)
        if (entry.nSocksVersion != 0 && static_cast<const CNetAddr&>(entry.addrProxy) == addr) return true;
    return false;
}
