#include "chain/mempool.h"

#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/chainoptions.h"
#include "chain/chainstate.h"
#include "chain/policy.h"
#include "chain/txdb.h"
#include "chain/txinputs.h"
#include "chain/walletregistry.h"
#include "serialize/serialize.h"
#include "util/log.h"
#include "util/network.h"
#include "util/time.h"
#include "util/version.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Whether some registered wallet pays for an input of tx (the wallet's own transactions are never
// rate limited). Walks the wallets without their registry lock: the set changes only during
// start-up and shutdown.
bool IsFromRegisteredWallet(const CTransaction& tx)
{
    for (CWalletInterface* pwallet : setpwalletRegistered) {
        int64_t nDebit = 0;
        for (const CTxIn& txin : tx.vin) {
            // Every partial sum must stay in money range. A value beyond MAX_MONEY either way
            // takes the sum out of it (nDebit is in range), so it is refused before the addition
            // could overflow.
            const int64_t nValue = pwallet->GetDebit(txin);
            if (nValue > MAX_MONEY || nValue < -MAX_MONEY || !MoneyRange(nDebit + nValue))
                throw std::runtime_error("CWallet::GetDebit() : value out of range");
            nDebit += nValue;
        }
        if (nDebit > 0) return true;
    }
    return false;
}

} // namespace

bool CTxMemPool::PassFreeRelayLimiter(const CTransaction& tx, unsigned int nSize)
{
    LOCK(csFreeLimiter);
    const int64_t nNow = GetUnixTime();
    // A clock that stepped back counts as no time passed: a negative exponent would inflate the
    // count, up to infinity, which no later decay brings down again.
    const int64_t nElapsed = nNow > nLastFreeTime ? nNow - nLastFreeTime : 0;
    dFreeCount *= std::pow(1.0 - 1.0 / 600.0, static_cast<double>(nElapsed));
    nLastFreeTime = nNow;

    const double dLimit =
        static_cast<double>(ChainOptions().nLimitFreeRelay) * 10000.0;
    if (dFreeCount > dLimit && !IsFromRegisteredWallet(tx)) return false;

    if (fDebugMode) WriteDebugLog("Rate limit dFreeCount: %g => %g\n", dFreeCount, dFreeCount + nSize);
    dFreeCount += nSize;
    return true;
}

// The lock duty is stated here rather than in mempool.h, which chainstate.h includes.
bool CTxMemPool::accept(CTxDB& txdb, const CTransaction& tx, bool fWithInputs, bool* pfInputsMissing)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main)
{
    if (pfInputsMissing) *pfInputsMissing = false;

    if (!tx.CheckTransaction()) return LogError("CTxMemPool::accept() : CheckTransaction failed");

    // A coinbase is only valid as the first transaction of a block.
    if (tx.IsCoinbase()) {
        tx.nPenalty += 100;
        return LogError("CTxMemPool::accept() : coinbase as individual tx");
    }

    // Lock times are kept as signed 32-bit numbers by older nodes.
    if (tx.nLockTime > 0x7FFFFFFFu)
        return LogError("CTxMemPool::accept() : not accepting nLockTime beyond 2038 yet");

    if (!fTestNetwork && !IsStandardTx(tx))
        return LogError("CTxMemPool::accept() : nonstandard transaction type");

    const uint256 hash = tx.GetHash();
    {
        LOCK(cs);
        if (mapPoolTx.count(hash)) return false;
    }

    // Already in a block of the best chain.
    if (fWithInputs && txdb.HasTxIndexRecord(hash)) return false;

    // A spend of an outpoint that a pool transaction already spends is refused: the pool never
    // replaces a transaction.
    {
        LOCK(cs);
        for (const CTxIn& txin : tx.vin) {
            if (mapNextSpender.count(txin.prevout)) return false;
        }
    }

    if (fWithInputs) {
        FetchedInputMap mapInputs;
        PendingTxIndexMap mapUnused;
        bool fInvalid = false;
        if (!FetchInputs(tx, txdb, mapUnused, false, false, mapInputs, fInvalid)) {
            if (fInvalid)
                return LogError("CTxMemPool::accept() : FetchInputs found invalid tx %s",
                                hash.ToHexPrefix(10).c_str());
            if (pfInputsMissing) *pfInputsMissing = true;
            return false;
        }

        if (!fTestNetwork && !HasStandardInputs(tx, mapInputs))
            return LogError("CTxMemPool::accept() : nonstandard transaction input");

        const int64_t nFees = tx.GetValueIn(mapInputs) - tx.GetValueOut();
        const unsigned int nSize = SerializedSize(tx, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);

        if (nFees < ComputeMinimumFee(tx, 1000, true))
            return LogError("CTxMemPool::accept() : not enough fees");

        // Low-fee transactions could otherwise flood the network at no cost.
        if (nFees < FREE_RELAY_FEE_THRESHOLD && !PassFreeRelayLimiter(tx, nSize))
            return LogError("CTxMemPool::accept() : free transaction rejected by rate limiter");

        // The spends recorded in the copy of the inputs are thrown away.
        if (!ConnectInputs(tx, mapInputs, mapUnused, MemPoolTxPos(), ChainState().pindexTip, false, false, true))
            return LogError("CTxMemPool::accept() : ConnectInputs failed %s", hash.ToHexPrefix(10).c_str());
    }

    size_t nPoolSize;
    {
        LOCK(cs);
        InsertTx(hash, tx);
        nPoolSize = mapPoolTx.size();
    }
    WriteDebugLog("CTxMemPool::accept() : accepted %s (poolsz %u)\n", hash.ToHexPrefix(10).c_str(),
                  static_cast<unsigned int>(nPoolSize));
    return true;
}

