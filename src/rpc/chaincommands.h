#ifndef SOLVENAR_RPC_CHAINCOMMANDS_H
#define SOLVENAR_RPC_CHAINCOMMANDS_H

// The methods that read the block chain and the memory pool, and the helpers other methods share.
// They run under cs_main (held by the dispatcher) and change nothing.

#include "chain/chainstate.h"
#include "rpc/jsonvalue.h"

#include <cstdint>
#include <string>

class CBlock;
class CBlockIndexEntry;

// The difficulty of the entry's compact target as a multiple of the minimum (0x1d00ffff gives
// 1.0); the tip's without an entry, and 1.0 while there is no tip. The caller holds cs_main.
double GetDifficulty(const CBlockIndexEntry* pindex = nullptr) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

// The compact target as 8 lower-case hex digits, most significant first ("1e0ffff0").
std::string BitsToHex(uint32_t nBits);

// The block's object: hash, confirmations, size, height, version, merkleroot, tx, time, nonce,
// bits, difficulty, and previousblockhash and nextblockhash when the entry has them. The block
// must have at least one transaction. The caller holds cs_main.
CJsonValue DescribeBlock(const CBlock& block, const CBlockIndexEntry* pindex) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

CJsonValue getblockcount(const CJsonArray& params, bool fHelp) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);
CJsonValue getdifficulty(const CJsonArray& params, bool fHelp) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);
CJsonValue getblockhash(const CJsonArray& params, bool fHelp) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);
CJsonValue getblock(const CJsonArray& params, bool fHelp) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);
CJsonValue getrawmempool(const CJsonArray& params, bool fHelp);

#endif // SOLVENAR_RPC_CHAINCOMMANDS_H
