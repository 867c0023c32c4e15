#include "chain/bestchain.h"

#include "chain/block.h"
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/chainoptions.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "chain/connectblock.h"
#include "chain/mempool.h"
#include "chain/status.h"
#include "chain/txdb.h"
#include "chain/walletregistry.h"
#include "util/datadir.h"
#include "util/log.h"
#include "util/strencodings.h"
#include "util/time.h"
#include "util/uisignals.h"

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace {

std::string BlockDate(int64_t nTime)
{
    return FormatDateTime("%x %H:%M:%S", nTime);
}

} // namespace

std::string FormatBlockNotifyCommand(const std::string& strCommand, const uint256& hashBlock)
{
    const std::string strHash = hashBlock.ToHex();
    std::string strResult;
    size_t nStart = 0;
    size_t nFound;
    while ((nFound = strCommand.find("%s", nStart)) != std::string::npos) {
        strResult.append(strCommand, nStart, nFound - nStart);
        strResult += strHash;
        nStart = nFound + 2;
    }
    strResult.append(strCommand, nStart, std::string::npos);
    return strResult;
}

void InvalidChainFound(CBlockIndexEntry* pindexNew)
{
    ForgetWrittenTransactions();
    if (pindexNew->bnChainWork > ChainState().bnBestInvalidWork) {
        ChainState().bnBestInvalidWork = pindexNew->bnChainWork;
        NoteTipOrInvalidWorkChanged();
        CTxDB txdb("r+");
        if (!txdb.WriteBestInvalidWorkRecord(ChainState().bnBestInvalidWork))
            LogError("InvalidChainFound() : WriteBestInvalidWorkRecord failed");
        txdb.Release();
        coreUISignals.NotifyBlocksUpdated();
    }
    WriteDebugLog("InvalidChainFound: invalid block=%s  height=%d  work=%s  date=%s\n",
                  pindexNew->GetBlockHash().ToHexPrefix(20).c_str(), pindexNew->nHeight,
                  pindexNew->bnChainWork.ToString().c_str(), BlockDate(pindexNew->GetBlockTime()).c_str());
    WriteDebugLog("InvalidChainFound:  current best=%s  height=%d  work=%s  date=%s\n",
                  ChainState().hashBestChain.ToHexPrefix(20).c_str(), ChainState().nBestHeight, ChainState().bnTipWork.ToString().c_str(),
                  BlockDate(ChainState().pindexTip ? ChainState().pindexTip->GetBlockTime() : 0).c_str());
    if (ChainState().pindexTip && ChainState().bnBestInvalidWork > ChainState().bnTipWork + ChainState().pindexTip->GetBlockWork() * 6)
        WriteDebugLog(
            "InvalidChainFound: WARNING: Displayed transactions may not be correct!  You may need to "
            "upgrade, or other nodes may need to upgrade.\n");
}

