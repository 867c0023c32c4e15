#ifndef SOLVENAR_CHAIN_MEMPOOL_H
#define SOLVENAR_CHAIN_MEMPOOL_H

// The memory pool: the valid transactions that no block of the best chain holds yet. The peer
// layer relays what it admits, the wallet submits its own transactions to it and the block-template
// builder mines from it. It starts empty, is never saved, and has no size limit or expiry.

#include "script/transaction.h"
#include "util/sync.h"
#include "util/uint256.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class CTxDB;

// One input of a pool transaction: the transaction (inside mapPoolTx, whose nodes never move) and
// the index of the input.
class CInputRef
{
public:
    const CTransaction* ptx;
    uint32_t n;

    CInputRef() : ptx(nullptr), n(0) {}
    CInputRef(const CTransaction* ptxIn, uint32_t nIn) : ptx(ptxIn), n(nIn) {}

    bool IsNull() const { return ptx == nullptr; }
};

// Below this fee (one coin) a transaction is a low-fee one and meets the free-relay limiter.
inline constexpr int64_t FREE_RELAY_FEE_THRESHOLD = 100000000;

class CTxMemPool
{
public:
    // Guards both maps. Lock order: cs_main before this.
    mutable CRecursiveMutex cs;
    // The pool's transactions by identity hash.
    std::map<uint256, CTransaction> mapPoolTx GUARDED_BY(cs);
    // For every input of every pool transaction: the outpoint it spends -> that input. An outpoint
    // is a key exactly when some pool transaction spends it, and never two.
    std::map<COutPoint, CInputRef> mapNextSpender GUARDED_BY(cs);

    // Admission. Refuses (false) a transaction that fails a check or the relay policy, is already
    // in the pool (or, with fWithInputs, in the best chain), spends an outpoint that a pool
    // transaction spends (there is no replacement), or with fWithInputs has inputs that cannot be
    // fetched, pays less than the minimum fee, is stopped by the free-relay limiter or does not
    // connect. Missing inputs set *pfInputsMissing (when given) and log nothing here. Points of
    // refused checks are added to tx.nPenalty. The caller holds cs_main. Throws
    // std::runtime_error when a registered wallet's debit for the transaction leaves the money
    // range.
    bool accept(CTxDB& txdb, const CTransaction& tx, bool fWithInputs, bool* pfInputsMissing);

    // Adds the transaction without any check; the caller holds cs. Always true.
    bool InsertTx(const uint256& hash, const CTransaction& tx) EXCLUSIVE_LOCKS_REQUIRED(cs);
    // Removes the transaction when it is in the pool (its children stay); takes cs. Always true.
    bool RemoveTx(const CTransaction& tx);
    // Removes the transaction when it is in the pool, and every pool transaction that spends one
    // of its outputs, and theirs in turn; the descendants go also when tx itself is not in the
    // pool. Takes cs.
    void RemoveWithDescendants(const CTransaction& tx);
    // Removes every pool transaction other than tx that spends an outpoint tx spends, with its
    // descendants: once tx is in the best chain they can never be valid. Takes cs.
    void RemoveConflicts(const CTransaction& tx);
    // Every pool hash in ascending order; the vector is cleared first. Takes cs.
    void ListTxHashes(std::vector<uint256>& vHashes) const;
    // The caller holds cs.
    bool HasTx(const uint256& hash) const EXCLUSIVE_LOCKS_REQUIRED(cs) { return mapPoolTx.count(hash) != 0; }
    // The pool's copy; the caller holds cs and has tested HasTx (a missing hash throws
    // std::out_of_range).
    CTransaction GetTx(const uint256& hash) const EXCLUSIVE_LOCKS_REQUIRED(cs) { return mapPoolTx.at(hash); }
    // The number of pool transactions; takes cs.
    size_t size() const
    {
        LOCK(cs);
        return mapPoolTx.size();
    }

private:
    // The free-relay limiter: a count of bytes of recently admitted low-fee transactions that loses
    // about 63% of its value every 600 seconds, and the clock time it was last decayed to. Under a
    // lock of its own, taken inside accept after cs_main, without cs, and before the lock of a
    // registered wallet whose debit it asks.
    CRecursiveMutex csFreeLimiter;
    double dFreeCount GUARDED_BY(csFreeLimiter) = 0;
    int64_t nLastFreeTime GUARDED_BY(csFreeLimiter) = 0;

    // Decays the count to now and, unless it is above the limit and tx is not a registered
    // wallet's, adds the transaction's size. False when the transaction is refused. Takes
    // csFreeLimiter.
    bool PassFreeRelayLimiter(const CTransaction& tx, unsigned int nSize);
};

// Offers the transaction to the global pool (CTxMemPool::accept).
bool SubmitToMemPool(const CTransaction& tx, CTxDB& txdb, bool fWithInputs, bool* pfInputsMissing = nullptr);

// Finds a transaction by hash: in the pool first (hashBlockOut left as it was), then through the
// transaction index and the block files (hashBlockOut set to the containing block's hash when its
// header can be read). False when neither has it. Takes cs_main.
bool LookupTransaction(const uint256& hash, CTransaction& txOut, uint256& hashBlockOut);

#endif // SOLVENAR_CHAIN_MEMPOOL_H
