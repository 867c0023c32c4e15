#include "util/random.h"

#include "compat/entropy.h"
#include "util/log.h"
#include "util/time.h"

#include <openssl/rand.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

std::atomic<int64_t> nLastPerfmonSeed{0};

// Mixes a clock reading into the pool before anything draws from it.
struct CInitialSeed
{
    CInitialSeed() { AddCounterSeed(); }
} initialSeed;

// Fills the bytes from the cryptographic generator. A generator that cannot give them (not seeded,
// or broken) must not hand out predictable values in their place: that throws.
void GetStrongRandBytes(unsigned char* pch, int nSize)
{
    if (RAND_bytes(pch, nSize) != 1) throw std::runtime_error("RAND_bytes() failed");
}

} // namespace

uint256 GetRandomUint256()
{
    uint256 hash;
    GetStrongRandBytes(hash.begin(), sizeof(hash));
    return hash;
}

uint64_t GetRandomUint64Below(uint64_t n)
{
    if (n == 0) return 0;
    // Draws at or above the largest multiple of n that fits are thrown away, so that every result
    // is equally likely.
    uint64_t nRange = (UINT64_MAX / n) * n;
    uint64_t nRand = 0;
    do {
        GetStrongRandBytes((unsigned char*)&nRand, sizeof(nRand));
    } while (nRand >= nRange);
    return nRand % n;
}

int GetRandomIntBelow(int n)
{
    // A bound below 1 has no value to give; 0 is what the 64-bit form gives for 0.
    if (n <= 0) return 0;
    return (int)GetRandomUint64Below((uint64_t)n);
}

void AddCounterSeed()
{
    int64_t nCounter = ReadHighResolutionCounter();
    RAND_add(&nCounter, sizeof(nCounter), 1.5);
    nCounter = 0;
}

void RandAddSeed()
{
    static const size_t nBufferSize = 250000;

    AddCounterSeed();

    int64_t nNow = GetUnixTime();
    if (nNow < nLastPerfmonSeed.load() + 600) return;
    nLastPerfmonSeed = nNow;

    std::vector<unsigned char> vData(nBufferSize, 0);
    size_t nSize = ReadSystemPerformanceData(vData.data(), vData.size());
    if (nSize > 0) {
        RAND_add(vData.data(), (int)nSize, nSize / 100.0);
        OPENSSL_cleanse(vData.data(), nSize);
        WriteDebugLog("RandAddSeed() %d bytes\n", (int)nSize);
    }
}