bool Reorganize(CTxDB& txdb, CBlockIndexEntry* pindexNew)
{
    WriteDebugLog("REORGANIZE\n");

    // Find the fork.
    CBlockIndexEntry* pfork = ChainState().pindexTip;
    CBlockIndexEntry* plonger = pindexNew;
    if (!pfork) return LogError("Reorganize() : no best chain");
    while (pfork != plonger) {
        while (plonger->nHeight > pfork->nHeight) {
            if (!(plonger = plonger->pprev)) return LogError("Reorganize() : plonger->pprev is null");
        }
        if (pfork == plonger) break;
        if (!(pfork = pfork->pprev)) return LogError("Reorganize() : pfork->pprev is null");
    }

    // The old branch down to the fork, tip first; the new branch up from the fork.
    std::vector<CBlockIndexEntry*> vDisconnect;
    for (CBlockIndexEntry* pindex = ChainState().pindexTip; pindex != pfork; pindex = pindex->pprev)
        vDisconnect.push_back(pindex);
    std::vector<CBlockIndexEntry*> vConnect;
    for (CBlockIndexEntry* pindex = pindexNew; pindex != pfork; pindex = pindex->pprev)
        vConnect.push_back(pindex);
    std::reverse(vConnect.begin(), vConnect.end());

    WriteDebugLog("REORGANIZE: Disconnect %i blocks; %s..%s\n", static_cast<int>(vDisconnect.size()),
                  pfork->GetBlockHash().ToHexPrefix(20).c_str(),
                  ChainState().pindexTip->GetBlockHash().ToHexPrefix(20).c_str());
    WriteDebugLog("REORGANIZE: Connect %i blocks; %s..%s\n", static_cast<int>(vConnect.size()),
                  pfork->GetBlockHash().ToHexPrefix(20).c_str(),
                  pindexNew->GetBlockHash().ToHexPrefix(20).c_str());

    // The old branch's transactions by block, tip first.
    std::vector<std::vector<CTransaction>> vResurrect;
    for (CBlockIndexEntry* pindex : vDisconnect) {
        CBlock block;
        if (!ReadBlockFromDisk(block, pindex))
            return LogError("Reorganize() : ReadFromDisk for disconnect failed");
        if (!DisconnectBlock(block, txdb, pindex))
            return LogError("Reorganize() : DisconnectBlock %s failed",
                            pindex->GetBlockHash().ToHexPrefix(20).c_str());
        vResurrect.push_back(std::move(block.vtx));
    }

    std::vector<CTransaction> vDelete;
    for (CBlockIndexEntry* pindex : vConnect) {
        CBlock block;
        if (!ReadBlockFromDisk(block, pindex))
            return LogError("Reorganize() : ReadFromDisk for connect failed");
        if (!ConnectBlock(block, txdb, pindex))
            return LogError("Reorganize() : ConnectBlock %s failed",
                            pindex->GetBlockHash().ToHexPrefix(20).c_str());
        vDelete.insert(vDelete.end(), block.vtx.begin(), block.vtx.end());
    }

    if (!txdb.WriteHashBestChain(pindexNew->GetBlockHash()))
        return LogError("Reorganize() : WriteHashBestChain failed");
    if (!txdb.TxnCommit()) return LogError("Reorganize() : TxnCommit failed");

    // Only what the database now holds is mirrored in memory.
    for (CBlockIndexEntry* pindex : vDisconnect) {
        if (pindex->pprev) pindex->pprev->pnext = nullptr;
    }
    for (CBlockIndexEntry* pindex : vConnect) {
        if (pindex->pprev) pindex->pprev->pnext = pindex;
    }

    for (const CTransaction& tx : vDelete) {
        ChainState().mempool.RemoveTx(tx);
        ChainState().mempool.RemoveConflicts(tx);
    }
    // The old branch's transactions go back to the pool as any other would come in: one that
    // spends what the new branch spends is refused. What the pool held on top of a transaction
    // that is now in neither the chain nor the pool (a coinbase of the old branch too) goes.
    // They are offered in the order the chain held them, so that a parent comes before its children.
    for (auto itBlock = vResurrect.rbegin(); itBlock != vResurrect.rend(); ++itBlock) {
        for (const CTransaction& tx : *itBlock) {
            if (!tx.IsCoinbase()) SubmitToMemPool(tx, txdb, true, nullptr);
            bool fInPool;
            {
                LOCK(ChainState().mempool.cs);
                fInPool = ChainState().mempool.HasTx(tx.GetHash());
            }
            if (!fInPool && !txdb.HasTxIndexRecord(tx.GetHash())) ChainState().mempool.RemoveWithDescendants(tx);
        }
    }

    WriteDebugLog("REORGANIZE: done\n");
    return true;
}

namespace {

// What memory keeps of a connect of pindexNew onto the tip once the database holds it: its
// predecessor names it, and the pool forgets the block's transactions.
void MirrorConnectedBlock(const CBlock& block, CBlockIndexEntry* pindexNew) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main)
{
    if (pindexNew->pprev) pindexNew->pprev->pnext = pindexNew;

    for (const CTransaction& tx : block.vtx) {
        ChainState().mempool.RemoveTx(tx);
        ChainState().mempool.RemoveConflicts(tx);
    }
}

// The entry that the database now names as the tip becomes the tip in memory, and those who
// follow the chain hear of it.
void AdoptConnectedTip(CTxDB& txdb, CBlockIndexEntry* pindexConnected) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

} // namespace

bool SetBestChainInner(const CBlock& block, CTxDB& txdb, CBlockIndexEntry* pindexNew)
{
    const uint256 hash = block.GetHash();

    if (!ConnectBlock(block, txdb, pindexNew) || !txdb.WriteHashBestChain(hash)) {
        txdb.TxnAbort();
        InvalidChainFound(pindexNew);
        return false;
    }
    if (!txdb.TxnCommit()) return LogError("SetBestChain() : TxnCommit failed");
    MirrorConnectedBlock(block, pindexNew);
    return true;
}

