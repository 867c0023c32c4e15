#include "chain/loadindex.h"

#include "chain/bestchain.h"
#include "chain/block.h"
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/chainframe.h"
#include "chain/chainoptions.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "chain/genesis.h"
#include "chain/status.h"
#include "chain/txdb.h"
#include "chain/walletregistry.h"
#include "db/dbenv.h"
#include "util/check.h"
#include "util/datadir.h"
#include "util/log.h"
#include "util/network.h"
#include "util/shutdown.h"
#include "util/strencodings.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Megabytes of database cache for the start-up load, when it opens the environment: it reads the
// records in order, a page at a time.
const int LOAD_INDEX_CACHE_MB = 2;

// What the last load found wrong with the best chain and did about it.
std::string strChainLoadNotice;

void SetChainLoadNotice(const std::string& strNotice)
{
    strChainLoadNotice = strNotice;
}

// A fault of the best chain: the entry, its height counted down from the tip (its own may be the
// fault) and what is wrong with it.
struct CChainFinding
{
    CBlockIndexEntry* pindex = nullptr;
    int nHeight = 0;
    std::string strReason;
};

std::string BlockDate(int64_t nTime)
{
    return FormatDateTime("%x %H:%M:%S", nTime);
}

// The checks of one block of the verified range at nCheckLevel. Every finding is logged and makes
// the block's parent the entry to move back to; mapBlockPos holds the blocks checked so far (this
// one included), by their place in the block files.
void VerifyStoredBlock(CTxDB& txdb, const CBlock& block, CBlockIndexEntry* pindex, int nCheckLevel,
                       const std::map<std::pair<uint32_t, uint32_t>, CBlockIndexEntry*>& mapBlockPos,
                       CBlockIndexEntry*& pindexFork)
{
    if (nCheckLevel > 0 && !block.CheckBlock()) {
        WriteDebugLog("LoadBlockIndex() : *** found bad block at %d, hash=%s\n", pindex->nHeight,
                      pindex->GetBlockHash().ToHex().c_str());
        pindexFork = pindex->pprev;
    }
    if (nCheckLevel <= 1) return;

    for (const CTransaction& tx : block.vtx) {
        const uint256 hashTx = tx.GetHash();
        CTxIndexRecord txindex;
        if (txdb.ReadTxIndex(hashTx, txindex)) {
            if (nCheckLevel > 2 || pindex->nFile != txindex.diskPos.nFile ||
                pindex->nBlockPos != txindex.diskPos.nBlockPos) {
                CTransaction txFound;
                if (!ReadTransactionFromDisk(txFound, txindex.diskPos)) {
                    WriteDebugLog("LoadBlockIndex() : *** cannot read mislocated transaction %s\n",
                                  hashTx.ToHex().c_str());
                    pindexFork = pindex->pprev;
                } else if (txFound.GetHash() != hashTx) {
                    WriteDebugLog("LoadBlockIndex(): *** invalid tx position for %s\n",
                                  hashTx.ToHex().c_str());
                    pindexFork = pindex->pprev;
                }
            }
            if (nCheckLevel > 3) {
                for (size_t n = 0; n < txindex.vSpent.size(); n++) {
                    const CDiskTxPos& posSpender = txindex.vSpent[n];
                    if (posSpender.IsNull()) continue;
                    if (!mapBlockPos.count(std::make_pair(posSpender.nFile, posSpender.nBlockPos))) {
                        WriteDebugLog(
                            "LoadBlockIndex(): *** found bad spend at %d, hashBlock=%s, hashTx=%s\n",
                            pindex->nHeight, pindex->GetBlockHash().ToHex().c_str(), hashTx.ToHex().c_str());
                        pindexFork = pindex->pprev;
                    }
                    if (nCheckLevel > 5) {
                        CTransaction txSpender;
                        if (!ReadTransactionFromDisk(txSpender, posSpender)) {
                            WriteDebugLog(
                                "LoadBlockIndex(): *** cannot read spending transaction of %s:%i from "
                                "disk\n",
                                hashTx.ToHex().c_str(), static_cast<int>(n));
                            pindexFork = pindex->pprev;
                        } else if (!txSpender.CheckTransaction()) {
                            WriteDebugLog("LoadBlockIndex(): *** spending transaction of %s:%i is invalid\n",
                                          hashTx.ToHex().c_str(), static_cast<int>(n));
                            pindexFork = pindex->pprev;
                        } else {
                            bool fFound = false;
                            for (const CTxIn& txin : txSpender.vin) {
                                if (txin.prevout.hash == hashTx && txin.prevout.n == n) fFound = true;
                            }
                            if (!fFound) {
                                WriteDebugLog("LoadBlockIndex(): *** spending transaction of %s:%i does not "
                                              "spend it\n",
                                              hashTx.ToHex().c_str(), static_cast<int>(n));
                                pindexFork = pindex->pprev;
                            }
                        }
                    }
                }
            }
        }

        if (nCheckLevel > 4) {
            for (const CTxIn& txin : tx.vin) {
                CTxIndexRecord txindexPrev;
                if (txdb.ReadTxIndex(txin.prevout.hash, txindexPrev)) {
                    if (txin.prevout.n >= txindexPrev.vSpent.size() ||
                        txindexPrev.vSpent[txin.prevout.n].IsNull()) {
                        WriteDebugLog("LoadBlockIndex(): *** found unspent prevout %s:%i in %s\n",
                                      txin.prevout.hash.ToHex().c_str(), static_cast<int>(txin.prevout.n),
                                      hashTx.ToHex().c_str());
                        pindexFork = pindex->pprev;
                    }
                }
            }
        }
    }
}

