#ifndef SOLVENAR_MINING_HASHMETER_H
#define SOLVENAR_MINING_HASHMETER_H

// The hash meter of the built-in miner: hashes per second over windows of a little more than four
// seconds, shared by every miner thread. Each thread adds the hashes of its passes; the thread that
// finds the window over closes it under the meter's lock.

#include <atomic>
#include <cstdint>

// Hashes per second of the last closed window; 0 at start and after the last miner thread ended.
extern std::atomic<double> dMinerHashRate;
// Start of the open window (milliseconds since 1970); 0 while none is open.
extern std::atomic<int64_t> nHashMeterStart;

// Counts nHashes more hashes of one pass (opening a window, without counting them, when none is
// open) and closes the window once more than 4,000 ms have passed; logs the rate at most every
// 30 minutes, with nMinerThreads.
void UpdateHashMeter(int64_t nHashes, int nMinerThreads);

// The rate that the status commands and the window show: 0 when the open window began more than
// 8,000 ms ago (always so while no window is open), else the rate truncated.
int64_t GetRecentHashesPerSec();

// Back to the state at start: no window, rate 0, no log line yet.
void ResetHashMeter();

#endif // SOLVENAR_MINING_HASHMETER_H
