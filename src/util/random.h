#ifndef SOLVENAR_UTIL_RANDOM_H
#define SOLVENAR_UTIL_RANDOM_H

#include "util/uint256.h"

#include <cstdint>

// 32 bytes from the cryptographic random generator. Each draw throws std::runtime_error when the
// generator fails.
uint256 GetRandomUint256();
// Uniform in [0, n) (drawn by rejection, no modulo bias); 0 when n is 0.
uint64_t GetRandomUint64Below(uint64_t n);
// Uniform in [0, n) for n > 0; 0 for n <= 0.
int GetRandomIntBelow(int n);

// Adds a fine-grained clock reading to the random pool.
void AddCounterSeed();
// AddCounterSeed, and at most every 600 seconds a large block of changing system state.
void RandAddSeed();

#endif // SOLVENAR_UTIL_RANDOM_H
