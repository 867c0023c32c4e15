#include "chain/blockfile.h"

#include "chain/blockindex.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "chain/pow.h"
#include "chain/status.h"
#include "chain/txdb.h"
#include "db/db.h"
#include "serialize/streams.h"
#include "util/datadir.h"
#include "util/log.h"
#include "util/strencodings.h"
#include "util/version.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <exception>
#include <unordered_map>


std::string CDiskTxPos::ToString() const
{
    // The fields print as signed numbers: the null position reads nFile=-1.
    return FormatString("(nFile=%d, nBlockPos=%d, nTxPos=%d)", static_cast<int>(nFile),
                        static_cast<int>(nBlockPos), static_cast<int>(nTxPos));
}

boost::filesystem::path GetBlockFilePath(uint32_t nFile)
{
    const boost::filesystem::path& pathDataDir = GetDataDirectory(true);
    if (pathDataDir.empty()) return boost::filesystem::path();
    return pathDataDir / FormatString("blk%04u.dat", nFile);
}

FILE* OpenBlockFile(uint32_t nFile, uint32_t nBlockPos, const char* pszMode)
{
    if (nFile == 0 || nFile == 0xFFFFFFFF) return nullptr;
    const boost::filesystem::path pathFile = GetBlockFilePath(nFile);
    if (pathFile.empty()) {
        LogError("OpenBlockFile() : no data directory");
        return nullptr;
    }
    FILE* file = fopen(pathFile.string().c_str(), pszMode);
    if (!file) return nullptr;
    if (nBlockPos != 0 && !strchr(pszMode, 'a') && !strchr(pszMode, 'w')) {
        if (fseeko(file, (off_t)nBlockPos, SEEK_SET) != 0) {
            fclose(file);
            return nullptr;
        }
    }
    return file;
}

FILE* AppendBlockFile(uint32_t& nFileRet)
{
    nFileRet = 0;
    while (true) {
        FILE* file = OpenBlockFile(ChainState().nAppendFileNumber, 0, "ab");
        if (!file) return nullptr;
        if (fseeko(file, 0, SEEK_END) != 0) {
            fclose(file);
            return nullptr;
        }
        // A failed ftello gives -1, which counts as a full file.
        off_t nEnd = ftello(file);
        if (nEnd >= 0 && nEnd < (off_t)MAX_BLOCK_FILE_SIZE) {
            nFileRet = ChainState().nAppendFileNumber;
            return file;
        }
        fclose(file);
        ChainState().nAppendFileNumber++;
    }
}

bool BlockFileCommitNeeded(bool fInitialSync, int nBestHeight)
{
    return !fInitialSync || (nBestHeight + 1) % 500 == 0;
}

bool WriteBlockToDisk(const CBlock& block, uint32_t& nFileRet, uint32_t& nBlockPosRet)
{
    return WriteBlockToDisk(block, nFileRet, nBlockPosRet,
                            BlockFileCommitNeeded(IsInitialSync(), ChainState().nBestHeight));
}

