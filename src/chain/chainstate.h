#ifndef SOLVENAR_CHAIN_CHAINSTATE_H
#define SOLVENAR_CHAIN_CHAINSTATE_H

// The chain's state as one object: the block index and the best chain it names, the orphan blocks
// and transactions, the figures the node keeps about its tip and its peers, and the memory pool.
// cs_main guards all of it but the pool, which has a lock of its own (taken after cs_main wherever
// both are held), and the transaction-update count, which is atomic.
//
// Lock duties: every guarded member says GUARDED_BY(cs_main); a function whose callers must hold
// cs_main says EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main) at its declaration instead of taking
// the lock again (the best-chain moves, block processing and storage, the index load, the merkle
// branch and depth reads, the peer message handlers under the message dispatcher, the RPC commands
// under the command table's Execute). cs_main is recursive: code that takes it where its caller
// may hold it already keeps doing so. clang's -Wthread-safety checks these duties at compile time;
// the runtime lock-order checker (util/lockorder.h) checks the order of the takes in the tests.
//
// A process has one state at a time, installed by its owner: start-up creates it and shutdown
// destroys it once no thread asks about the chain any more (init/chainstateowner.h), a test builds
// a fresh one for itself. ChainState() is the one way to it; with none installed it stops the
// program.

#include "chain/blockindex.h"
#include "chain/blockindexmap.h"
#include "chain/chainwork.h"
#include "chain/mempool.h"
#include "chain/orphanblocks.h"
#include "crypto/bignum.h"
#include "serialize/streams.h"
#include "util/runningmedian.h"
#include "util/sync.h"
#include "util/threadsafety.h"
#include "util/uint256.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

class CChainState;

// Stops the program: ChainState() was asked with no state installed.
[[noreturn]] void ChainStateMissing();

class CChainState
{
public:
    // The state of a node that has loaded nothing: no index entry, no tip, an empty pool.
    CChainState();
    // Frees every index entry.
    ~CChainState();

    CChainState(const CChainState&) = delete;
    CChainState& operator=(const CChainState&) = delete;

    // Guards every member below but the pool, and the index entries themselves.
    mutable CRecursiveMutex cs_main;

    // Every known block by hash, in the order the entries were made. The index owns its entries:
    // they are made through InsertBlockIndexEntry (or the load's FindOrInsertBlockIndexEntry) and
    // freed only by ClearBlockIndex and by the destructor, so pointers to them stay valid until then.
    CBlockIndexMap mapBlockIndex GUARDED_BY(cs_main);
    // Entry of the genesis block, set when it becomes the tip.
    CBlockIndexEntry* pindexGenesis GUARDED_BY(cs_main) = nullptr;
    // Tip of the best chain, its hash, height (-1 with no tip) and chain work.
    CBlockIndexEntry* pindexTip GUARDED_BY(cs_main) = nullptr;
    uint256 hashBestChain GUARDED_BY(cs_main);
    int32_t nBestHeight GUARDED_BY(cs_main) = -1;
    CChainWork bnTipWork GUARDED_BY(cs_main);
    // The most chain work seen on a branch that failed to connect.
    CBigNum bnBestInvalidWork GUARDED_BY(cs_main);
    // Clock time (GetUnixTime) at which the current tip was set.
    int64_t nTipArrivalTime GUARDED_BY(cs_main) = 0;
    // Bumped on every tip change, by the memory pool (under its own lock) and by the shutdown;
    // miners compare it, without a lock, to notice stale work. Atomic, so it needs no lock.
    std::atomic<uint32_t> nTxUpdateCount{0};
    // The block file that new blocks are appended to; starts at 1 and only grows, inside
    // AppendBlockFile.
    uint32_t nAppendFileNumber GUARDED_BY(cs_main) = 1;
    // Median of the starting heights that the last five peers announced (holding one 0 at start);
    // the peer code inputs each new peer's height.
    CRunningMedian<int32_t> cPeerHeightFilter GUARDED_BY(cs_main);
    // The tip that IsInitialSync saw last and when it first saw it.
    const CBlockIndexEntry* pLastTipSeen GUARDED_BY(cs_main) = nullptr;
    int64_t nLastTipChangeTime GUARDED_BY(cs_main) = 0;
    // Blocks whose parent is not known yet.
    COrphanBlockStore orphanBlocks GUARDED_BY(cs_main);
    // Transactions that spend outputs of transactions not known yet (chain/orphantx.h): orphan
    // hash -> the stream that carried it (owned here), and the hash of a missing parent -> the
    // orphans that spend one of its outputs (orphan hash -> the stream owned by mapOrphan).
    std::map<uint256, std::unique_ptr<CDataStream>> mapOrphan GUARDED_BY(cs_main);
    std::map<uint256, std::map<uint256, CDataStream*>> mapOrphanByPrev GUARDED_BY(cs_main);
    // Hash of the coinbase of the block that last became the tip through AddToBlockIndex (null
    // until one has); the wallets hear of it when the next block does.
    uint256 hashPrevTipCoinbase GUARDED_BY(cs_main);

    // The memory pool, under its own lock (mempool.cs).
    CTxMemPool mempool;

    // Frees every entry of the index and empties it. The members that point at entries are left
    // to the caller.
    void ClearBlockIndex() EXCLUSIVE_LOCKS_REQUIRED(cs_main);
};

namespace chainstate_detail {
extern CChainState* pstateInstalled;
} // namespace chainstate_detail

// The installed state. Stops the program when none is installed.
inline CChainState& ChainState()
{
    if (chainstate_detail::pstateInstalled == nullptr) ChainStateMissing();
    return *chainstate_detail::pstateInstalled;
}

// Whether a state is installed.
bool HasChainState();

// Indexes a copy of the entry under the hash, with that hash. Returns the entry now indexed under
// the hash: the copy, or, when the hash is indexed already, the one found there (unchanged).
// Throws std::bad_alloc.
CBlockIndexEntry* InsertBlockIndexEntry(const uint256& hash, const CBlockIndexEntry& entry)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

// The entry indexed under the hash, created blank (every field zero or null but its hash) and
// indexed when there is none; none for the zero hash. One lookup of the index. Throws std::bad_alloc.
CBlockIndexEntry* FindOrInsertBlockIndexEntry(const uint256& hash) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

// The hash of the oldest orphan on the parent chain of an orphan block (of the state's orphanBlocks).
uint256 FindOrphanChainRoot(const CBlock* pblock) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

// Makes the state the installed one (null: none); returns the one installed before. The caller
// owns both and keeps the new one alive while it is installed; no other thread may use the state
// across the switch.
CChainState* InstallChainState(CChainState* pstate);

#endif // SOLVENAR_CHAIN_CHAINSTATE_H
