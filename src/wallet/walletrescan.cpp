// The two repairs of the wallet's records: the rescan of the main chain, and the check of every
// record against the transaction index.

#include "chain/block.h"
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/mempool.h"
#include "chain/txdb.h"
#include "util/log.h"
#include "util/strencodings.h"
#include "wallet/wallet.h"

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

void CWallet::ReacceptWalletTransactions()
{
    CTxDB txdb("r");
    bool fRepeat = true;
    while (fRepeat) {
        LOCK2(ChainState().cs_main, cs_wallet);
        fRepeat = false;
        std::vector<CDiskTxPos> vMissingTx;
        std::vector<const CWalletTx*> vUnconfirmed;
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
                vUnconfirmed.push_back(&wtx);
            }
        }

        // The unconfirmed records and the transactions they carry, less those that the pool or
        // the chain already holds, go to the pool together. The inputs are checked: a wallet file
        // from elsewhere must not put unverified transactions into the pool.
        {
            std::map<uint256, const CTransaction*> mapSubmit;
            LOCK(ChainState().mempool.cs);
            for (const CWalletTx* pwtx : vUnconfirmed) {
                for (const CMerkleBranchTx& tx : pwtx->vtxSupporting) {
                    const uint256 hash = tx.GetHash();
                    if (!tx.IsCoinbase() && !mapSubmit.count(hash) && !ChainState().mempool.HasTx(hash) &&
                        !txdb.HasTxIndexRecord(hash))
                        mapSubmit[hash] = &tx;
                }
                const uint256 hash = pwtx->GetHash();
                if (!ChainState().mempool.HasTx(hash)) mapSubmit[hash] = pwtx;
            }
            SubmitParentsFirst(txdb, mapSubmit);
        }
        if (!vMissingTx.empty()) {
            if (ScanBlocksForTransactions(ChainState().pindexGenesis, false) > 0) fRepeat = true;
        }
    }
}