// An entry whose block is not where its position says: the block files are searched for the block
// by its hash, and the entry takes the position found when its block reads whole there. False, the
// entry unchanged, when the block is not found or does not read there.
bool FindBlockAgain(CBlockIndexEntry* pindex)
{
    uint32_t nFile = 0;
    uint32_t nBlockPos = 0;
    if (!FindBlockInBlockFiles(pindex->GetBlockHash(), nFile, nBlockPos)) return false;
    const uint32_t nFileWas = pindex->nFile;
    const uint32_t nBlockPosWas = pindex->nBlockPos;
    pindex->nFile = nFile;
    pindex->nBlockPos = nBlockPos;
    CBlock block;
    if (!ReadBlockFromDisk(block, pindex)) {
        pindex->nFile = nFileWas;
        pindex->nBlockPos = nBlockPosWas;
        return false;
    }
    WriteDebugLog("LoadBlockIndex() : block %s found again in file %u at %u\n", pindex->GetBlockHash().ToHex().c_str(),
                  nFile, nBlockPos);
    return true;
}

// Writes the records of the entries again, as the entries now stand, in one handle.
void WriteRepairedRecords(const std::vector<const CBlockIndexEntry*>& vRepaired)
{
    if (vRepaired.empty()) return;
    CTxDB txdbWrite("r+");
    for (const CBlockIndexEntry* pindex : vRepaired) {
        if (!txdbWrite.WriteBlockIndex(EntryToIndexRecord(pindex)))
            LogError("LoadBlockIndex() : WriteBlockIndex failed");
    }
    txdbWrite.Release();
}

// The work of one block by its compact bits, kept for the bits seen last: a chain changes them
// seldom, and the division is the dear part of the chain-work pass.
class CBlockWorkMemo
{
public:
    const CChainWork& Work(const CBlockIndexEntry* pindex)
    {
        if (!fKnown || pindex->nBits != nBitsKnown) {
            workBlock = pindex->GetBlockWork();
            nBitsKnown = pindex->nBits;
            fKnown = true;
        }
        return workBlock;
    }

private:
    bool fKnown = false;
    uint32_t nBitsKnown = 0;
    CChainWork workBlock;
};

// The entry's chain work from its parent's, which is already set.
void SetChainWork(CBlockIndexEntry* pindex, CBlockWorkMemo& memo)
{
    if (pindex->pprev)
        pindex->bnChainWork = pindex->pprev->bnChainWork;
    else
        pindex->bnChainWork = CChainWork();
    pindex->bnChainWork += memo.Work(pindex);
    pindex->fChainWorkSet = true;
}

