#ifndef SOLVENAR_TESTS_COMMON_CHAINSTATERESET_H
#define SOLVENAR_TESTS_COMMON_CHAINSTATERESET_H

// The chain state of a process that has not started yet, for tests to start from and to leave
// behind. Block files and databases stay where they are; index entries are freed.

#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/mempool.h"
#include "chain/orphanblocks.h"
#include "chain/peerhooks.h"
#include "chain/status.h"
#include "chain/walletregistry.h"
#include "crypto/bignum.h"
#include "util/shutdown.h"
#include "util/sync.h"
#include "util/time.h"

#include <cstdint>

// Empties the memory pool.
inline void ClearMemPool()
{
    LOCK(mempool.cs);
    mempool.mapPoolTx.clear();
    mempool.mapNextSpender.clear();
}

inline void ResetChainState()
{
    ClearBlockIndex();
    pindexGenesis = nullptr;
    pindexTip = nullptr;
    hashBestChain.SetNull();
    nBestHeight = -1;
    bnTipWork = CBigNum(0);
    bnBestInvalidWork = CBigNum(0);
    NoteTipOrInvalidWorkChanged();
    nTipArrivalTime = 0;
    nAppendFileNumber = 1;
    cPeerHeightFilter = CRunningMedian<int32_t>(5, 0);
    setpwalletRegistered.clear();
    SetMainWallet(nullptr);
    orphanBlocks.Clear();
    ClearMemPool();
    SetPeerHooks(nullptr);
    SetTimeOverride(0);
    fShuttingDown = false;
    fShutdownRequested = false;
}

#endif // SOLVENAR_TESTS_COMMON_CHAINSTATERESET_H
