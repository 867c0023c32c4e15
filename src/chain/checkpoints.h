#ifndef SOLVENAR_CHAIN_CHECKPOINTS_H
#define SOLVENAR_CHAIN_CHECKPOINTS_H

// Block hashes built in for chosen heights of the main network. A block at a checkpoint height must
// have exactly that hash; the last checkpoint's height is the least height the chain is known to
// reach. The test network has no checkpoints.

#include "chain/blockindex.h"
#include "chain/blockindexmap.h"
#include "util/uint256.h"

#include <cstdint>
#include <map>

class CBlockIndexEntry;

// Height -> block hash, built at program start and never changed afterwards.
extern const std::map<int32_t, uint256> mapCheckpointHash;

// While it lives, the checks below use the given table in place of mapCheckpointHash (on the main
// network only, as ever). For tests, whose chains are not the network's; one at a time, created and
// destroyed with cs_main held or before the node's threads start.
class CCheckpointTableOverride
{
public:
    explicit CCheckpointTableOverride(std::map<int32_t, uint256> mapTableIn);
    ~CCheckpointTableOverride();

    CCheckpointTableOverride(const CCheckpointTableOverride&) = delete;
    CCheckpointTableOverride& operator=(const CCheckpointTableOverride&) = delete;

private:
    std::map<int32_t, uint256> mapTable;
};

// False only on the main network for a checkpoint height whose hash differs.
bool CheckAgainstCheckpoint(int32_t nHeight, const uint256& hash);

// Height of the last checkpoint on the main network (0 for an empty table); 0 on the test network.
int32_t LastCheckpointHeight();

// The index entry of the highest checkpoint whose block is in the index, or null (always null on
// the test network). The caller holds the lock that guards the index.
CBlockIndexEntry* FindLastKnownCheckpoint(const CBlockIndexMap& mapIndex);

#endif // SOLVENAR_CHAIN_CHECKPOINTS_H