// Chain work of every entry, parents before children, the order coming from the links only (a
// damaged height must not give its branch the wrong work). The best chain goes first, from the
// genesis block up its child links as far as each child names its parent back, which needs no
// memory beside the entries; then every other entry, after the entries below it whose work is not
// set yet (a side branch: a few entries).
void ComputeChainWork() EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main)
{
    CBlockWorkMemo memo;
    for (CBlockIndexEntry* pindex = ChainState().pindexGenesis; pindex && !pindex->fChainWorkSet;) {
        if (pindex->pprev && !pindex->pprev->fChainWorkSet) break;
        SetChainWork(pindex, memo);
        CBlockIndexEntry* pindexNext = pindex->pnext;
        if (pindexNext && pindexNext->pprev != pindex) break;
        pindex = pindexNext;
    }
    std::vector<CBlockIndexEntry*> vPending;
    for (CBlockIndexEntry* pindexEntry : ChainState().mapBlockIndex) {
        for (CBlockIndexEntry* pindex = pindexEntry; pindex && !pindex->fChainWorkSet; pindex = pindex->pprev)
            vPending.push_back(pindex);
        for (auto it = vPending.rbegin(); it != vPending.rend(); ++it)
            SetChainWork(*it, memo);
        vPending.clear();
    }
}

// A block is indexed in one database transaction and becomes the tip in the next, so a process
// that ended between the two (or inside a long reorganisation) leaves a stored branch with more
// work than the tip that the chain never switched to. Nobody offers those blocks again (they are
// known), so the node would stay on the lighter branch for good: the stored branch is connected
// here instead, as if its last block had just arrived. A branch that failed to connect before has
// raised the best invalid work and is not tried again; one whose last block cannot be read is left
// as it is.
void ConnectHeavierStoredBranch() EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main)
{
    // Of branches with the same work, the one whose last block has the least hash.
    CBlockIndexEntry* pindexHeaviest = ChainState().pindexTip;
    const CChainWork workBestInvalid(ChainState().bnBestInvalidWork);
    for (CBlockIndexEntry* pindex : ChainState().mapBlockIndex) {
        if (pindex->bnChainWork <= ChainState().pindexTip->bnChainWork || pindex->bnChainWork <= workBestInvalid)
            continue;
        if (pindex->bnChainWork > pindexHeaviest->bnChainWork ||
            (pindex->bnChainWork == pindexHeaviest->bnChainWork && pindex->GetBlockHash() < pindexHeaviest->GetBlockHash()))
            pindexHeaviest = pindex;
    }
    if (pindexHeaviest == ChainState().pindexTip) return;

    WriteDebugLog("LoadBlockIndex() : connecting the stored branch up to %s at height %d, which has more work "
                  "than the best chain\n",
                  pindexHeaviest->GetBlockHash().ToHexPrefix(20).c_str(), pindexHeaviest->nHeight);
    CBlock block;
    if (!ReadBlockFromDisk(block, pindexHeaviest)) {
        LogError("LoadBlockIndex() : block.ReadFromDisk failed");
        return;
    }
    CTxDB txdbWrite("r+");
    // A branch that does not connect is recorded invalid and the tip stays: nothing to undo.
    SetBestChain(block, txdbWrite, pindexHeaviest);
    txdbWrite.Release();
}

} // namespace

const std::string& GetChainLoadNotice()
{
    return strChainLoadNotice;
}

bool CTxDB::LoadBlockIndex()
{
    return LoadBlockIndexFromDB(*this);
}

