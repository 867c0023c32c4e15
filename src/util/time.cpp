#include "util/time.h"

#include <chrono>

std::atomic<int64_t> nNetworkTimeOffset{0};

namespace {
std::atomic<int64_t> nTimeOverride{0};
}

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

int64_t GetNetworkTime()
{
    return GetUnixTime() + nNetworkTimeOffset.load();
}
