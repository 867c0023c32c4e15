/*
 * Fills the address manager from the DNS seeds, or queues the seed hosts as one-shot destinations
 * when a host-name proxy is set, so that no lookup is made here. Each seed's addresses are
 * gathered first and added in one call, together with the source they came from. The thread entry
 * wraps one such pass and keeps its running count correct however the pass ends.
 */
#include "net/dnsseed.h"

#include "net/addrman.h"
#include "net/lookup.h"
#include "net/netstate.h"
#include "net/openconnections.h"
#include "net/protocol.h"
#include "net/proxy.h"
#include "net/runningthreads.h"
#include "util/log.h"
#include "util/network.h"
#include "util/random.h"
#include "util/threadname.h"
#include "util/time.h"

#include <exception>

int RunDNSAddressSeed(const std::vector<CDnsSeedEntry>& vSeeds)
{
    WriteDebugLog("ThreadDNSAddressSeed started\n");
    int nFound = 0;
    if (!fTestNetwork) {
        WriteDebugLog("Loading addresses from DNS seeds (could take a while)\n");
        for (const CDnsSeedEntry& seed : vSeeds) {
            if (HaveHostnameProxy()) {
                AddOneShotDestination(seed.pszHost);
                continue;
            }
            std::vector<CNetAddr> vIPs;
            std::vector<CPeerAddress> vAdd;
            if (LookupHostAddresses(seed.pszHost, vIPs, 0, true)) {
                for (const CNetAddr& ip : vIPs) {
                    CPeerAddress addr(CService(ip, 33112), 1);
                    // Gives each address a random age from three days up to just under seven: 3
                    // days plus a draw below 4 days.
                    addr.nSeenTime =
                        static_cast<uint32_t>(GetUnixTime() - 3 * 24 * 60 * 60 -
                                              static_cast<int64_t>(GetRandomUint64Below(4 * 24 * 60 * 60)));
                    vAdd.push_back(addr);
                    nFound++;
                }
            }
            std::vector<CNetAddr> vSource;
            CNetAddr addrSource;
            // When the label does not resolve, addrSource stays default-constructed and the
            // addresses are added all the same.
            if (LookupHostAddresses(seed.pszLabel, vSource, 1, true)) addrSource = vSource.front();
            NetState().addrManager.AddAddresses(vAdd, addrSource, 0);
        }
    }
    WriteDebugLog("%d addresses found from DNS seeds\n", nFound);
    return nFound;
}

void ThreadDNSAddressSeed(void*)
{
    SetThreadName("talvern-dnsseed");
    try {
        vnRunningThreads[THREAD_DNSSEED]++;
        RunDNSAddressSeed(std::vector<CDnsSeedEntry>(DNS_SEED_TABLE, DNS_SEED_TABLE + DNS_SEED_COUNT));
        vnRunningThreads[THREAD_DNSSEED]--;
        WriteDebugLog("ThreadDNSAddressSeed exited\n");
    } catch (const std::exception& e) {
        // The count is lowered before the exception goes on, or the thread would still be counted
        // as running. What this handler throws does not enter the catch (...) beside it, so the
        // count is not lowered twice.
        vnRunningThreads[THREAD_DNSSEED]--;
        ReportExceptionAndRethrow(&e, "ThreadDNSAddressSeed()");
    } catch (...) {
        vnRunningThreads[THREAD_DNSSEED]--;
        throw;
    }
}
