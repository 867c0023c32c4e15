#ifndef SOLVENAR_MINING_BLOCKTEMPLATE_H
#define SOLVENAR_MINING_BLOCKTEMPLATE_H

// The block a miner works on: a coinbase that pays the reward and the fees to a key reserved from
// the wallet's pool, then memory-pool transactions in order of priority (a transaction after the
// pool transactions it spends from), within the block's size and signature-operation limits and
// each paying at least its minimum fee.

#include "chain/block.h"

#include <atomic>
#include <cstdint>
#include <memory>

class CReserveKey;
class CTransaction;

// Counted size (1000 for the header and coinbase, plus each chosen transaction) and number of pool
// transactions of the last template built; 0 before the first. Written under cs_main at the end of
// every selection, read by the mining status without a lock.
extern std::atomic<uint64_t> nTemplateBlockSize;
extern std::atomic<uint64_t> nTemplateBlockTx;

// Limits of the selection: a template stays below these counted sizes and signature operations.
inline constexpr uint64_t TEMPLATE_MAX_SIZE = 500000;
inline constexpr unsigned int TEMPLATE_MAX_SIGOPS = MAX_BLOCK_SIGOPS;
// A transaction may go without a fee while the template stays below this size, or with a priority
// above FREE_PRIORITY_THRESHOLD (one coin a day old per 250 bytes).
inline constexpr uint64_t TEMPLATE_FREE_AREA_SIZE = 1500;
inline constexpr double FREE_PRIORITY_THRESHOLD = 57600000000.0;

// A new block on the best chain's tip, owned by the caller: the coinbase pays to
// reservekey.GetReservedKey() (which reserves a pool key on first use), nonce 0, time from
// RefreshBlockTime, target bits as the chain requires. Takes cs_main, then the memory pool's lock,
// after reserving the key. Null when the block cannot be allocated or there is no tip. Errors of
// the index reads and input checks propagate, the locks released.
std::unique_ptr<CBlock> CreateNewBlock(CReserveKey& reservekey);

#endif // SOLVENAR_MINING_BLOCKTEMPLATE_H