bool CTxMemPool::InsertTx(const uint256& hash, const CTransaction& tx)
{
    CTransaction& txStored = mapPoolTx[hash];
    txStored = tx;
    for (uint32_t i = 0; i < txStored.vin.size(); i++)
        mapNextSpender[txStored.vin[i].prevout] = CInputRef(&txStored, i);
    ChainState().nTxUpdateCount++;
    return true;
}

bool CTxMemPool::RemoveTx(const CTransaction& tx)
{
    LOCK(cs);
    const uint256 hash = tx.GetHash();
    auto it = mapPoolTx.find(hash);
    if (it != mapPoolTx.end()) {
        for (const CTxIn& txin : it->second.vin)
            mapNextSpender.erase(txin.prevout);
        mapPoolTx.erase(it);
        ChainState().nTxUpdateCount++;
    }
    return true;
}

void CTxMemPool::RemoveWithDescendants(const CTransaction& tx)
{
    LOCK(cs);
    // Each entry: a transaction to remove (the first one may be outside the pool) and the number
    // of its outputs, whose spenders follow it.
    std::vector<std::pair<uint256, size_t>> vWork{{tx.GetHash(), tx.vout.size()}};
    bool fRoot = true;
    while (!vWork.empty()) {
        const auto [hash, nOutputs] = vWork.back();
        vWork.pop_back();
        auto it = mapPoolTx.find(hash);
        // A transaction reached through two of its inputs was removed at the first.
        if (!fRoot && it == mapPoolTx.end()) continue;
        fRoot = false;
        for (uint32_t n = 0; n < nOutputs; n++) {
            auto miSpender = mapNextSpender.find(COutPoint(hash, n));
            if (miSpender != mapNextSpender.end()) {
                const CTransaction* ptxSpender = miSpender->second.ptx;
                vWork.push_back({ptxSpender->GetHash(), ptxSpender->vout.size()});
            }
        }
        if (it != mapPoolTx.end()) RemoveTx(it->second);
    }
}

void CTxMemPool::RemoveConflicts(const CTransaction& tx)
{
    LOCK(cs);
    const uint256 hash = tx.GetHash();
    for (const CTxIn& txin : tx.vin) {
        auto mi = mapNextSpender.find(txin.prevout);
        if (mi == mapNextSpender.end()) continue;
        // A copy: the removal frees the pool's transaction.
        const CTransaction txConflict = *mi->second.ptx;
        if (txConflict.GetHash() == hash) continue;
        WriteDebugLog("CTxMemPool::RemoveConflicts() : %s spends what %s spends\n",
                      txConflict.GetHash().ToHexPrefix(10).c_str(), hash.ToHexPrefix(10).c_str());
        RemoveWithDescendants(txConflict);
    }
}

void CTxMemPool::ListTxHashes(std::vector<uint256>& vHashes) const
{
    vHashes.clear();
    LOCK(cs);
    vHashes.reserve(mapPoolTx.size());
    for (const auto& entry : mapPoolTx)
        vHashes.push_back(entry.first);
}

bool SubmitToMemPool(const CTransaction& tx, CTxDB& txdb, bool fWithInputs, bool* pfInputsMissing)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main)
{
    return ChainState().mempool.accept(txdb, tx, fWithInputs, pfInputsMissing);
}

bool LookupTransaction(const uint256& hash, CTransaction& txOut, uint256& hashBlockOut)
{
    LOCK(ChainState().cs_main);
    {
        LOCK(ChainState().mempool.cs);
        if (ChainState().mempool.HasTx(hash)) {
            txOut = ChainState().mempool.GetTx(hash);
            return true;
        }
    }

    CTxIndexRecord txindex;
    CTransaction tx;
    {
        CTxDB txdb("r");
        if (!ReadTransactionFromDisk(tx, txdb, COutPoint(hash, 0), txindex)) return false;
    }
    txOut = tx;
    CBlock block;
    if (ReadBlockFromDisk(block, txindex.diskPos.nFile, txindex.diskPos.nBlockPos, false))
        hashBlockOut = block.GetHash();
    return true;
}