bool LoadBlockIndexFromDB(CTxDB& txdb)
{
    strChainLoadNotice.clear();
    // Entries whose damaged header fields were replaced by their block's own header.
    std::set<const CBlockIndexEntry*> setHeaderRestored;
    if (!txdb.LoadBlockIndexGuts(&setHeaderRestored)) return false;
    if (fShutdownRequested) return true;

    ComputeChainWork();

    // The best chain.
    if (!txdb.ReadHashBestChain(ChainState().hashBestChain)) {
        if (ChainState().pindexGenesis == nullptr) return true;
        return LogError("CTxDB::LoadBlockIndex() : hashBestChain not loaded");
    }
    CBlockIndexEntry* pindexBest = ChainState().mapBlockIndex.Find(ChainState().hashBestChain);
    if (pindexBest == nullptr)
        return LogError("CTxDB::LoadBlockIndex() : hashBestChain not found in the block index");
    ChainState().pindexTip = pindexBest;
    ChainState().nBestHeight = ChainState().pindexTip->nHeight;
    ChainState().bnTipWork = ChainState().pindexTip->bnChainWork;
    WriteDebugLog("LoadBlockIndex(): hashBestChain=%s  height=%d  date=%s\n",
                  ChainState().hashBestChain.ToHexPrefix(20).c_str(), ChainState().nBestHeight,
                  BlockDate(ChainState().pindexTip->GetBlockTime()).c_str());

    txdb.ReadBestInvalidWorkRecord(ChainState().bnBestInvalidWork);
    NoteTipOrInvalidWorkChanged();
    if (!fShutdownRequested) ConnectHeavierStoredBranch();

    // Check the newest blocks.
    const int nCheckLevel = static_cast<int>(ChainOptions().nCheckLevel);
    int nCheckDepth = static_cast<int>(ChainOptions().nCheckBlocks);
    if (nCheckDepth == 0) nCheckDepth = 1000000000;
    if (nCheckDepth > ChainState().nBestHeight) nCheckDepth = ChainState().nBestHeight;
    WriteDebugLog("Verifying last %i blocks at level %i\n", nCheckDepth, nCheckLevel);

    // In 64 bits: a negative depth of any size puts the lowest height above the tip.
    const int64_t nLowestHeight = int64_t(ChainState().nBestHeight) - nCheckDepth;
    CBlockIndexEntry* pindexFork = nullptr;
    // The oldest finding: the entry, its height counted down from the tip, and what is wrong.
    CChainFinding finding;
    std::map<std::pair<uint32_t, uint32_t>, CBlockIndexEntry*> mapBlockPos;
    CBlockFileLengths lengths;
    // The entries that now differ from their records: a damaged header came back from the block's
    // own, a lost block position was found again in the block files. Neither is a fault of the
    // chain: the entry is whole again, and its record is written again below.
    std::vector<const CBlockIndexEntry*> vRepaired(setHeaderRestored.begin(), setHeaderRestored.end());
    int nPathHeight = ChainState().nBestHeight;
    // The whole chain down to the genesis block has its frame checked; the newest blocks are also
    // read and checked at the level asked for.
    for (CBlockIndexEntry* pindex = ChainState().pindexTip; pindex; pindex = pindex->pprev, nPathHeight--) {
        if (fShutdownRequested) break;
        std::string strFrameFault = FindFrameFault(pindex, ChainState().pindexGenesis, lengths);
        if (strFrameFault == FRAME_FAULT_POSITION && FindBlockAgain(pindex)) {
            vRepaired.push_back(pindex);
            strFrameFault.clear();
        }
        if (!strFrameFault.empty()) {
            WriteDebugLog("LoadBlockIndex() : *** best chain broken at height %d, hash=%s: %s\n", nPathHeight,
                          pindex->GetBlockHash().ToHex().c_str(), strFrameFault.c_str());
            finding = {pindex, nPathHeight, strFrameFault};
            pindexFork = pindex->pprev;
        }
        // The genesis block itself is never read here.
        if (!pindex->pprev || pindex->nHeight < nLowestHeight) continue;
        CBlock block;
        if (!ReadBlockFromDisk(block, pindex)) {
            LogError("LoadBlockIndex() : block.ReadFromDisk failed");
            if (FindBlockAgain(pindex) && ReadBlockFromDisk(block, pindex)) {
                vRepaired.push_back(pindex);
            } else {
                WriteDebugLog(
                    "LoadBlockIndex() : *** best chain broken at height %d, hash=%s: its block cannot be read\n",
                    nPathHeight, pindex->GetBlockHash().ToHex().c_str());
                finding = {pindex, nPathHeight, "its block cannot be read"};
                pindexFork = pindex->pprev;
                continue;
            }
        }
        if (nCheckLevel > 1) mapBlockPos[std::make_pair(pindex->nFile, pindex->nBlockPos)] = pindex;
        CBlockIndexEntry* pindexBelowBad = nullptr;
        VerifyStoredBlock(txdb, block, pindex, nCheckLevel, mapBlockPos, pindexBelowBad);
        if (pindexBelowBad) {
            finding = {pindex, nPathHeight, FormatString("its block fails the checks of level %d", nCheckLevel)};
            pindexFork = pindexBelowBad;
        }
    }

    // The repaired records are written first, so that the next start finds them sound (taking a
    // block off the chain rewrites only its predecessor's record).
    WriteRepairedRecords(vRepaired);
    vRepaired.clear();
    if (finding.pindex == nullptr || fShutdownRequested) return true;

    // Move the best chain back below the oldest fault found. When that cannot be done the index
    // must not be trusted as it stands.
    if (pindexFork == nullptr) {
        SetChainLoadNotice(FormatString("Error: the stored block chain is damaged at height %d (%s) and cannot be "
                                        "moved back below it.",
                                        finding.nHeight, finding.strReason.c_str()));
        return LogError("LoadBlockIndex() : the best chain cannot be moved back below height %d", finding.nHeight);
    }
    // The fault is the oldest one, so the fork entry and everything below it are sound: the entries
    // above it get the heights their places give them, so that the move back finds its fork there.
    finding.nHeight = pindexFork->nHeight + 1;
    std::vector<CBlockIndexEntry*> vAbove;
    for (CBlockIndexEntry* pindex = ChainState().pindexTip; pindex != pindexFork; pindex = pindex->pprev)
        vAbove.push_back(pindex);
    // The entries above the fork that now differ from their records.
    {
        int nHeight = pindexFork->nHeight;
        for (auto it = vAbove.rbegin(); it != vAbove.rend(); ++it) {
            if ((*it)->nHeight != ++nHeight) vRepaired.push_back(*it);
            (*it)->nHeight = nHeight;
        }
        ChainState().nBestHeight = ChainState().pindexTip->nHeight;
    }
    // Taking a block off the chain reads it: a block that cannot be read where its entry places it
    // is looked for in the block files by its hash.
    for (CBlockIndexEntry* pindex : vAbove) {
        if (fShutdownRequested) return true;
        CBlock block;
        if (ReadBlockFromDisk(block, pindex)) continue;
        if (FindBlockAgain(pindex)) vRepaired.push_back(pindex);
    }
    WriteRepairedRecords(vRepaired);
    const int nTipHeightBefore = ChainState().nBestHeight;
    WriteDebugLog("LoadBlockIndex() : *** moving best chain pointer back to block %d\n", pindexFork->nHeight);
    CBlock block;
    bool fMoved = ReadBlockFromDisk(block, pindexFork);
    if (!fMoved) {
        LogError("LoadBlockIndex() : block.ReadFromDisk failed");
    } else {
        CTxDB txdbWrite("r+");
        fMoved = SetBestChain(block, txdbWrite, pindexFork) && ChainState().pindexTip == pindexFork;
        txdbWrite.Release();
    }
    if (!fMoved) {
        SetChainLoadNotice(FormatString("Error: the stored block chain is damaged at height %d (%s) and cannot be "
                                        "moved back to height %d.",
                                        finding.nHeight, finding.strReason.c_str(), pindexFork->nHeight));
        return LogError("LoadBlockIndex() : could not move the best chain back to block %d", pindexFork->nHeight);
    }
    SetChainLoadNotice(FormatString("Warning: the stored block chain is damaged at height %d (%s). The best chain "
                                    "was moved back from height %d to height %d.",
                                    finding.nHeight, finding.strReason.c_str(), nTipHeightBefore, ChainState().nBestHeight));
    WriteDebugLog("LoadBlockIndex() : %s\n", GetChainLoadNotice().c_str());
    return true;
}