namespace {

// The file that blocks are appended to, kept open between the blocks of an import while a
// CBlockFileAppendScope is open; closed when the last scope closes, or when a write fails.
// Guarded by cs_main (every append runs under it).
struct CKeptAppendFile
{
    int nScopes = 0;
    FILE* file = nullptr;
    uint32_t nFile = 0;
    // Where the file ends: every append goes through the kept handle, which is closed on any
    // failure, so the end is known without asking the system.
    off_t nEnd = 0;
};
CKeptAppendFile keptAppend;

// The transactions of the blocks written through a kept handle, by their place in the block files,
// so that their spends during the same import find them without a read of the file: each is a copy
// of what the file holds at that place (the files only grow, and a position never names other
// bytes), with the state a read gives it. Bounded in count and bytes, the oldest going first;
// emptied whenever the kept handle is closed (the last scope's end, a failed write) and when a block
// is disconnected or found invalid, so that it never outlives the run it serves.
const size_t RECENT_TX_MAX_COUNT = 10000;
const size_t RECENT_TX_MAX_BYTES = 16 << 20;

struct CRecentTx
{
    uint64_t nKey;
    size_t nBytes;
    CTransaction tx;
};

struct CRecentTxStore
{
    CRecursiveMutex cs;
    std::deque<CRecentTx> queue GUARDED_BY(cs);
    // A deque keeps its elements where they are as it grows at the end and shrinks at the front.
    std::unordered_map<uint64_t, const CTransaction*> mapByPos GUARDED_BY(cs);
    size_t nBytes GUARDED_BY(cs) = 0;
};
CRecentTxStore recentTx;

uint64_t RecentTxKey(uint32_t nFile, uint32_t nTxPos)
{
    return (static_cast<uint64_t>(nFile) << 32) | nTxPos;
}

void RememberWrittenTransactions(const CBlock& block, uint32_t nFile, uint32_t nBlockPos)
{
    LOCK(recentTx.cs);
    uint32_t nTxPos = FirstTransactionPos(block, nBlockPos);
    for (const CTransaction& tx : block.vtx) {
        const size_t nBytes = SerializedSize(tx, SERIAL_DISK, CLIENT_VERSION_NUMBER);
        const uint64_t nKey = RecentTxKey(nFile, nTxPos);
        nTxPos += nBytes;
        if (recentTx.mapByPos.count(nKey)) continue;
        while (!recentTx.queue.empty() && (recentTx.queue.size() >= RECENT_TX_MAX_COUNT ||
                                           recentTx.nBytes + nBytes > RECENT_TX_MAX_BYTES)) {
            recentTx.mapByPos.erase(recentTx.queue.front().nKey);
            recentTx.nBytes -= recentTx.queue.front().nBytes;
            recentTx.queue.pop_front();
        }
        if (nBytes > RECENT_TX_MAX_BYTES) continue;
        recentTx.queue.push_back(CRecentTx{nKey, nBytes, tx});
        // A transaction read from the file carries no misbehaviour points.
        recentTx.queue.back().tx.nPenalty = 0;
        recentTx.mapByPos[nKey] = &recentTx.queue.back().tx;
        recentTx.nBytes += nBytes;
    }
}

bool FindWrittenTransaction(const CDiskTxPos& pos, CTransaction& tx)
{
    LOCK(recentTx.cs);
    auto it = recentTx.mapByPos.find(RecentTxKey(pos.nFile, pos.nTxPos));
    if (it == recentTx.mapByPos.end()) return false;
    tx = *it->second;
    return true;
}

void CloseKeptAppendFile()
{
    ForgetWrittenTransactions();
    if (keptAppend.file) fclose(keptAppend.file);
    keptAppend.file = nullptr;
    keptAppend.nFile = 0;
    keptAppend.nEnd = 0;
}

// The kept file when it is still the one to append to and has room; otherwise a fresh handle, as
// AppendBlockFile gives it. nEndRet is where the file ends (-1 when a fresh handle cannot tell).
FILE* TakeAppendFile(uint32_t& nFileRet, off_t& nEndRet) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main)
{
    if (keptAppend.file && keptAppend.nFile == ChainState().nAppendFileNumber &&
        keptAppend.nEnd < (off_t)MAX_BLOCK_FILE_SIZE) {
        FILE* file = keptAppend.file;
        nFileRet = keptAppend.nFile;
        nEndRet = keptAppend.nEnd;
        keptAppend.file = nullptr;
        keptAppend.nFile = 0;
        keptAppend.nEnd = 0;
        return file;
    }
    CloseKeptAppendFile();
    FILE* file = AppendBlockFile(nFileRet);
    // AppendBlockFile leaves the handle at the file's end.
    nEndRet = file ? ftello(file) : -1;
    return file;
}

} // namespace

