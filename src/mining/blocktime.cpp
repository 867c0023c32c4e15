/*
 * Keeps a block's timestamp, and on the test network its target, current during mining.
 */
#include "mining/blocktime.h"

#include "chain/block.h"
#include "chain/blockindex.h"
#include "chain/difficulty.h"
#include "util/network.h"
#include "util/time.h"

#include <algorithm>

int64_t GetEarliestBlockTime(const CBlockIndexEntry* pindexPrev)
{
    return std::max<int64_t>(MedianPastBlockTime(pindexPrev) + 1, GetNetworkTime());
}

void RefreshBlockTime(CBlock& block, const CBlockIndexEntry* pindexPrev)
{
    block.nTime = static_cast<uint32_t>(GetEarliestBlockTime(pindexPrev));
    // Runs after nTime is set, since the block passed in supplies the time.
    if (fTestNetwork) block.nBits = GetNextWorkRequired(pindexPrev, &block);
}