bool SetBestChain(const CBlock& block, CTxDB& txdb, CBlockIndexEntry* pindexNew)
{
    const uint256 hash = block.GetHash();

    if (!txdb.TxnBegin()) return LogError("SetBestChain() : TxnBegin failed");

    // The entry that the database now names as the tip.
    CBlockIndexEntry* pindexConnected = pindexNew;
    if (ChainState().pindexGenesis == nullptr && hash == hashGenesisBlock) {
        if (!txdb.WriteHashBestChain(hash)) {
            txdb.TxnAbort();
            return LogError("SetBestChain() : WriteHashBestChain failed");
        }
        if (!txdb.TxnCommit()) return LogError("SetBestChain() : TxnCommit failed");
        ChainState().pindexGenesis = pindexNew;
    } else if (block.hashPrevBlock == ChainState().hashBestChain) {
        if (!SetBestChainInner(block, txdb, pindexNew))
            return LogError("SetBestChain() : SetBestChainInner failed");
    } else {
        // The lowest entry of the new branch that already outweighs the tip: the one transaction
        // of the reorganisation covers as few blocks as it can, the rest are connected after it.
        CBlockIndexEntry* pindexIntermediate = pindexNew;
        std::vector<CBlockIndexEntry*> vPostponed;
        const CChainWork workTip(ChainState().bnTipWork);
        while (pindexIntermediate->pprev && pindexIntermediate->pprev->bnChainWork > workTip) {
            vPostponed.push_back(pindexIntermediate);
            pindexIntermediate = pindexIntermediate->pprev;
        }
        if (!vPostponed.empty())
            WriteDebugLog("Postponing %i reconnects\n", static_cast<int>(vPostponed.size()));

        if (!Reorganize(txdb, pindexIntermediate)) {
            txdb.TxnAbort();
            InvalidChainFound(pindexNew);
            return LogError("SetBestChain() : Reorganize failed");
        }
        pindexConnected = pindexIntermediate;

        for (auto it = vPostponed.rbegin(); it != vPostponed.rend(); ++it) {
            CBlockIndexEntry* pindex = *it;
            CBlock blockPostponed;
            if (!ReadBlockFromDisk(blockPostponed, pindex)) {
                WriteDebugLog("SetBestChain() : ReadFromDisk failed\n");
                break;
            }
            if (!txdb.TxnBegin()) {
                WriteDebugLog("SetBestChain() : TxnBegin 2 failed\n");
                break;
            }
            if (!SetBestChainInner(blockPostponed, txdb, pindex)) break;
            pindexConnected = pindex;
        }
    }

    AdoptConnectedTip(txdb, pindexConnected);
    return true;
}

namespace {

void AdoptConnectedTip(CTxDB& txdb, CBlockIndexEntry* pindexConnected)
{
    const bool fIsInitialSync = IsInitialSync();
    if (!fIsInitialSync) WalletsSetBestChain(ChainLocatorFromEntry(pindexConnected));

    ChainState().hashBestChain = pindexConnected->GetBlockHash();
    ChainState().pindexTip = pindexConnected;
    ChainState().nBestHeight = ChainState().pindexTip->nHeight;
    ChainState().bnTipWork = ChainState().pindexTip->bnChainWork;
    NoteTipOrInvalidWorkChanged();
    ChainState().nTipArrivalTime = GetUnixTime();
    ChainState().nTxUpdateCount++;
    WalletsChainTipChanged(txdb);
    WriteDebugLog("SetBestChain: new best=%s  height=%d  work=%s  date=%s\n",
                  ChainState().hashBestChain.ToHexPrefix(20).c_str(), ChainState().nBestHeight, pindexConnected->bnChainWork.ToString().c_str(),
                  BlockDate(ChainState().pindexTip->GetBlockTime()).c_str());

    if (!fIsInitialSync) {
        int nUpgraded = 0;
        const CBlockIndexEntry* pindex = ChainState().pindexTip;
        for (int i = 0; i < 100 && pindex != nullptr; i++, pindex = pindex->pprev) {
            if (pindex->nVersion > 1) nUpgraded++;
        }
        if (nUpgraded > 0)
            WriteDebugLog("SetBestChain: %d of last 100 blocks above version %d\n", nUpgraded, 1);
    }

    const std::string strCommand = ChainOptions().strBlockNotify;
    if (!fIsInitialSync && !strCommand.empty())
        std::thread(runCommand, FormatBlockNotifyCommand(strCommand, ChainState().hashBestChain)).detach();
}

} // namespace