void ForgetWrittenTransactions()
{
    LOCK(recentTx.cs);
    recentTx.queue.clear();
    recentTx.mapByPos.clear();
    recentTx.nBytes = 0;
}

CBlockFileAppendScope::CBlockFileAppendScope()
{
    keptAppend.nScopes++;
}

CBlockFileAppendScope::~CBlockFileAppendScope()
{
    if (--keptAppend.nScopes == 0) CloseKeptAppendFile();
}

bool WriteBlockToDisk(const CBlock& block, uint32_t& nFileRet, uint32_t& nBlockPosRet, bool fCommitToDisk)
{
    // The handle is put back for the next block only after a write that succeeded whole; any
    // failure closes it, as a handle of its own would be.
    const bool fKeep = keptAppend.nScopes > 0;
    off_t nEnd = -1;
    CAutoFile fileout(fKeep ? TakeAppendFile(nFileRet, nEnd) : AppendBlockFile(nFileRet), SERIAL_DISK,
                      CLIENT_VERSION_NUMBER);
    if (fileout.IsNull()) return LogError("CBlock::WriteToDisk() : AppendBlockFile failed");

    uint32_t nSize = BLOCK_HEADER_SIZE + SerializedSize(block.vtx, SERIAL_DISK, CLIENT_VERSION_NUMBER);
    if (fKeep) {
        // The whole record in one write, at the end the kept handle knows.
        if (nEnd < 0) return LogError("CBlock::WriteToDisk() : ftell failed");
        CDataStream ssRecord(SERIAL_DISK, CLIENT_VERSION_NUMBER);
        ssRecord.reserve(sizeof(pchMessageMagic) + sizeof(nSize) + nSize);
        ssRecord << FLATDATA(pchMessageMagic) << nSize << block;
        nBlockPosRet = (uint32_t)(nEnd + sizeof(pchMessageMagic) + sizeof(nSize));
        fileout.write(ssRecord.data(), ssRecord.size());
        nEnd += (off_t)ssRecord.size();
    } else {
        fileout << FLATDATA(pchMessageMagic) << nSize;

        off_t nPos = ftello(fileout.Get());
        if (nPos < 0) return LogError("CBlock::WriteToDisk() : ftell failed");
        nBlockPosRet = (uint32_t)nPos;
        fileout << block;
    }

    // The block is stored only once the C library has handed every byte to the system, and, when
    // asked, the system has put them on the disk: a handle kept open for the next block holds
    // nothing back, so a crash between blocks leaves the file as a closed handle would.
    // A full disk shows first here: the user hears of it (NoteStorageWriteFailure).
    if (fflush(fileout.Get()) != 0) {
        NoteStorageWriteFailure(errno);
        return LogError("CBlock::WriteToDisk() : fflush failed");
    }
    if (fCommitToDisk && !FlushFileToDisk(fileout.Get())) {
        NoteStorageWriteFailure(errno);
        return LogError("CBlock::WriteToDisk() : FlushFileToDisk failed");
    }
    if (fKeep) {
        keptAppend.file = fileout.release();
        keptAppend.nFile = nFileRet;
        keptAppend.nEnd = nEnd;
        RememberWrittenTransactions(block, nFileRet, nBlockPosRet);
        return true;
    }
    if (!fileout.fclose()) {
        NoteStorageWriteFailure(errno);
        return LogError("CBlock::WriteToDisk() : fclose failed");
    }
    return true;
}

namespace {

// Reads the block record at the position, without any test of the block.
bool ReadBlockRecord(CBlock& block, uint32_t nFile, uint32_t nBlockPos, bool fReadTransactions)
{
    block.SetNull();
    CAutoFile filein(OpenBlockFile(nFile, nBlockPos, "rb"), SERIAL_DISK, CLIENT_VERSION_NUMBER);
    if (filein.IsNull()) return LogError("CBlock::ReadFromDisk() : OpenBlockFile failed");
    if (!fReadTransactions) filein.SetType(SERIAL_DISK | SERIAL_HEADER_ONLY);

    try {
        filein >> block;
    } catch (const std::exception&) {
        return LogError("%s() : deserialize or I/O error",
                        "bool CBlock::ReadFromDisk(unsigned int, unsigned int, bool)");
    }
    return true;
}

} // namespace

