#include "chain/txdb.h"

#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "chain/status.h"
#include "db/dbenv.h"
#include "util/log.h"
#include "util/shutdown.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <utility>

// A handle's release checkpoints the block index less often while the node catches up.
static const bool fInitialSyncQuerySet = (pfnIsInitialSync = &IsInitialSync, true);

namespace {
const int INDEX_COMMITS_PER_WRITE = 64;
const int64_t INDEX_COMMIT_WRITE_MILLIS = 1000;
} // namespace

CBlockIndexCommitBatch::CBlockIndexCommitBatch()
    : batch("blkindex.dat", INDEX_COMMITS_PER_WRITE, INDEX_COMMIT_WRITE_MILLIS)
{
}

CBlockIndexCommitBatch::~CBlockIndexCommitBatch()
{
    if (!batch.HasUnwrittenCommits()) return;
    // The record written is the one the file holds: the run's end changes no record.
    try {
        CTxDB txdb("r+");
        uint256 hashBest;
        batch.WriteWithNextCommit();
        if (txdb.TxnBegin()) {
            if (txdb.ReadHashBestChain(hashBest) && txdb.WriteHashBestChain(hashBest))
                txdb.TxnCommit();
            else
                txdb.TxnAbort();
        }
    } catch (const std::exception& e) {
        WriteDebugLog("CBlockIndexCommitBatch : %s\n", e.what());
    }
    // What is still unwritten (the commit above failed) the batch's own closing writes out.
}

bool CTxDB::ReadTxIndex(const uint256& hash, CTxIndexRecord& txindex)
{
    txindex.SetNull();
    if (Read(std::make_pair(std::string("tx"), hash), txindex)) return true;
    // A value that failed to decode may have filled part of the record.
    txindex.SetNull();
    return false;
}

bool CTxDB::UpdateTxIndex(const uint256& hash, const CTxIndexRecord& txindex)
{
    return Write(std::make_pair(std::string("tx"), hash), txindex);
}

bool CTxDB::HasTxIndexRecord(const uint256& hash)
{
    return Exists(std::make_pair(std::string("tx"), hash));
}

bool CTxDB::EraseTxIndexRecord(const CTransaction& tx)
{
    return Erase(std::make_pair(std::string("tx"), tx.GetHash()));
}

bool CTxDB::ReadIndexedTx(const uint256& hash, CTransaction& tx, CTxIndexRecord& txindex)
{
    tx.SetNull();
    if (!ReadTxIndex(hash, txindex)) return false;
    return ReadTransactionFromDisk(tx, txindex.diskPos);
}

bool CTxDB::ReadIndexedTx(const uint256& hash, CTransaction& tx)
{
    CTxIndexRecord txindex;
    return ReadIndexedTx(hash, tx, txindex);
}

bool CTxDB::WriteBlockIndex(const CBlockIndexRecord& blockindex)
{
    return WriteBlockIndex(blockindex.GetBlockHash(), blockindex);
}

bool CTxDB::WriteBlockIndex(const uint256& hashBlock, const CBlockIndexRecord& blockindex)
{
    return Write(std::make_pair(std::string("blockindex"), hashBlock), blockindex);
}

bool CTxDB::ReadHashBestChain(uint256& hashBestChain)
{
    return Read(std::string("hashBestChain"), hashBestChain);
}

bool CTxDB::WriteHashBestChain(const uint256& hashBestChain)
{
    return Write(std::string("hashBestChain"), hashBestChain);
}

bool CTxDB::ReadBestInvalidWorkRecord(CBigNum& bnBestInvalidWork)
{
    return Read(std::string("bnBestInvalidWork"), bnBestInvalidWork);
}

bool CTxDB::WriteBestInvalidWorkRecord(const CBigNum& bnBestInvalidWork)
{
    return Write(std::string("bnBestInvalidWork"), bnBestInvalidWork);
}

// When the record's header fields do not hash to the key it is stored under, the record or the key
// is damaged. The key is the hash the neighbouring records name; when the block at the record's
// position has that hash, the value is what is damaged and the block's own header replaces its
// fields. False when it is not so (the record is then taken as it stands).
static bool RestoreHeaderFromBlock(const uint256& hashKey, CBlockIndexRecord& record)
{
    CBlock header;
    if (!ReadBlockFromDisk(header, record.nFile, record.nBlockPos, false) || header.GetHash() != hashKey)
        return false;
    record.nVersion = header.nVersion;
    record.hashPrevBlock = header.hashPrevBlock;
    record.hashMerkleRoot = header.hashMerkleRoot;
    record.nTime = header.nTime;
    record.nBits = header.nBits;
    record.nNonce = header.nNonce;
    return true;
}

bool CTxDB::LoadBlockIndexGuts(std::set<const CBlockIndexEntry*>* psetHeaderRestored)
{
    if (!pDbHandle) return false;
    Dbc* pcursor = GetCursor();
    if (!pcursor) return false;

    // One pair of streams for the whole scan: each read replaces their contents. The records come
    // from the library many at a time.
    CDataStream ssKey(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    CDataStream ssValue(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ssKey << std::make_pair(std::string("blockindex"), uint256(0));
    CBulkCursorReader reader(pcursor, ssKey);
    while (true) {
        int ret = reader.Next(ssKey, ssValue);
        if (ret == DB_NOTFOUND) break;
        if (ret != 0) {
            pcursor->close();
            return false;
        }

        try {
            std::string strType;
            ssKey >> strType;
            if (strType != "blockindex" || fShutdownRequested) break;
            uint256 hashKey;
            ssKey >> hashKey;
            CBlockIndexRecord record;
            ssValue >> record;
            // The three lookups below mostly miss the processor's cache: their slots are on the way
            // while the header is hashed.
            ChainState().mapBlockIndex.Prefetch(hashKey);
            ChainState().mapBlockIndex.Prefetch(record.hashPrevBlock);
            ChainState().mapBlockIndex.Prefetch(record.hashNext);
            uint256 hash = record.GetBlockHash();
            bool fHeaderRestored = false;
            if (hash != hashKey && RestoreHeaderFromBlock(hashKey, record)) {
                hash = hashKey;
                fHeaderRestored = true;
            }

            CBlockIndexEntry* pindexNew = FindOrInsertBlockIndexEntry(hash);
            pindexNew->pprev = FindOrInsertBlockIndexEntry(record.hashPrevBlock);
            pindexNew->pnext = FindOrInsertBlockIndexEntry(record.hashNext);
            pindexNew->nFile = record.nFile;
            pindexNew->nBlockPos = record.nBlockPos;
            pindexNew->nHeight = record.nHeight;
            pindexNew->nVersion = record.nVersion;
            pindexNew->hashMerkleRoot = record.hashMerkleRoot;
            pindexNew->nTime = record.nTime;
            pindexNew->nBits = record.nBits;
            pindexNew->nNonce = record.nNonce;
            if (fHeaderRestored) {
                WriteDebugLog("LoadBlockIndex() : the stored header of block %s does not hash to it; the header "
                              "of the block in its file is taken\n",
                              hash.ToHex().c_str());
                if (psetHeaderRestored) psetHeaderRestored->insert(pindexNew);
            }

            if (ChainState().pindexGenesis == nullptr && hash == hashGenesisBlock) ChainState().pindexGenesis = pindexNew;
        } catch (const std::exception&) {
            pcursor->close();
            return LogError("%s() : deserialize error", "bool CTxDB::LoadBlockIndexGuts()");
        }
    }
    pcursor->close();
    return true;
}
