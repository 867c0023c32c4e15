#include "chain/txdb.h"

#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "chain/status.h"
#include "util/log.h"
#include "util/shutdown.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

// A handle's release checkpoints the block index less often while the node catches up.
static const bool fInitialSyncQuerySet = (pfnIsInitialSync = &IsInitialSync, true);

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
    return Write(std::make_pair(std::string("blockindex"), blockindex.GetBlockHash()), blockindex);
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

// The entry of the hash in mapBlockIndex, created blank when missing; none for the zero hash.
static CBlockIndexEntry* FindOrCreateBlockIndexEntry(const uint256& hash) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main)
{
    if (hash == 0) return nullptr;
    auto mi = ChainState().mapBlockIndex.find(hash);
    if (mi != ChainState().mapBlockIndex.end()) return mi->second;
    return InsertBlockIndexEntry(hash, std::make_unique<CBlockIndexEntry>());
}

bool CTxDB::LoadBlockIndexGuts()
{
    if (!pDbHandle) return false;
    Dbc* pcursor = GetCursor();
    if (!pcursor) return false;

    unsigned int fFlags = DB_SET_RANGE;
    while (true) {
        CDataStream ssKey(SERIAL_DISK, CLIENT_VERSION_NUMBER);
        if (fFlags == DB_SET_RANGE) ssKey << std::make_pair(std::string("blockindex"), uint256(0));
        CDataStream ssValue(SERIAL_DISK, CLIENT_VERSION_NUMBER);
        int ret = ReadAtCursor(pcursor, ssKey, ssValue, fFlags);
        fFlags = DB_NEXT;
        if (ret == DB_NOTFOUND) break;
        if (ret != 0) {
            pcursor->close();
            return false;
        }

        try {
            std::string strType;
            ssKey >> strType;
            if (strType != "blockindex" || fShutdownRequested) break;
            CBlockIndexRecord record;
            ssValue >> record;
            uint256 hash = record.GetBlockHash();

            CBlockIndexEntry* pindexNew = FindOrCreateBlockIndexEntry(hash);
            pindexNew->pprev = FindOrCreateBlockIndexEntry(record.hashPrevBlock);
            pindexNew->pnext = FindOrCreateBlockIndexEntry(record.hashNext);
            pindexNew->nFile = record.nFile;
            pindexNew->nBlockPos = record.nBlockPos;
            pindexNew->nHeight = record.nHeight;
            pindexNew->nVersion = record.nVersion;
            pindexNew->hashMerkleRoot = record.hashMerkleRoot;
            pindexNew->nTime = record.nTime;
            pindexNew->nBits = record.nBits;
            pindexNew->nNonce = record.nNonce;

            if (ChainState().pindexGenesis == nullptr && hash == hashGenesisBlock) ChainState().pindexGenesis = pindexNew;
        } catch (const std::exception&) {
            pcursor->close();
            return LogError("%s() : deserialize error", "bool CTxDB::LoadBlockIndexGuts()");
        }
    }
    pcursor->close();
    return true;
}
