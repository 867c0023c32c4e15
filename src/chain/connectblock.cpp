/*
 * Moves the transaction index forward or back by one block. Connecting walks the transactions in
 * block order, gathers new and changed index records in a pending map, and writes them to the
 * database only after the whole walk has succeeded; the coinbase limit is tested after that,
 * because it needs the fees of the full block. Disconnecting works on the database directly,
 * record by record, in the opposite order. Either can fail after some writes, so the caller's
 * abort is what removes a partial result.
 */
#include "chain/connectblock.h"

#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/reward.h"
#include "chain/txinputs.h"
#include "chain/walletregistry.h"
#include "serialize/serialize.h"
#include "util/log.h"
#include "util/version.h"

#include <cinttypes>

bool ConnectBlock(const CBlock& block, CTxDB& txdb, CBlockIndexEntry* pindex, bool fBlockChecked)
{
    // The block was checked when it arrived; it is checked again here because it may have been
    // read back from a block file since (a block connected as it arrives was not).
    if (!fBlockChecked && !block.CheckBlock()) return false;

    const bool fCheckP2SH = pindex->nTime >= P2SH_SWITCH_TIME;
    const bool fCheckRecreated = pindex->nTime > P2SH_SWITCH_TIME;

    // Running file offset of the current transaction: if the first lies at 1000 and takes 200
    // bytes, the second is recorded at 1200.
    uint32_t nTxPos = FirstTransactionPos(block, pindex->nBlockPos);

    PendingTxIndexMap mapPendingIndex;
    int64_t nFees = 0;
    unsigned int nSigOps = 0;
    for (const CTransaction& tx : block.vtx) {
        const uint256 hashTx = tx.GetHash();

        if (fCheckRecreated) {
            CTxIndexRecord txindexOld;
            // This block's own records are still in the pending map, so the lookup is for an
            // earlier transaction with the same hash. A null position in vSpent marks an unspent
            // output; if every output is spent, the new record may replace the old one.
            if (txdb.ReadTxIndex(hashTx, txindexOld)) {
                for (const CDiskTxPos& pos : txindexOld.vSpent) {
                    if (pos.IsNull())
                        return LogError(
                            "ConnectBlock() : tried to overwrite transaction %s with unspent outputs",
                            hashTx.ToHexPrefix(10).c_str());
                }
            }
        }

        nSigOps += tx.GetBasicSigOpCount();
        // The count runs over the whole block, not per transaction. Testing it here stops an
        // oversized block before its inputs are fetched.
        if (nSigOps > MAX_BLOCK_SIGOPS) {
            block.nPenalty += 100;
            return LogError("ConnectBlock() : too many sigops");
        }

        const CDiskTxPos posThisTx(pindex->nFile, pindex->nBlockPos, nTxPos);
        nTxPos += SerializedSize(tx, SERIAL_DISK, CLIENT_VERSION_NUMBER);

        if (!tx.IsCoinbase()) {
            FetchedInputMap mapInputs;
            bool fInvalid = false;
            if (!FetchInputs(tx, txdb, mapPendingIndex, true, false, mapInputs, fInvalid)) return false;

            if (fCheckP2SH) {
                // These operations can be counted only once the spent outputs are known, hence the
                // second test against the same limit.
                nSigOps += tx.CountP2SHSigOps(mapInputs);
                if (nSigOps > MAX_BLOCK_SIGOPS) {
                    block.nPenalty += 100;
                    return LogError("ConnectBlock() : too many sigops");
                }
            }

            if (!ConnectInputs(tx, mapInputs, mapPendingIndex, posThisTx, pindex, true, false, fCheckP2SH))
                return false;

            // Inputs of 53 and outputs of 50 add 3 to the fees.
            nFees += tx.GetValueIn(mapInputs) - tx.GetValueOut();
        }

        // Entered only after the transaction's own inputs are connected, so later transactions of
        // the block can spend its outputs but it cannot find itself here. The record starts with
        // one spent slot per output.
        mapPendingIndex[hashTx] = CTxIndexRecord(posThisTx, tx.vout.size());
    }

    for (const auto& [hash, txindex] : mapPendingIndex) {
        if (!txdb.UpdateTxIndex(hash, txindex)) return LogError("ConnectBlock() : UpdateTxIndex failed");
    }

    const uint256 hashPrev = pindex->pprev ? pindex->pprev->GetBlockHash() : uint256();
    const int64_t nReward = ComputeBlockReward(pindex->nHeight, nFees, hashPrev);
    if (block.vtx[0].GetValueOut() > nReward)
        return LogError("ConnectBlock() : coinbase pays too much (actual=%" PRId64 " vs limit=%" PRId64 ")",
                        block.vtx[0].GetValueOut(), nReward);

    if (pindex->pprev) {
        // The record is a copy, so setting the next hash leaves the in-memory parent as it was.
        CBlockIndexRecord recordPrev = EntryToIndexRecord(pindex->pprev);
        recordPrev.hashNext = pindex->GetBlockHash();
        if (!txdb.WriteBlockIndex(recordPrev)) return LogError("ConnectBlock() : WriteBlockIndex failed");
    }

    // Comes last so that a block refused above is never offered to the wallets.
    for (const CTransaction& tx : block.vtx)
        OfferTxToWallets(tx, &block, true);

    return true;
}

bool DisconnectBlock(const CBlock& block, CTxDB& txdb, CBlockIndexEntry* pindex)
{
    ForgetWrittenTransactions();
    // A later transaction may spend an output of an earlier one in the same block. Going backwards
    // clears that mark while the earlier record still exists; forwards, the record would already
    // be erased and the read would fail.
    for (auto it = block.vtx.rbegin(); it != block.vtx.rend(); ++it) {
        if (!DisconnectInputs(*it, txdb)) return false;
    }

    if (pindex->pprev) {
        CBlockIndexRecord recordPrev = EntryToIndexRecord(pindex->pprev);
        recordPrev.hashNext.SetNull();
        if (!txdb.WriteBlockIndex(recordPrev)) return LogError("DisconnectBlock() : WriteBlockIndex failed");
    }
    return true;
}

bool DisconnectInputs(const CTransaction& tx, CTxDB& txdb)
{
    if (!tx.IsCoinbase()) {
        for (const CTxIn& txin : tx.vin) {
            const COutPoint& prevout = txin.prevout;
            CTxIndexRecord txindex;
            if (!txdb.ReadTxIndex(prevout.hash, txindex))
                return LogError("DisconnectInputs() : ReadTxIndex failed");
            // vSpent has one slot per output of the spent transaction, so an index past its end
            // means that record and input do not match.
            if (prevout.n >= txindex.vSpent.size())
                return LogError("DisconnectInputs() : prevout.n out of range");
            txindex.vSpent[prevout.n].SetNull();
            if (!txdb.UpdateTxIndex(prevout.hash, txindex))
                return LogError("DisconnectInputs() : UpdateTxIndex failed");
        }
    }

    if (!txdb.EraseTxIndexRecord(tx)) return LogError("DisconnectInputs() : EraseTxIndexRecord failed");
    return true;
}
