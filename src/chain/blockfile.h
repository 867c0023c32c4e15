#ifndef SOLVENAR_CHAIN_BLOCKFILE_H
#define SOLVENAR_CHAIN_BLOCKFILE_H

// The block files "blk%04d.dat" of the data directory: every accepted block is appended once as a
// record (network magic, uint32 size, the block in its disk form); the indexes keep only positions
// into these files.

#include "chain/block.h"
#include "chain/chainstate.h"
#include "script/transaction.h"
#include "serialize/serialize.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <cstdio>
#include <string>

class CBlockIndexEntry;
class CTxDB;
class CTxIndexRecord;

// A file is full once it holds this many bytes (a record is never split, so a file can end above).
inline constexpr uint32_t MAX_BLOCK_FILE_SIZE = 0x7D000000;

// Where the first transaction of the block stored at nBlockPos starts in its file: after the
// header and the count of transactions. Each next one starts where the one before ends.
inline uint32_t FirstTransactionPos(const CBlock& block, uint32_t nBlockPos)
{
    return nBlockPos + BLOCK_HEADER_SIZE + GetSizeOfCompactSize(block.vtx.size());
}

// The place of one transaction in the block files.
class CDiskTxPos
{
public:
    uint32_t nFile;     // block file number; 0xFFFFFFFF for the null position
    uint32_t nBlockPos; // file offset of the containing block's byte form
    uint32_t nTxPos;    // file offset of the transaction's own byte form

    CDiskTxPos() { SetNull(); }
    CDiskTxPos(uint32_t nFileIn, uint32_t nBlockPosIn, uint32_t nTxPosIn)
        : nFile(nFileIn), nBlockPos(nBlockPosIn), nTxPos(nTxPosIn)
    {
    }

    // Twelve bytes: the three fields, no version, no count.
    IMPLEMENT_SERIALIZE(READWRITE(nFile); READWRITE(nBlockPos); READWRITE(nTxPos);)

    void SetNull()
    {
        nFile = 0xFFFFFFFF;
        nBlockPos = 0;
        nTxPos = 0;
    }
    bool IsNull() const { return nFile == 0xFFFFFFFF; }

    friend bool operator==(const CDiskTxPos& a, const CDiskTxPos& b)
    {
        return a.nFile == b.nFile && a.nBlockPos == b.nBlockPos && a.nTxPos == b.nTxPos;
    }
    friend bool operator!=(const CDiskTxPos& a, const CDiskTxPos& b) { return !(a == b); }

    // "(nFile=%d, nBlockPos=%d, nTxPos=%d)", the fields as signed numbers
    std::string ToString() const;
};

// "blk%04d.dat" in the network-specific data directory; the empty path without a data directory.
boost::filesystem::path GetBlockFilePath(uint32_t nFile);

// Opens block file nFile with the fopen mode and, unless the position is 0 or the mode appends or
// writes, seeks to nBlockPos. Null for the numbers 0 and 0xFFFFFFFF, without a data directory and on
// any failure. The caller owns the handle.
FILE* OpenBlockFile(uint32_t nFile, uint32_t nBlockPos, const char* pszMode = "rb");

// Opens the first block file, from nAppendFileNumber on, that still has room, positioned at its
// end, and sets nFileRet to its number (0 on failure). The caller owns the handle.
FILE* AppendBlockFile(uint32_t& nFileRet) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

// While one is open (under cs_main), WriteBlockToDisk keeps the file it appends to open for the
// next block instead of opening, seeking and closing it for each one; each block is still flushed
// to the system before the write returns. The file is closed when the last scope closes. The
// transactions of the blocks written meanwhile stay in memory (a bounded number of the newest) for
// ReadTransactionFromDisk, which then gives them without reading the file, exactly as a read would.
class CBlockFileAppendScope
{
public:
    CBlockFileAppendScope() EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);
    ~CBlockFileAppendScope() EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);
    CBlockFileAppendScope(const CBlockFileAppendScope&) = delete;
    CBlockFileAppendScope& operator=(const CBlockFileAppendScope&) = delete;
};

// Forgets the transactions that a CBlockFileAppendScope keeps of the blocks written during it; a
// disconnected block and a block found invalid forget them too. Any thread.
void ForgetWrittenTransactions();

// Whether a block just written must be committed to the disk: always outside the initial sync,
// and during it at every height that is a multiple of 500 (nBestHeight + 1 being the new block's).
bool BlockFileCommitNeeded(bool fInitialSync, int nBestHeight);

// Appends the block as one record; nBlockPosRet is the offset of the block's bytes (record start
// plus 8). The stream is flushed, and with fCommitToDisk the file is also committed to the disk;
// false, after a log line, when the flush, the commit or the close fails. A short write is thrown
// as the stream failure. Runs under cs_main, so appends never interleave.
bool WriteBlockToDisk(const CBlock& block, uint32_t& nFileRet, uint32_t& nBlockPosRet, bool fCommitToDisk) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);
// As above, committing as BlockFileCommitNeeded says for IsInitialSync and nBestHeight.
bool WriteBlockToDisk(const CBlock& block, uint32_t& nFileRet, uint32_t& nBlockPosRet) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

// Reads the block at the position (only the header without fReadTransactions) and tests its proof
// of work. The block is reset first; false after a log line on any failure.
bool ReadBlockFromDisk(CBlock& block, uint32_t nFile, uint32_t nBlockPos, bool fReadTransactions = true);

// The block of the index entry. Without fReadTransactions the block is the entry's header and no
// file is read; with it the block is read at the entry's place and its hash must be the entry's
// (which stands for the proof of work tested when the entry was made, so it is not tested again).
bool ReadBlockFromDisk(CBlock& block, const CBlockIndexEntry* pindex, bool fReadTransactions = true);

// Reads the transaction at the position. With pfileRet the open block file, positioned at the
// transaction, is handed to the caller, who closes it.
bool ReadTransactionFromDisk(CTransaction& tx, const CDiskTxPos& pos, FILE** pfileRet = nullptr);

// Reads the transaction that the outpoint names, through its transaction-index record; false (the
// transaction reset) when there is no record, the read fails or the output index is out of range.
bool ReadTransactionFromDisk(CTransaction& tx, CTxDB& txdb, const COutPoint& prevout,
                             CTxIndexRecord& txindexRet);
bool ReadTransactionFromDisk(CTransaction& tx, CTxDB& txdb, const COutPoint& prevout);
// As above, on a read-only handle of its own.
bool ReadTransactionFromDisk(CTransaction& tx, const COutPoint& prevout);

#endif // SOLVENAR_CHAIN_BLOCKFILE_H
