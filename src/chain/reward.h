#ifndef SOLVENAR_CHAIN_REWARD_H
#define SOLVENAR_CHAIN_REWARD_H

// The block reward: a subsidy drawn at random but reproducibly from the hash of the previous
// block, plus the fees of the block's transactions.

#include "util/uint256.h"

#include <cstdint>

// Most a coinbase at nHeight may pay out, in base units, given the fees of the block's other
// transactions and the hash of the parent block (zero when there is none).
int64_t ComputeBlockReward(int32_t nHeight, int64_t nFees, const uint256& hashPrev);

// A number in [1, nLargest] drawn from a fresh MT19937 generator seeded with nSeed, mapped onto the
// range by equal buckets with rejection. Every node must draw exactly the same number, so the
// mapping is fixed here rather than left to a library distribution.
int32_t UniformRandomInRange(uint32_t nSeed, int32_t nLargest);

#endif // SOLVENAR_CHAIN_REWARD_H
