// The repairs of the wallet's records: the rescan of the main chain, the check of every record
// against the transaction index, and the records that the main chain contradicts.

#include "chain/block.h"
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/mempool.h"
#include "chain/txdb.h"
#include "util/log.h"
#include "util/strencodings.h"
#include "wallet/wallet.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

// Offers the transactions to the memory pool with their inputs checked, every one after those of
// the set that it spends: a child offered ahead of its parent would be refused for good. The order
// is a depth-first walk over the inputs, parents first, started from each transaction in hash
// order; it needs no recursion, however long a chain of unconfirmed spends is.
void SubmitParentsFirst(CTxDB& txdb, const std::map<uint256, const CTransaction*>& mapTx)
{
    std::set<uint256> setDone;
    for (const auto& [hashStart, ptxStart] : mapTx) {
        if (setDone.count(hashStart)) continue;
        setDone.insert(hashStart);
        // Each frame: a transaction and the index of the next input to follow.
        std::vector<std::pair<const CTransaction*, size_t>> vStack{{ptxStart, 0}};
        while (!vStack.empty()) {
            auto& [ptx, nIn] = vStack.back();
            if (nIn < ptx->vin.size()) {
                const uint256& hashPrev = ptx->vin[nIn++].prevout.hash;
                auto mi = mapTx.find(hashPrev);
                if (mi != mapTx.end() && setDone.insert(hashPrev).second) vStack.push_back({mi->second, 0});
                continue;
            }
            SubmitToMemPool(*ptx, txdb, true, nullptr);
            vStack.pop_back();
        }
    }
}

// Whether the transaction index shows the outpoint spent by the main chain.
bool ChainSpends(CTxDB& txdb, const COutPoint& outpoint)
{
    CTxIndexRecord txindex;
    return txdb.ReadTxIndex(outpoint.hash, txindex) && outpoint.n < txindex.vSpent.size() &&
           !txindex.vSpent[outpoint.n].IsNull();
}

// Whether the main chain contradicts the transaction: the chain does not hold it, but spends one
// of its inputs (by another transaction, then).
bool ChainSpendsAnInputOf(CTxDB& txdb, const CTransaction& tx)
{
    if (tx.IsCoinbase() || txdb.HasTxIndexRecord(tx.GetHash())) return false;
    for (const CTxIn& txin : tx.vin) {
        if (ChainSpends(txdb, txin.prevout)) return true;
    }
    return false;
}

bool PoolSpends(const COutPoint& outpoint)
{
    LOCK(ChainState().mempool.cs);
    return ChainState().mempool.mapNextSpender.count(outpoint) != 0;
}

// Sets or clears the spent mark of output n; true when it changed.
bool SetSpentMark(CWalletTx& wtx, unsigned int n, bool fSpent)
{
    if (wtx.IsSpent(n) == fSpent) return false;
    if (fSpent)
        wtx.MarkSpent(n);
    else
        wtx.vfOutputSpent[n] = 0; // a set mark lies within the flags
    wtx.InvalidateCaches();
    return true;
}

} // namespace

int CWallet::ScanBlocksForTransactions(const CBlockIndexEntry* pindexStart, bool fUpdate, int* pnReadFailures)
{
    int nStored = 0;
    int nFailures = 0;
    {
        // The main-chain links are read under cs_main.
        LOCK2(ChainState().cs_main, cs_wallet);
        for (const CBlockIndexEntry* pindex = pindexStart; pindex; pindex = pindex->pnext) {
            CBlock block;
            if (!ReadBlockFromDisk(block, pindex, true)) {
                // A block the scan cannot read may hold the wallet's transactions: say so.
                LogError("CWallet::ScanBlocksForTransactions() : block %s at height %d could not be read",
                         pindex->GetBlockHash().ToHex().c_str(), pindex->nHeight);
                nFailures++;
                continue;
            }
            for (const CTransaction& tx : block.vtx) {
                if (AddTransactionIfMine(tx, &block, fUpdate, false)) nStored++;
            }
        }
    }
    if (pnReadFailures) *pnReadFailures = nFailures;
    return nStored;
}

