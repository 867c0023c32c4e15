/*
 * Measures the miner threads' combined hash rate through shared atomics. Passes add to a counter
 * without locking; the lock serves closing a window, which publishes the rate and opens the next,
 * and resetting.
 */
#include "mining/hashmeter.h"

#include "util/log.h"
#include "util/strencodings.h"
#include "util/sync.h"
#include "util/time.h"

std::atomic<double> dMinerHashRate{0.0};
std::atomic<int64_t> nHashMeterStart{0};

namespace {

std::atomic<int64_t> nHashMeterCount{0};
std::atomic<int64_t> nHashMeterLogTime{0};
CRecursiveMutex cs;

} // namespace

void UpdateHashMeter(int64_t nHashes, int nMinerThreads)
{
    if (nHashMeterStart == 0) {
        // The hashes passed in were made before this window opened, so counting them would inflate
        // its rate.
        nHashMeterStart = GetUnixTimeMillis();
        nHashMeterCount = 0;
    } else {
        nHashMeterCount += nHashes;
    }
    if (GetUnixTimeMillis() - nHashMeterStart <= 4000) return;

    LOCK(cs);
    const int64_t nStart = nHashMeterStart;
    const int64_t nElapsed = GetUnixTimeMillis() - nStart;
    // Tested again under the lock, as another thread may have closed the window meanwhile.
    if (nStart == 0 || nElapsed <= 4000) return;
    // Scaled from milliseconds to seconds: 20,000 hashes over 5,000 ms give 4,000.
    dMinerHashRate = 1000.0 * static_cast<double>(nHashMeterCount.load()) / static_cast<double>(nElapsed);
    nHashMeterStart = GetUnixTimeMillis();
    nHashMeterCount = 0;
    if (GetUnixTime() - nHashMeterLogTime > 30 * 60) {
        nHashMeterLogTime = GetUnixTime();
        WriteDebugLog("%s ", FormatDateTime("%x %H:%M", GetUnixTime()).c_str());
        WriteDebugLog("hashmeter %3d CPUs %6.0f khash/s\n", nMinerThreads, dMinerHashRate / 1000.0);
    }
}

int64_t GetRecentHashesPerSec()
{
    if (GetUnixTimeMillis() - nHashMeterStart > 8000) return 0;
    return static_cast<int64_t>(dMinerHashRate.load());
}

void ResetHashMeter()
{
    LOCK(cs);
    nHashMeterStart = 0;
    nHashMeterCount = 0;
    nHashMeterLogTime = 0;
    dMinerHashRate = 0.0;
}
