// The earlier transactions a wallet transaction carries, putting them into the memory pool and
// out to peers ahead of it, and the count of peers' requests for it.

#include "chain/chainstate.h"
#include "chain/mempool.h"
#include "chain/txdb.h"
#include "net/protocol.h"
#include "net/relay.h"
#include "util/log.h"
#include "wallet/wallet.h"
#include "wallet/wallettx.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

// A supporting transaction this deep is sent along, but its own inputs are not followed.
constexpr int SUPPORT_COPY_DEPTH = 3;

} // namespace

void CWalletTx::AddSupportingTransactions(CTxDB& txdb)
{
    AssertLockHeld(ChainState().cs_main);
    vtxSupporting.clear();

    if (SetMerkleBranch() < SUPPORT_COPY_DEPTH) {
        std::vector<uint256> vWorkQueue;
        for (const CTxIn& txin : vin)
            vWorkQueue.push_back(txin.prevout.hash);

        LOCK(pwalletOwner->cs_wallet);
        // The copies carried by the wallet records met on the way, by hash; a record's copies are
        // indexed only once an ancestor is not a wallet record itself (in the order the records
        // were met, later copies replacing earlier ones), so that a chain of payments whose every
        // ancestor is a record of its own does not hash each record's copies again.
        std::map<uint256, const CMerkleBranchTx*> mapWalletPrev;
        std::vector<const CWalletTx*> vRecordsNotIndexed;
        std::set<uint256> setAlreadyDone;
        for (size_t i = 0; i < vWorkQueue.size(); i++) {
            const uint256 hash = vWorkQueue[i];
            if (setAlreadyDone.count(hash)) continue;
            setAlreadyDone.insert(hash);

            CMerkleBranchTx tx;
            std::map<uint256, CWalletTx>::const_iterator mi = pwalletOwner->mapWallet.find(hash);
            if (mi == pwalletOwner->mapWallet.end()) {
                for (const CWalletTx* pwtxMet : vRecordsNotIndexed)
                    for (const CMerkleBranchTx& txWalletPrev : pwtxMet->vtxSupporting)
                        mapWalletPrev[txWalletPrev.GetHash()] = &txWalletPrev;
                vRecordsNotIndexed.clear();
            }
            if (mi != pwalletOwner->mapWallet.end()) {
                tx = mi->second;
                vRecordsNotIndexed.push_back(&mi->second);
            } else if (mapWalletPrev.count(hash)) {
                tx = *mapWalletPrev[hash];
            } else if (!txdb.ReadIndexedTx(hash, tx)) {
                WriteDebugLog("ERROR: AddSupportingTransactions() : unsupported transaction\n");
                continue;
            }

            const int nDepth = tx.SetMerkleBranch();
            vtxSupporting.push_back(tx);
            if (nDepth < SUPPORT_COPY_DEPTH) {
                for (const CTxIn& txin : tx.vin)
                    vWorkQueue.push_back(txin.prevout.hash);
            }
        }
    }

    std::reverse(vtxSupporting.begin(), vtxSupporting.end());
}

bool CWalletTx::AcceptToPoolWithPrevious(CTxDB& txdb, bool fCheckInputs)
{
    auto submitAll = [&]() {
        LOCK(ChainState().mempool.cs);
        for (CMerkleBranchTx& tx : vtxSupporting) {
            if (tx.IsCoinbase()) continue;
            const uint256 hash = tx.GetHash();
            if (!ChainState().mempool.HasTx(hash) && !txdb.HasTxIndexRecord(hash)) tx.SubmitToMemPool(txdb, fCheckInputs);
        }
        return SubmitToMemPool(txdb, fCheckInputs);
    };
    // The pool asks the wallets about fees while its lock is held: cs_wallet comes first.
    if (!pwalletOwner) return submitAll();
    LOCK(pwalletOwner->cs_wallet);
    return submitAll();
}

void CWalletTx::RelayWithPrevious(CTxDB& txdb)
{
    for (const CMerkleBranchTx& tx : vtxSupporting) {
        if (tx.IsCoinbase()) continue;
        const uint256 hash = tx.GetHash();
        if (!txdb.HasTxIndexRecord(hash)) RelayTransactionMessage(CInv(INV_TYPE_TX, hash), tx);
    }
    if (!IsCoinbase()) {
        const uint256 hash = GetHash();
        if (!txdb.HasTxIndexRecord(hash)) {
            WriteDebugLog("Relaying wtx %s\n", hash.ToHexPrefix(10).c_str());
            RelayTransactionMessage(CInv(INV_TYPE_TX, hash), *this);
        }
    }
}

void CWalletTx::RelayWithPrevious()
{
    CTxDB txdb("r");
    RelayWithPrevious(txdb);
}

int CWalletTx::GetPeerRequestCount() const
{
    LOCK(pwalletOwner->cs_wallet);
    const std::map<uint256, int>& mapRequested = pwalletOwner->mapTimesRequested;
    if (IsCoinbase()) {
        if (hashBlock.IsNull()) return -1;
        std::map<uint256, int>::const_iterator mi = mapRequested.find(hashBlock);
        return mi == mapRequested.end() ? -1 : mi->second;
    }
    std::map<uint256, int>::const_iterator mi = mapRequested.find(GetHash());
    if (mi == mapRequested.end()) return -1;
    if (mi->second != 0) return mi->second;
    if (hashBlock.IsNull()) return 0;
    // Asked for as part of its block instead: count the block's requests when this wallet mined it.
    std::map<uint256, int>::const_iterator miBlock = mapRequested.find(hashBlock);
    return miBlock == mapRequested.end() ? 1 : miBlock->second;
}
