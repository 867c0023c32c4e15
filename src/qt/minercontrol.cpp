/*
 * Holds the miner's on/off switch in an atomic flag that several threads may use; the hash meter
 * reads zero.
 */
#include "qt/minercontrol.h"

#include <atomic>

namespace {
std::atomic<bool> fGenerateState{false};
} // namespace

bool GetMinerGenerateState()
{
    return fGenerateState;
}

void SetMinerGenerateState(bool fGenerate)
{
    fGenerateState = fGenerate;
}

double GetMinerHashMeterRate()
{
    return 0.0;
}

int64_t GetMinerHashMeterStartMillis()
{
    return 0;
}
