/*
 * Resolves the outputs a transaction spends, then checks those spends and marks them as used.
 * FetchInputs fills a map keyed by the spent transaction's hash from the pending map, the
 * database, the memory pool or the block files, and ConnectInputs works on its own copy of that
 * map. Its marks therefore reach the caller only through mapPending, which FetchInputs reads for
 * later transactions of the same block or template. So each transaction needs FetchInputs before
 * ConnectInputs, and a parent must be connected before its child is fetched.
 */
#include "chain/txinputs.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/checkpoints.h"
#include "chain/mempool.h"
#include "script/interpreter.h"
#include "util/log.h"
#include "util/sync.h"

#include <string>

namespace {

// Whether the output that prevout names exists in the spent transaction and has a slot in its
// record. When not, logs the refusal under the function's name and returns false.
bool SpentOutputInRange(const char* pszFunction, const std::string& strHash, const COutPoint& prevout,
                        const CTxIndexRecord& txindex, const CTransaction& txPrev)
{
    // The same index is used on both vectors later, so it must fit both. With two outputs and two
    // slots, n = 1 passes and n = 2 is refused.
    if (prevout.n < txPrev.vout.size() && prevout.n < txindex.vSpent.size()) return true;
    return LogError("%s : %s prevout.n out of range %d %d %d prev tx %s\n%s", pszFunction, strHash.c_str(),
                    static_cast<int>(prevout.n), static_cast<int>(txPrev.vout.size()),
                    static_cast<int>(txindex.vSpent.size()), prevout.hash.ToHexPrefix(10).c_str(),
                    txPrev.ToString().c_str());
}

} // namespace

bool FetchInputs(const CTransaction& tx, CTxDB& txdb, const PendingTxIndexMap& mapPending, bool fForBlock,
                 bool fForMiner, FetchedInputMap& inputsRet, bool& fInputsInvalid)
{
    // Cleared before the first return, so the caller can read it after any result.
    fInputsInvalid = false;
    if (tx.IsCoinbase()) return true;

    const bool fChainOnly = fForBlock || fForMiner;
    const std::string strHash = tx.GetHash().ToHexPrefix(10);

    for (const CTxIn& txin : tx.vin) {
        const COutPoint& prevout = txin.prevout;
        // Inputs that spend different outputs of one transaction share an entry, so it is read
        // once.
        if (inputsRet.count(prevout.hash)) continue;

        // An entry that this call could not fill is taken out again, so that the map never holds
        // a spent transaction that was not read.
        auto it = inputsRet.emplace(prevout.hash, std::pair<CTxIndexRecord, CTransaction>()).first;
        CTxIndexRecord& txindex = it->second.first;
        CTransaction& txPrev = it->second.second;

        bool fFound = true;
        // The pending record comes before the database one because it carries spends not yet
        // written. The database would still show an output used earlier in the same block as
        // unspent.
        auto mi = fChainOnly ? mapPending.find(prevout.hash) : mapPending.end();
        if (mi != mapPending.end())
            txindex = mi->second;
        else
            fFound = txdb.ReadTxIndex(prevout.hash, txindex);

        if (!fFound && fChainOnly) {
            inputsRet.erase(it);
            if (fForMiner) return false;
            return LogError("FetchInputs() : %s prev tx %s index entry not found", strHash.c_str(),
                            prevout.hash.ToHexPrefix(10).c_str());
        }

        // A missing record gets this far only in memory pool admission, as the other two modes
        // have returned above. A record at the pool position has no block file to read from, so
        // its transaction comes from the pool as well.
        if (!fFound || txindex.diskPos == MemPoolTxPos()) {
            {
                // Held over both the lookup and the copy, so the transaction cannot leave the pool
                // between them.
                LOCK(ChainState().mempool.cs);
                if (!ChainState().mempool.HasTx(prevout.hash)) {
                    inputsRet.erase(it);
                    return LogError("FetchInputs() : %s mempool Tx prev not found %s", strHash.c_str(),
                                    prevout.hash.ToHexPrefix(10).c_str());
                }
                txPrev = ChainState().mempool.GetTx(prevout.hash);
            }
            // Without a record vSpent is empty, and the range check below would refuse every
            // index. A record that was found keeps its slots and the spends in them.
            if (!fFound) txindex.vSpent.resize(txPrev.vout.size());
        } else if (!ReadTransactionFromDisk(txPrev, txindex.diskPos)) {
            inputsRet.erase(it);
            return LogError("FetchInputs() : %s ReadFromDisk prev tx %s failed", strHash.c_str(),
                            prevout.hash.ToHexPrefix(10).c_str());
        }
    }

    // Ranges are checked only after every fetch has succeeded, so a missing parent is reported
    // first. If input 0 has a bad index and the parent of input 1 is missing, the result is false
    // with fInputsInvalid clear and no penalty. Entries that the caller had already put in the map
    // are checked here too.
    for (const CTxIn& txin : tx.vin) {
        const COutPoint& prevout = txin.prevout;
        const auto& entry = inputsRet.at(prevout.hash);
        if (!SpentOutputInRange("FetchInputs()", strHash, prevout, entry.first, entry.second)) {
            fInputsInvalid = true;
            tx.nPenalty += 100;
            return false;
        }
    }
    return true;
}