// Start-up, before the node's threads: no lock is taken, and the analysis is off.
bool LoadBlockIndex(bool fAllowNew) NO_THREAD_SAFETY_ANALYSIS
{
    if (fTestNetwork) SelectTestNetworkParams();

    // The load reads every page of blkindex.dat once (a long chain's file is many times the cache),
    // and through the full cache it would leave all of the cache in memory beside the entries, of
    // no use afterwards. When the load is the first to use the database environment, it opens it
    // with a small cache, and the environment is opened again with its own cache once the load is
    // done (whichever way it ends). An environment already open is used as it is.
    struct CFullCacheRestore
    {
        bool fReduced;
        ~CFullCacheRestore()
        {
            if (fReduced && !bitdb.RestoreFullCache())
                WriteDebugLog("LoadBlockIndex() : the database environment was not opened again with its full cache\n");
        }
    } restore{!bitdb.fStarted && bitdb.OpenWithReducedCache(GetDataDirectory(true), LOAD_INDEX_CACHE_MB)};

    {
        CTxDB txdb("cr");
        if (!LoadBlockIndexFromDB(txdb)) return false;
        txdb.Release();
    }

    if (!ChainState().mapBlockIndex.empty()) return true;
    if (!fAllowNew) return false;

    CBlock block = BuildGenesisBlock();
    WriteDebugLog("block.GetHash() = %s\n", block.GetHash().ToHex().c_str());
    WriteDebugLog("hashGenesisBlock = %s\n", hashGenesisBlock.ToHex().c_str());
    WriteDebugLog("block.hashMerkleRoot = %s\n", block.hashMerkleRoot.ToHex().c_str());
    ALWAYS_ASSERT(block.hashMerkleRoot == GetGenesisMerkleRoot());

    uint32_t nFile = 0;
    uint32_t nBlockPos = 0;
    if (!WriteBlockToDisk(block, nFile, nBlockPos))
        return LogError("LoadBlockIndex() : writing genesis block to disk failed");
    if (!AddToBlockIndex(block, nFile, nBlockPos))
        return LogError("LoadBlockIndex() : genesis block not accepted");
    return true;
}