namespace {

// The work of the entry's block alone. The answer for the last bits asked is remembered with them
// (a chain keeps its bits for long runs of blocks, and the big-number division is costly); the
// two are guarded by cs_main.
CChainWork BlockWorkOf(const CBlockIndexEntry& entry) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main)
{
    static bool fKnown = false;
    static uint32_t nBitsKnown = 0;
    static CChainWork workKnown;
    if (!fKnown || entry.nBits != nBitsKnown) {
        workKnown = CChainWork(entry.GetBlockWork());
        nBitsKnown = entry.nBits;
        fKnown = true;
    }
    return workKnown;
}

} // namespace

bool AddToBlockIndex(const CBlock& block, uint32_t nFile, uint32_t nBlockPos, bool fBlockChecked)
{
    return AddToBlockIndex(block, block.GetHash(), nFile, nBlockPos, fBlockChecked);
}

bool AddToBlockIndex(const CBlock& block, const uint256& hash, uint32_t nFile, uint32_t nBlockPos, bool fBlockChecked)
{
    if (ChainState().mapBlockIndex.Contains(hash))
        return LogError("AddToBlockIndex() : %s already exists", hash.ToHexPrefix(20).c_str());

    // The entry joins the index only once its record is committed: a block whose record could not
    // be stored stays unknown and is taken again when it comes back.
    auto pentry = std::make_unique<CBlockIndexEntry>(nFile, nBlockPos, block);
    pentry->hashBlock = hash;
    pentry->pprev = ChainState().mapBlockIndex.Find(block.hashPrevBlock);
    if (pentry->pprev) {
        pentry->nHeight = pentry->pprev->nHeight + 1;
    }
    pentry->bnChainWork = (pentry->pprev ? pentry->pprev->bnChainWork : CChainWork()) + BlockWorkOf(*pentry);

    CTxDB txdb("r+");
    // The record holds the block's own header, and so is stored under the block's hash, unless
    // the block names a parent the index lacks (the record then names none).
    const bool fRecordHashIsBlockHash = pentry->pprev != nullptr || block.hashPrevBlock == 0;
    const auto writeRecord = [&]() {
        const CBlockIndexRecord record = EntryToIndexRecord(pentry.get());
        return fRecordHashIsBlockHash ? txdb.WriteBlockIndex(hash, record) : txdb.WriteBlockIndex(record);
    };
    if (!txdb.TxnBegin()) return LogError("AddToBlockIndex() : TxnBegin failed");
    if (!writeRecord()) {
        txdb.TxnAbort();
        return LogError("AddToBlockIndex() : WriteBlockIndex failed");
    }
    // A block that outweighs the tip and stands on it is connected in the transaction of its own
    // record: the database holds both or neither. A block that does not connect has its record
    // stored alone, as when the two were committed one after the other.
    const bool fOntoTip = pentry->bnChainWork > ChainState().bnTipWork &&
                          !(ChainState().pindexGenesis == nullptr && hash == hashGenesisBlock) &&
                          block.hashPrevBlock == ChainState().hashBestChain;
    bool fConnected = false;
    if (fOntoTip) {
        fConnected = ConnectBlock(block, txdb, pentry.get(), fBlockChecked) && txdb.WriteHashBestChain(hash);
        if (!fConnected) {
            txdb.TxnAbort();
            if (!txdb.TxnBegin()) return LogError("AddToBlockIndex() : TxnBegin failed");
            if (!writeRecord()) {
                txdb.TxnAbort();
                return LogError("AddToBlockIndex() : WriteBlockIndex failed");
            }
        }
    }
    if (!txdb.TxnCommit()) return LogError("AddToBlockIndex() : TxnCommit failed");

    CBlockIndexEntry* pindexNew = InsertBlockIndexEntry(hash, *pentry);

    if (fConnected) {
        MirrorConnectedBlock(block, pindexNew);
        AdoptConnectedTip(txdb, pindexNew);
    } else if (fOntoTip) {
        InvalidChainFound(pindexNew);
        return LogError("SetBestChain() : SetBestChainInner failed");
    } else if (pindexNew->bnChainWork > ChainState().bnTipWork) {
        if (!SetBestChain(block, txdb, pindexNew)) return false;
    }

    txdb.Release();

    if (pindexNew == ChainState().pindexTip) {
        WalletsTxUpdated(ChainState().hashPrevTipCoinbase);
        if (!block.vtx.empty()) ChainState().hashPrevTipCoinbase = block.vtx[0].GetHash();
    }

    coreUISignals.NotifyBlocksUpdated();
    return true;
}
