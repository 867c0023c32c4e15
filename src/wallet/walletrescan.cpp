// The two repairs of the wallet's records: the rescan of the main chain, and the check of every
// record against the transaction index.

#include "chain/block.h"
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/txdb.h"
#include "util/log.h"
#include "util/strencodings.h"
#include "wallet/wallet.h"

#include <vector>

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
                // The inputs are checked: a wallet file from elsewhere must not put unverified
                // transactions into the pool.
                wtx.AcceptToPoolWithPrevious(txdb, true);
            }
        }
        if (!vMissingTx.empty()) {
            if (ScanBlocksForTransactions(ChainState().pindexGenesis, false) > 0) fRepeat = true;
        }
    }
}