bool ReadBlockFromDisk(CBlock& block, uint32_t nFile, uint32_t nBlockPos, bool fReadTransactions)
{
    if (!ReadBlockRecord(block, nFile, nBlockPos, fReadTransactions)) return false;
    if (!CheckProofOfWork(block.GetPoWHash(), block.nBits))
        return LogError("CBlock::ReadFromDisk() : errors in block header");
    return true;
}

bool ReadBlockFromDisk(CBlock& block, const CBlockIndexEntry* pindex, bool fReadTransactions)
{
    if (!fReadTransactions) {
        block.SetNull();
        block.nVersion = pindex->nVersion;
        block.hashPrevBlock = pindex->pprev ? pindex->pprev->GetBlockHash() : uint256();
        block.hashMerkleRoot = pindex->hashMerkleRoot;
        block.nTime = pindex->nTime;
        block.nBits = pindex->nBits;
        block.nNonce = pindex->nNonce;
        return true;
    }
    // The entry's hash was accepted with its proof of work: a block whose header hashes to it needs
    // no second scrypt test, and a damaged header no longer hashes to it.
    if (!ReadBlockRecord(block, pindex->nFile, pindex->nBlockPos, true)) return false;
    if (block.GetHash() != pindex->GetBlockHash())
        return LogError("CBlock::ReadFromDisk() : GetHash() doesn't match index");
    return true;
}

bool ReadTransactionFromDisk(CTransaction& tx, const CDiskTxPos& pos, FILE** pfileRet)
{
    if (!pfileRet && FindWrittenTransaction(pos, tx)) return true;
    CAutoFile filein(OpenBlockFile(pos.nFile, 0, pfileRet ? "rb+" : "rb"), SERIAL_DISK,
                     CLIENT_VERSION_NUMBER);
    if (filein.IsNull()) return LogError("CTransaction::ReadFromDisk() : OpenBlockFile failed");
    if (fseeko(filein.Get(), (off_t)pos.nTxPos, SEEK_SET) != 0)
        return LogError("CTransaction::ReadFromDisk() : fseek failed");

    try {
        filein >> tx;
    } catch (const std::exception&) {
        return LogError("%s() : deserialize or I/O error",
                        "bool CTransaction::ReadFromDisk(CDiskTxPos, FILE**)");
    }

    if (pfileRet) {
        if (fseeko(filein.Get(), (off_t)pos.nTxPos, SEEK_SET) != 0)
            return LogError("CTransaction::ReadFromDisk() : second fseek failed");
        *pfileRet = filein.release();
    }
    return true;
}

bool ReadTransactionFromDisk(CTransaction& tx, CTxDB& txdb, const COutPoint& prevout,
                             CTxIndexRecord& txindexRet)
{
    tx.SetNull();
    if (!txdb.ReadTxIndex(prevout.hash, txindexRet)) return false;
    if (!ReadTransactionFromDisk(tx, txindexRet.diskPos)) return false;
    if (prevout.n >= tx.vout.size()) {
        tx.SetNull();
        return false;
    }
    return true;
}

bool ReadTransactionFromDisk(CTransaction& tx, CTxDB& txdb, const COutPoint& prevout)
{
    CTxIndexRecord txindex;
    return ReadTransactionFromDisk(tx, txdb, prevout, txindex);
}

bool ReadTransactionFromDisk(CTransaction& tx, const COutPoint& prevout)
{
    CTxDB txdb("r");
    CTxIndexRecord txindex;
    return ReadTransactionFromDisk(tx, txdb, prevout, txindex);
}