void CWallet::ReacceptWalletTransactions(bool fRecomputeSpent)
{
    CTxDB txdb("r");
    bool fRepeat = true;
    while (fRepeat) {
        LOCK2(ChainState().cs_main, cs_wallet);
        fRepeat = false;
        std::vector<CDiskTxPos> vMissingTx;
        std::set<uint256> setUnconfirmed;
        for (std::map<uint256, CWalletTx>::value_type& entry : mapWallet) {
            CWalletTx& wtx = entry.second;
            if (wtx.IsCoinbase() && wtx.IsSpent(0)) continue;

            CTxIndexRecord txindex;
            if (txdb.ReadTxIndex(wtx.GetHash(), txindex)) {
                if (txindex.vSpent.size() != wtx.vout.size()) {
                    WriteDebugLog("ERROR: ReacceptWalletTransactions() : txindex.vSpent.size() %d != wtx.vout.size() %d\n",
                                  (int)txindex.vSpent.size(), (int)wtx.vout.size());
                    continue;
                }
                bool fUpdated = false;
                for (unsigned int i = 0; i < txindex.vSpent.size(); i++) {
                    if (wtx.IsSpent(i)) continue;
                    if (!txindex.vSpent[i].IsNull() && IsMineOutput(wtx.vout[i])) {
                        wtx.MarkSpent(i);
                        fUpdated = true;
                        vMissingTx.push_back(txindex.vSpent[i]);
                    }
                }
                if (fUpdated) {
                    WriteDebugLog("ReacceptWalletTransactions found spent coin %sbc %s\n",
                                  FormatAmount(wtx.GetCredit()).c_str(), wtx.GetHash().ToHex().c_str());
                    wtx.InvalidateCaches();
                    if (fHasWalletFile) wtx.WriteToWalletFile();
                }
            } else if (!wtx.IsCoinbase()) {
                setUnconfirmed.insert(entry.first);
            }
        }

        // Which of them the chain contradicts is known only from the chain: it is worked out anew.
        UpdateConflicts(txdb, setUnconfirmed, true);

        // The others and the transactions they carry, less those that the pool or the chain
        // already holds, go to the pool together. The inputs are checked: a wallet file from
        // elsewhere must not put unverified transactions into the pool.
        {
            std::map<uint256, const CTransaction*> mapSubmit;
            LOCK(ChainState().mempool.cs);
            for (const uint256& hashRecord : setUnconfirmed) {
                if (setConflicted.count(hashRecord)) continue;
                const CWalletTx& wtx = mapWallet.at(hashRecord);
                for (const CMerkleBranchTx& tx : wtx.vtxSupporting) {
                    const uint256 hash = tx.GetHash();
                    if (!tx.IsCoinbase() && !mapSubmit.count(hash) && !ChainState().mempool.HasTx(hash) &&
                        !txdb.HasTxIndexRecord(hash))
                        mapSubmit[hash] = &tx;
                }
                if (!ChainState().mempool.HasTx(hashRecord)) mapSubmit[hashRecord] = &wtx;
            }
            SubmitParentsFirst(txdb, mapSubmit);
        }
        if (!vMissingTx.empty()) {
            if (ScanBlocksForTransactions(ChainState().pindexGenesis, false) > 0) fRepeat = true;
        }
    }
    if (fRecomputeSpent) {
        LOCK(ChainState().cs_main);
        RecomputeSpentMarks(txdb);
    }
}