void PrintBlockTree()
{
    if (ChainState().pindexGenesis == nullptr) return;

    // Every entry's children, by their hashes.
    std::unordered_map<CBlockIndexEntry*, std::vector<CBlockIndexEntry*>> mapNext;
    for (CBlockIndexEntry* pindex : ChainState().mapBlockIndex)
        mapNext[pindex->pprev].push_back(pindex);
    for (auto& item : mapNext)
        std::sort(item.second.begin(), item.second.end(), [](const CBlockIndexEntry* a, const CBlockIndexEntry* b) {
            return a->GetBlockHash() < b->GetBlockHash();
        });

    std::vector<std::pair<int, CBlockIndexEntry*>> vStack{{0, ChainState().pindexGenesis}};
    int nPrevCol = 0;
    while (!vStack.empty()) {
        const int nCol = vStack.back().first;
        CBlockIndexEntry* pindex = vStack.back().second;
        vStack.pop_back();

        if (nCol > nPrevCol) {
            for (int i = 0; i < nCol - 1; i++)
                WriteDebugLog("| ");
            WriteDebugLog("|\\\n");
        } else if (nCol < nPrevCol) {
            for (int i = 0; i < nCol; i++)
                WriteDebugLog("| ");
            WriteDebugLog("|\n");
        }
        nPrevCol = nCol;

        for (int i = 0; i < nCol; i++)
            WriteDebugLog("| ");
        CBlock block;
        ReadBlockFromDisk(block, pindex);
        WriteDebugLog("%d (%u,%u) %s  %s  tx %d", pindex->nHeight, pindex->nFile, pindex->nBlockPos,
                      pindex->GetBlockHash().ToHexPrefix(20).c_str(),
                      BlockDate(pindex->GetBlockTime()).c_str(), static_cast<int>(block.vtx.size()));
        // The wallets end the line; without any, end it here.
        if (setpwalletRegistered.empty())
            WriteDebugLog("\n");
        else
            WalletsPrintBlock(block);

        // The child on the best chain first, so that it is printed last and stays in this column.
        std::vector<CBlockIndexEntry*>& vNext = mapNext[pindex];
        for (size_t i = 0; i < vNext.size(); i++) {
            if (vNext[i]->pnext) {
                std::swap(vNext[0], vNext[i]);
                break;
            }
        }
        for (size_t i = 0; i < vNext.size(); i++)
            vStack.emplace_back(nCol + static_cast<int>(i), vNext[i]);
    }
}
