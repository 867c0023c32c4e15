#ifndef SOLVENAR_CHAIN_DIFFICULTY_H
#define SOLVENAR_CHAIN_DIFFICULTY_H

// The target that the chain requires of the next block. Up to height 156041 the target changes
// every 240 blocks by the time those blocks took (V1); the block at 156042 gets the limit; from
// 156043 on every block's target follows a moving average of the last spacing (V2). Both rules
// aim at one block a minute.

#include <cstdint>

class CBlock;
class CBlockIndexEntry;

// Last height of the interval rule and height of the reset to the limit.
inline constexpr int32_t LAST_HEIGHT_OF_INTERVAL_RETARGET = 156041;
inline constexpr int32_t HEIGHT_OF_DIFFICULTY_RESET = 156042;

// Compact target required of the block that follows pindexLast (never null). Only pblock's nTime
// is read, and only by the test network's rule. Callers hold cs_main.
uint32_t GetNextWorkRequired(const CBlockIndexEntry* pindexLast, const CBlock* pblock);

// The two rules, for GetNextWorkRequired.
uint32_t GetNextWorkRequiredV1(const CBlockIndexEntry* pindexLast, const CBlock* pblock);
uint32_t GetNextWorkRequiredV2(const CBlockIndexEntry* pindexLast);

#endif // SOLVENAR_CHAIN_DIFFICULTY_H
