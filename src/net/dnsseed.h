// Asking the DNS seeds once for peer addresses.
#ifndef SOLVENAR_NET_DNSSEED_H
#define SOLVENAR_NET_DNSSEED_H

#include "net/outsidehosts.h"

#include <vector>

// One pass over the seeds (none on the test network): through the host-name proxy each host
// becomes a one-shot destination; otherwise each host's addresses enter the address manager,
// three to seven days old, with the label's address as their source. The number of addresses found.
int RunDNSAddressSeed(const std::vector<CDnsSeedEntry>& vSeeds);

// The thread entry ("talvern-dnsseed") over the built-in seeds, counted in entry 6 of vnRunningThreads.
void ThreadDNSAddressSeed(void* parg);

#endif // SOLVENAR_NET_DNSSEED_H