void CWallet::RecomputeSpentMarks(CTxDB& txdb)
{
    AssertLockHeld(ChainState().cs_main);
    LOCK(cs_wallet);
    int nSet = 0;
    int nCleared = 0;
    for (std::map<uint256, CWalletTx>::value_type& entry : mapWallet) {
        const uint256& hash = entry.first;
        CWalletTx& wtx = entry.second;
        const bool fConflicted = setConflicted.count(hash) != 0;
        CTxIndexRecord txindex;
        const bool fIndexed = !fConflicted && txdb.ReadTxIndex(hash, txindex);
        bool fChanged = false;
        for (uint32_t n = 0; n < wtx.vout.size(); n++) {
            if (!IsMineOutput(wtx.vout[n])) continue;
            const bool fSpent =
                !fConflicted && ((fIndexed && n < txindex.vSpent.size() && !txindex.vSpent[n].IsNull()) ||
                                 PoolSpends(COutPoint(hash, n)));
            if (!SetSpentMark(wtx, n, fSpent)) continue;
            fChanged = true;
            (fSpent ? nSet : nCleared)++;
        }
        if (!fChanged) continue;
        if (fHasWalletFile) wtx.WriteToWalletFile();
        NotifyTransactionChanged(this, hash, CT_UPDATED);
    }
    WriteDebugLog("RecomputeSpentMarks() : %d marks set, %d cleared\n", nSet, nCleared);
}

bool CWallet::IsConflicted(const uint256& hash) const
{
    LOCK(cs_wallet);
    return setConflicted.count(hash) != 0;
}

void CWallet::IndexRecordSpends()
{
    AssertLockHeld(cs_wallet);
    if (fRecordSpendsIndexed) return;
    mapRecordSpends.clear();
    for (const std::map<uint256, CWalletTx>::value_type& entry : mapWallet) {
        if (entry.second.IsCoinbase()) continue;
        for (const CTxIn& txin : entry.second.vin)
            mapRecordSpends[txin.prevout].insert(entry.first);
    }
    fRecordSpendsIndexed = true;
}

void CWallet::NoteRecordSpends(const CWalletTx& wtx)
{
    AssertLockHeld(cs_wallet);
    // The first use indexes every record, this one included.
    if (!fRecordSpendsIndexed) {
        IndexRecordSpends();
        return;
    }
    if (wtx.IsCoinbase()) return;
    const uint256 hash = wtx.GetHash();
    for (const CTxIn& txin : wtx.vin)
        mapRecordSpends[txin.prevout].insert(hash);
}

void CWallet::NoteChainSpends(const CTransaction& tx)
{
    AssertLockHeld(cs_wallet);
    if (tx.IsCoinbase()) return;
    IndexRecordSpends();
    const uint256 hash = tx.GetHash();
    for (const CTxIn& txin : tx.vin) {
        std::map<COutPoint, std::set<uint256>>::const_iterator mi = mapRecordSpends.find(txin.prevout);
        if (mi == mapRecordSpends.end()) continue;
        for (const uint256& hashRecord : mi->second) {
            if (hashRecord != hash) setConflictCandidates.insert(hashRecord);
        }
    }
}

void CWallet::ChainTipChanged(CTxDB& txdb)
{
    AssertLockHeld(ChainState().cs_main);
    LOCK(cs_wallet);
    // A conflicted record can only be freed when blocks left the main chain: when the tip this
    // wallet saw last is no longer on it (or it saw none yet).
    bool fDisconnected = true;
    if (const CBlockIndexEntry* pindex = ChainState().mapBlockIndex.Find(hashConflictsTip))
        fDisconnected = pindex != ChainState().pindexTip && pindex->pnext == nullptr;
    hashConflictsTip = ChainState().pindexTip ? ChainState().pindexTip->GetBlockHash() : uint256();
    if (setConflictCandidates.empty() && !(fDisconnected && !setConflicted.empty())) return;
    std::set<uint256> setExamine;
    setExamine.swap(setConflictCandidates);
    UpdateConflicts(txdb, std::move(setExamine), fDisconnected);
}

