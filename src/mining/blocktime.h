#ifndef SOLVENAR_MINING_BLOCKTIME_H
#define SOLVENAR_MINING_BLOCKTIME_H

// The time of a block under construction, moved forward while work on it goes on.

#include <cstdint>

class CBlock;
class CBlockIndexEntry;

// The later of the median time past of pindexPrev plus 1 and the network-adjusted time.
int64_t GetEarliestBlockTime(const CBlockIndexEntry* pindexPrev);

// Sets the block's nTime to GetEarliestBlockTime(pindexPrev); on the test network also its nBits,
// since there the work required can depend on the time. pindexPrev is the block's parent (never
// null); the block index is read without cs_main, as entries never change once linked.
void RefreshBlockTime(CBlock& block, const CBlockIndexEntry* pindexPrev);

#endif // SOLVENAR_MINING_BLOCKTIME_H