// Goes through the inputs for presence, then for range, maturity and value, then for double spends
// and signatures, and compares the totals last. Pending records are written as inputs pass, so a
// false result can leave marks of earlier inputs in mapPending; a caller that carries on after a
// failure has to pass a map it can discard.
bool ConnectInputs(const CTransaction& tx, FetchedInputMap inputs, PendingTxIndexMap& mapPending,
                   const CDiskTxPos& posSpender, const CBlockIndexEntry* pindexAt, bool fForBlock,
                   bool fForMiner, bool fCheckP2SH)
{
    if (tx.IsCoinbase()) return true;

    const std::string strHash = tx.GetHash().ToHexPrefix(10);

    // Every input's spent transaction must have been fetched; a caller that skipped FetchInputs
    // gets a refusal, not a read of a missing entry.
    for (const CTxIn& txin : tx.vin) {
        if (!inputs.count(txin.prevout.hash))
            return LogError("ConnectInputs() : %s prev tx %s not among the fetched inputs", strHash.c_str(),
                            txin.prevout.hash.ToHexPrefix(10).c_str());
    }

    int64_t nValueIn = 0;
    for (const CTxIn& txin : tx.vin) {
        const COutPoint& prevout = txin.prevout;
        const auto& entry = inputs.at(prevout.hash);
        const CTxIndexRecord& txindex = entry.first;
        const CTransaction& txPrev = entry.second;

        // Repeated here because the map comes from the caller, and vout and vSpent are indexed
        // below without another check.
        if (!SpentOutputInRange("ConnectInputs()", strHash, prevout, txindex, txPrev)) {
            tx.nPenalty += 100;
            return false;
        }

        // A coinbase may not be spent by a block less than COINBASE_SPEND_DEPTH above its own.
        if (txPrev.IsCoinbase() && pindexAt) {
            // The record has no height, so the coinbase's block is sought by file and position
            // while walking back. With pindexAt at height 100 the walk covers 100 down to 71: a
            // coinbase from block 71 is refused at depth 29, one from block 70 is not reached and
            // passes.
            for (const CBlockIndexEntry* pindex = pindexAt;
                 pindex && pindexAt->nHeight - pindex->nHeight < COINBASE_SPEND_DEPTH;
                 pindex = pindex->pprev) {
                if (pindex->nBlockPos == txindex.diskPos.nBlockPos && pindex->nFile == txindex.diskPos.nFile)
                    return LogError("ConnectInputs() : tried to spend coinbase at depth %d",
                                    pindexAt->nHeight - pindex->nHeight);
            }
        }

        const int64_t nValue = txPrev.vout[prevout.n].nValue;
        // The running total is tested at each step as well as the single value, so nValueIn stays
        // within the money range throughout.
        if (!MoneyRange(nValue) || !MoneyRange(nValueIn + nValue)) {
            tx.nPenalty += 100;
            return LogError("ConnectInputs() : txin values out of range");
        }
        nValueIn += nValue;
    }

    // Below the last checkpoint a block's signatures are not checked: the checkpoints vouch for them.
    const bool fCheckSignatures = !(fForBlock && ChainState().nBestHeight < LastCheckpointHeight());

    // Signature checks are the costly part, so they start only when all inputs have passed the
    // checks above.
    for (unsigned int i = 0; i < tx.vin.size(); i++) {
        const COutPoint& prevout = tx.vin[i].prevout;
        auto& entry = inputs.at(prevout.hash);
        CTxIndexRecord& txindex = entry.first;
        const CTransaction& txPrev = entry.second;

        // This also catches two inputs of this transaction that name the same output: the first
        // one's mark is in the shared entry when the second arrives, provided posSpender is not
        // null.
        if (!txindex.vSpent[prevout.n].IsNull()) {
            if (fForMiner) return false;
            return LogError("ConnectInputs() : %s prev tx already used at %s", strHash.c_str(),
                            txindex.vSpent[prevout.n].ToString().c_str());
        }

        if (fCheckSignatures && !VerifySignature(txPrev, tx, i, fCheckP2SH, 0)) {
            // A spend that only the pay-to-script-hash evaluation refuses costs the sender nothing.
            if (fCheckP2SH && VerifySignature(txPrev, tx, i, false, 0))
                return LogError("ConnectInputs() : %s P2SH VerifySignature failed", strHash.c_str());
            // Reached when the spend also fails without the pay-to-script-hash evaluation, or when
            // that evaluation was not asked for.
            tx.nPenalty += 100;
            return LogError("ConnectInputs() : %s VerifySignature failed", strHash.c_str());
        }

        txindex.vSpent[prevout.n] = posSpender;
        // The whole record is stored, including marks left by earlier inputs with the same parent,
        // so overwriting the previous entry loses nothing.
        if (fForBlock || fForMiner) mapPending[prevout.hash] = txindex;
    }

    const int64_t nValueOut = tx.GetValueOut();
    // Equal totals pass, which means a fee of zero: 50 in and 50 out is accepted, 50 in and 51 out
    // is refused.
    if (nValueIn < nValueOut) {
        tx.nPenalty += 100;
        return LogError("ConnectInputs() : %s value in < value out", strHash.c_str());
    }
    return true;
}
