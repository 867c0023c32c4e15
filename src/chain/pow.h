#ifndef SOLVENAR_CHAIN_POW_H
#define SOLVENAR_CHAIN_POW_H

// The proof-of-work test of a block's scrypt hash against its compact target.

#include "util/uint256.h"

#include <cstdint>

// Whether nBits encodes a target in (0, bnPowLimit] and the hash, as a 256-bit number, is not
// above it. A refusal logs its reason.
bool CheckProofOfWork(const uint256& hash, uint32_t nBits);

// The easiest target a block may claim nTime seconds after a block whose target was nBase: four
// times easier for every started 57,600 seconds, never past bnPowLimit (on the test network, the
// limit itself after 120 seconds).
uint32_t ComputeMinimumWork(uint32_t nBase, int64_t nTime);

#endif // SOLVENAR_CHAIN_POW_H
