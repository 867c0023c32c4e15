// "tx" (with the orphans it lets in) and "block".
#include "net/messagehandlers.h"

#include "chain/block.h"
#include "chain/chainstate.h"
#include "chain/mempool.h"
#include "chain/orphantx.h"
#include "chain/processblock.h"
#include "chain/txdb.h"
#include "chain/walletregistry.h"
#include "net/blocksync.h"
#include "net/netstate.h"
#include "net/peernode.h"
#include "net/relay.h"
#include "script/transaction.h"
#include "util/log.h"

#include <utility>
#include <vector>

namespace {

// Submits the orphans that spend outputs of the accepted transactions, breadth first, each
// accepted one letting in its own orphans; the accepted and the invalid ones leave the store.
void AcceptOrphansOf(CTxDB& txdb, const uint256& hashAccepted) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main)
{
    // vWork grows while it is walked, so the loop goes by index: push_back may move the elements
    // and would invalidate an iterator. If B spends A and C spends B, it goes from {A} to {A, B}
    // to {A, B, C}, and the loop ends when no new hash was added.
    std::vector<uint256> vWork{hashAccepted};
    std::vector<uint256> vErase{hashAccepted};
    for (size_t i = 0; i < vWork.size(); i++) {
        auto mi = ChainState().mapOrphanByPrev.find(vWork[i]);
        if (mi == ChainState().mapOrphanByPrev.end()) continue;
        const std::vector<std::pair<uint256, CDataStream*>> vOrphans(mi->second.begin(), mi->second.end());
        for (const auto& [hashOrphan, pstream] : vOrphans) {
            // Reading consumes the stream, so a copy is decoded and *pstream stays whole for the
            // relay below.
            CDataStream payload(*pstream);
            CTransaction tx;
            payload >> tx;
            bool fMissingInputs = false;
            if (SubmitToMemPool(tx, txdb, true, &fMissingInputs)) {
                WriteDebugLog("   accepted orphan tx %s\n", hashOrphan.ToHexPrefix(10).c_str());
                OfferTxToWallets(tx, nullptr, true);
                const CInv inv(INV_TYPE_TX, hashOrphan);
                RelayInventoryMessage(inv, *pstream);
                NetState().mapInvAskTime.Erase(inv);
                vWork.push_back(hashOrphan);
                vErase.push_back(hashOrphan);
            } else if (!fMissingInputs) {
                // No input is missing and the transaction was still refused, so waiting cannot
                // help it. One that still misses an input stays in the store for a later parent.
                vErase.push_back(hashOrphan);
                WriteDebugLog("   removed invalid orphan tx %s\n", hashOrphan.ToHexPrefix(10).c_str());
            }
        }
    }
    // Removal waits until the walk is over, because the loop above still uses the stored streams
    // through their pointers. The list starts with hashAccepted, which need not be in the store,
    // so RemoveOrphanTx is also called for hashes it may not find.
    for (const uint256& hash : vErase)
        RemoveOrphanTx(hash);
}

} // namespace

MessageOutcome ProcessTxMessage(CPeerNode* pfrom, CDataStream& vMsg)
{
    // Copied before the read below consumes vMsg; the same bytes are later relayed or stored as an
    // orphan.
    const CDataStream payload(vMsg);
    CTxDB txdb("r");
    CTransaction tx;
    vMsg >> tx;
    const CInv inv(INV_TYPE_TX, tx.GetHash());
    // Marked before any relay, so that the transaction is not announced back to the peer that sent
    // it.
    pfrom->AddKnownInventory(inv);

    bool fMissingInputs = false;
    if (SubmitToMemPool(tx, txdb, true, &fMissingInputs)) {
        OfferTxToWallets(tx, nullptr, true);
        RelayInventoryMessage(inv, payload);
        NetState().mapInvAskTime.Erase(inv);
        // Orphans are tried only once their parent is in the pool, since they spend its outputs.
        AcceptOrphansOf(txdb, inv.hashItem);
    } else if (fMissingInputs) {
        StoreOrphanTx(payload);
        // The new orphan is stored first and the store is cut back afterwards, so it can exceed
        // the limit for a moment.
        const unsigned int nEvicted = TrimOrphanTxMap(MAX_ORPHAN_TRANSACTIONS);
        if (nEvicted > 0) WriteDebugLog("mapOrphan overflow, removed %u tx\n", nEvicted);
    }
    // Charged whether or not the transaction was accepted. Only the transaction from this message
    // counts here, not the orphans it let in, which may have come from other peers.
    if (tx.nPenalty > 0) pfrom->RecordMisbehavior(tx.nPenalty);
    return MessageOutcome::Done;
}

MessageOutcome ProcessBlockMessage(CPeerNode* pfrom, CDataStream& vMsg)
{
    CBlock block;
    vMsg >> block;
    const CInv inv(INV_TYPE_BLOCK, block.GetHash());
    WriteDebugLog("received block %s\n", inv.hashItem.ToHexPrefix(20).c_str());
    pfrom->AddKnownInventory(inv);
    if (ProcessBlock(pfrom, &block)) {
        // The ask time is cleared and the delivery credited only on success, while the penalty
        // below applies either way.
        NetState().mapInvAskTime.Erase(inv);
        NoteBlockDelivered(pfrom);
    }
    if (block.nPenalty > 0) pfrom->RecordMisbehavior(block.nPenalty);
    return MessageOutcome::Done;
}
