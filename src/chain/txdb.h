#ifndef SOLVENAR_CHAIN_TXDB_H
#define SOLVENAR_CHAIN_TXDB_H

// The block-index database "blkindex.dat": the transaction index, the block-index records, the
// hash of the best chain's tip and the work of the best chain found invalid.
//
// Keys (serialized with SERIAL_DISK, CLIENT_VERSION_NUMBER):
//   ("tx", transaction hash)      -> CTxIndexRecord
//   ("blockindex", block hash)    -> CBlockIndexRecord
//   "hashBestChain"               -> uint256
//   "bnBestInvalidWork"           -> CBigNum
//   "version"                     -> int32 (written when the file is created)

#include "chain/block.h"
#include "chain/blockfile.h"
#include "chain/blockindexrecord.h"
#include "chain/chainstate.h"
#include "crypto/bignum.h"
#include "db/db.h"
#include "script/transaction.h"
#include "serialize/serialize.h"
#include "util/uint256.h"

#include <cstdint>
#include <set>
#include <vector>

// The value of a ("tx", hash) record: where a transaction lies in the block files, and per output
// the position of the transaction that spends it (null while unspent).
class CBlockIndexEntry;

class CTxIndexRecord
{
public:
    CDiskTxPos diskPos;
    std::vector<CDiskTxPos> vSpent;

    CTxIndexRecord() { SetNull(); }
    CTxIndexRecord(const CDiskTxPos& posIn, unsigned int nOutputs) : diskPos(posIn)
    {
        vSpent.resize(nOutputs);
    }

    // The leading int32 is the stream's version (70100 when written); it is read and ignored.
    IMPLEMENT_SERIALIZE(if (!(nSerType & SERIAL_HASH)) READWRITE(nSerVersion); READWRITE(diskPos);
                        READWRITE(vSpent);)

    void SetNull()
    {
        diskPos.SetNull();
        vSpent.clear();
    }
    bool IsNull() const { return diskPos.IsNull(); }

    friend bool operator==(const CTxIndexRecord& a, const CTxIndexRecord& b)
    {
        return a.diskPos == b.diskPos && a.vSpent == b.vSpent;
    }
    friend bool operator!=(const CTxIndexRecord& a, const CTxIndexRecord& b) { return !(a == b); }
};

// A handle on "blkindex.dat" with one typed operation per record kind. Opened with "r" to read,
// "r+" to read and write, "cr" for the start-up load (creating the file when missing).
class CTxDB : public CDB
{
public:
    explicit CTxDB(const char* pszMode = "r+") : CDB("blkindex.dat", pszMode) {}

    // Reads ("tx", hash) into the record; false, with the record null, when it is absent or its
    // value does not decode.
    bool ReadTxIndex(const uint256& hash, CTxIndexRecord& txindex);
    bool UpdateTxIndex(const uint256& hash, const CTxIndexRecord& txindex);
    // Whether a ("tx", hash) record exists; the value is not read.
    bool HasTxIndexRecord(const uint256& hash);
    // Erases the record of the transaction's hash; a missing record counts as erased.
    bool EraseTxIndexRecord(const CTransaction& tx);
    // The transaction (reset first) read from the block files at its indexed position. The
    // transaction read is not compared with the hash.
    bool ReadIndexedTx(const uint256& hash, CTransaction& tx, CTxIndexRecord& txindex);
    bool ReadIndexedTx(const uint256& hash, CTransaction& tx);
    // Writes ("blockindex", the record's block hash).
    bool WriteBlockIndex(const CBlockIndexRecord& blockindex);
    // The same for a caller that knows the block hash of the record: hashBlock is
    // blockindex.GetBlockHash().
    bool WriteBlockIndex(const uint256& hashBlock, const CBlockIndexRecord& blockindex);
    bool ReadHashBestChain(uint256& hashBestChain);
    bool WriteHashBestChain(const uint256& hashBestChain);
    bool ReadBestInvalidWorkRecord(CBigNum& bnBestInvalidWork);
    bool WriteBestInvalidWorkRecord(const CBigNum& bnBestInvalidWork);

    // The cursor scan of the block-index records into mapBlockIndex (creating and linking the
    // entries, chain work left 0) and pindexGenesis. Stops early, with true, when a shutdown is
    // requested; false when the cursor fails or a record does not decode.
    // A record whose header fields do not hash to its key while the block at its position does
    // (a damaged byte of the value) is taken under its key with the block's own header; such
    // entries are added to psetHeaderRestored when given.
    bool LoadBlockIndexGuts(std::set<const CBlockIndexEntry*>* psetHeaderRestored = nullptr)
        EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);
    // The whole start-up load of the block index: the scan, then the chain state and the check of
    // the newest blocks. Defined with the start-up load.
    bool LoadBlockIndex() EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);
};

// While one is open on a thread (an import, under cs_main), that thread's commits of the block
// index reach the log file in batches (CLogWriteBatch): one written commit per 64, or per second,
// carries those before it. Nothing of the run is heard of outside the thread before it ends, and
// each block's data is in its block file before its record is committed, so a killed process comes
// back with the index as it stood at one of the run's commits: whole blocks are lost from the end
// of the run, never one in the middle, and a failed block still aborts only its own transaction.
// The closing stores the tip's record once more in a written transaction, so that every commit of
// the run has reached the system when the run's end is heard of, as without a batch.
class CBlockIndexCommitBatch
{
public:
    CBlockIndexCommitBatch();
    ~CBlockIndexCommitBatch();
    CBlockIndexCommitBatch(const CBlockIndexCommitBatch&) = delete;
    CBlockIndexCommitBatch& operator=(const CBlockIndexCommitBatch&) = delete;

private:
    CLogWriteBatch batch;
};

#endif // SOLVENAR_CHAIN_TXDB_H
