#include "util/time.h"

#include <chrono>
#include <ctime>

std::atomic<int64_t> nNetworkTimeOffset{0};

namespace {
std::atomic<int64_t> nTimeOverride{0};
}

int64_t GetUnixTime()
{
    int64_t nOverride = nTimeOverride.load();
    if (nOverride) return nOverride;
    return (int64_t)time(nullptr);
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
