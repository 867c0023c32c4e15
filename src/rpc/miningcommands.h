#ifndef SOLVENAR_RPC_MININGCOMMANDS_H
#define SOLVENAR_RPC_MININGCOMMANDS_H

// The mining methods: work for outside miners (getwork, getworkex, getblocktemplate), and the
// status and control of the built-in miner. They run under cs_main and the main wallet's
// cs_wallet (held by the dispatcher); the work caches rely on that and have no lock of their own.

#include "chain/chainstate.h"
#include "rpc/jsonvalue.h"

#include <cstdint>

// Drops the work caches of getwork, getworkex and getblocktemplate with all the work they handed
// out; their reserved keys go back to the wallet they were reserved on, which must still exist.
// The next call starts afresh on the main wallet of that time. For a program whose main wallet
// ends before the process does (a test); the caller holds cs_main.
void ResetMiningWorkCaches() EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

// Estimated network hashes per second over the last nBlocks blocks (nBlocks <= 0: since the last
// 2016-block boundary; at most the best height): the difficulty times 2^32 over the time per
// block. 0 without a tip, and 0 when the window is empty or its time span is not positive. The
// caller holds cs_main.
int64_t EstimateNetworkHashRate(int nBlocks) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

CJsonValue getwork(const CJsonArray& params, bool fHelp) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);
CJsonValue getworkex(const CJsonArray& params, bool fHelp) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);
CJsonValue getblocktemplate(const CJsonArray& params, bool fHelp) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);
CJsonValue getnetworkhashps(const CJsonArray& params, bool fHelp) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);
CJsonValue getgenerate(const CJsonArray& params, bool fHelp);
CJsonValue setgenerate(const CJsonArray& params, bool fHelp);
CJsonValue gethashespersec(const CJsonArray& params, bool fHelp);
CJsonValue getmininginfo(const CJsonArray& params, bool fHelp) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

#endif // SOLVENAR_RPC_MININGCOMMANDS_H