void CWallet::UpdateConflicts(CTxDB& txdb, std::set<uint256> setExamine, bool fRecheckConflicted)
{
    AssertLockHeld(ChainState().cs_main);
    AssertLockHeld(cs_wallet);
    IndexRecordSpends();

    if (fRecheckConflicted) setExamine.insert(setConflicted.begin(), setConflicted.end());

    // The records the chain contradicts, then every record that spends an output of one.
    std::vector<uint256> vWork;
    for (const uint256& hash : setExamine) {
        std::map<uint256, CWalletTx>::const_iterator mi = mapWallet.find(hash);
        if (mi != mapWallet.end() && ChainSpendsAnInputOf(txdb, mi->second)) vWork.push_back(hash);
    }
    // Without a disconnection the chain only grew: what was conflicted stays so.
    if (!fRecheckConflicted) vWork.insert(vWork.end(), setConflicted.begin(), setConflicted.end());
    std::set<uint256> setNow;
    while (!vWork.empty()) {
        const uint256 hash = vWork.back();
        vWork.pop_back();
        std::map<uint256, CWalletTx>::const_iterator mi = mapWallet.find(hash);
        if (mi == mapWallet.end() || !setNow.insert(hash).second) continue;
        for (uint32_t n = 0; n < mi->second.vout.size(); n++) {
            std::map<COutPoint, std::set<uint256>>::const_iterator miSpends =
                mapRecordSpends.find(COutPoint(hash, n));
            if (miSpends != mapRecordSpends.end())
                vWork.insert(vWork.end(), miSpends->second.begin(), miSpends->second.end());
        }
    }
    if (setNow == setConflicted) return;

    std::vector<uint256> vEntered;
    std::vector<uint256> vLeft;
    std::set_difference(setNow.begin(), setNow.end(), setConflicted.begin(), setConflicted.end(),
                        std::back_inserter(vEntered));
    std::set_difference(setConflicted.begin(), setConflicted.end(), setNow.begin(), setNow.end(),
                        std::back_inserter(vLeft));
    setConflicted.swap(setNow);

    // Whether something that stands spends the coin: the chain, the pool or a record that is not
    // conflicted.
    auto SpentByOther = [&](const COutPoint& outpoint) EXCLUSIVE_LOCKS_REQUIRED(cs_wallet) {
        if (ChainSpends(txdb, outpoint) || PoolSpends(outpoint)) return true;
        std::map<COutPoint, std::set<uint256>>::const_iterator mi = mapRecordSpends.find(outpoint);
        if (mi == mapRecordSpends.end()) return false;
        for (const uint256& hash : mi->second) {
            if (mapWallet.count(hash) && !setConflicted.count(hash)) return true;
        }
        return false;
    };
    for (const uint256& hash : vEntered) {
        CWalletTx& wtx = mapWallet.at(hash);
        WriteDebugLog("CWallet::UpdateConflicts() : %s is conflicted\n", hash.ToHex().c_str());
        bool fChanged = false;
        for (uint32_t n = 0; n < wtx.vout.size(); n++) {
            if (SetSpentMark(wtx, n, false)) fChanged = true;
        }
        if (fChanged && fHasWalletFile) wtx.WriteToWalletFile();
        NotifyTransactionChanged(this, hash, CT_UPDATED);

        for (const CTxIn& txin : wtx.vin) {
            std::map<uint256, CWalletTx>::iterator miPrev = mapWallet.find(txin.prevout.hash);
            if (miPrev == mapWallet.end() || setConflicted.count(txin.prevout.hash)) continue;
            CWalletTx& wtxPrev = miPrev->second;
            if (txin.prevout.n >= wtxPrev.vout.size() || !wtxPrev.IsSpent(txin.prevout.n)) continue;
            if (SpentByOther(txin.prevout)) continue;
            SetSpentMark(wtxPrev, txin.prevout.n, false);
            if (fHasWalletFile) wtxPrev.WriteToWalletFile();
            NotifyTransactionChanged(this, txin.prevout.hash, CT_UPDATED);
        }
    }

    // Records no longer conflicted mark what they spend again and go back to the pool.
    std::map<uint256, const CTransaction*> mapSubmit;
    for (const uint256& hash : vLeft) {
        std::map<uint256, CWalletTx>::iterator mi = mapWallet.find(hash);
        if (mi == mapWallet.end()) continue;
        WriteDebugLog("CWallet::UpdateConflicts() : %s is no longer conflicted\n", hash.ToHex().c_str());
        WalletUpdateSpent(mi->second);
        NotifyTransactionChanged(this, hash, CT_UPDATED);
        if (!txdb.HasTxIndexRecord(hash)) mapSubmit[hash] = &mi->second;
    }
    SubmitParentsFirst(txdb, mapSubmit);
}
