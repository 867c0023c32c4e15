#include "util/time.h"

#include <chrono>

namespace {
std::atomic<int64_t> nTimeOverride{0};
std::atomic<const std::atomic<int64_t>*> pnNetworkTimeOffset{nullptr};
} // namespace

int64_t GetUnixTime()
{
    int64_t nOverride = nTimeOverride.load();
    if (nOverride) return nOverride;
    // The same clock as GetUnixTimeMillis: time() reads the kernel's coarse
    // clock, which can still show the last second a few milliseconds after the
    // precise clock has moved on, so the two readings could disagree.
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void SetTimeOverride(int64_t nTime)
{
    nTimeOverride = nTime;
}

int64_t GetUnixTimeMillis()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

const std::atomic<int64_t>* InstallNetworkTimeOffset(const std::atomic<int64_t>* pnOffset)
{
    return pnNetworkTimeOffset.exchange(pnOffset);
}

int64_t GetNetworkTimeOffset()
{
    const std::atomic<int64_t>* pnOffset = pnNetworkTimeOffset.load();
    return pnOffset ? pnOffset->load() : 0;
}

int64_t GetNetworkTime()
{
    return GetUnixTime() + GetNetworkTimeOffset();
}
