// The address manager under an "addr" flood from one source: every address lands in one of the 32
// new buckets the source's group reaches, so once they are full each add makes room in a full
// bucket whose members are all recent (none hopeless), the costliest case of an add.

#include "benchchainstate.h"
#include "benchnetstate.h"

#include "net/addrman.h"
#include "util/time.h"

#include <arpa/inet.h>

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

// A made-up public IPv4 address for each n (first byte 11 to 99), never dialled by anyone.
CPeerAddress FloodAddress(uint32_t n, int64_t nSeen)
{
    struct in_addr ip;
    ip.s_addr = htonl((11 + n % 89) << 24 | (n / 89) % (1u << 24));
    CPeerAddress addr(CService(CNetAddr(ip), 28784), 1);
    addr.nSeenTime = static_cast<uint32_t>(nSeen);
    return addr;
}

void BM_AddAddressToFullNewBuckets(benchmark::State& state)
{
    CAddressManager am;
    struct in_addr ipSource;
    ipSource.s_addr = htonl(0x7f000002);
    const CNetAddr source(ipSource);
    const int64_t nNow = GetUnixTime();
    uint32_t n = 0;
    // One "addr" message's worth of fresh addresses per call, as the handler adds them.
    auto nextBatch = [&] {
        std::vector<CPeerAddress> vAddr;
        for (int i = 0; i < 1000; i++)
            vAddr.push_back(FloodAddress(n++, nNow - 60));
        return vAddr;
    };
    // Far more than the 32 x 64 slots the source reaches: every bucket it reaches is full.
    while (n < 20000)
        am.AddAddresses(nextBatch(), source, 2 * 60 * 60);
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<CPeerAddress> vAddr = nextBatch();
        state.ResumeTiming();
        am.AddAddresses(vAddr, source, 2 * 60 * 60);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["entries"] = am.GetCount();
}
BENCHMARK(BM_AddAddressToFullNewBuckets);

} // namespace
