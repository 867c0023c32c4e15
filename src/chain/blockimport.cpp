#include "chain/blockimport.h"

#include "chain/block.h"
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "chain/orphanblocks.h"
#include "chain/processblock.h"
#include "chain/status.h"
#include "chain/txdb.h"
#include "crypto/scryptlanes.h"
#include "script/transaction.h"
#include "serialize/streams.h"
#include "util/endian.h"
#include "util/log.h"
#include "util/shutdown.h"
#include "util/sync.h"
#include "util/version.h"

#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <exception>
#include <ios>
#include <memory>
#include <vector>

namespace {

const size_t IMPORT_WINDOW_BYTES = 65536;

// The read-ahead holds at most this many batches of the lanes' blocks (known blocks included).
const size_t READ_AHEAD_BATCHES = 2;

void LogLoadError()
{
    WriteDebugLog("%s() : Deserialize or I/O error caught during load\n",
                  "bool LoadExternalBlockFile(FILE*)");
}

// A block read ahead of the import: where its record's size field starts (just after its magic),
// and the block.
struct CReadAheadBlock
{
    uint64_t nRecordPos;
    uint32_t nSize;
    CBlock block;
    // block.GetHash()
    uint256 hash;
};

// The import's reads of its file, through a window of the file's bytes kept in memory: a read
// inside the window asks nothing of the system (a seek of the C library does, even inside its own
// buffer). Bytes past the window's end are always read afresh, so a file that grows is read as it
// grows; the bytes the window holds are taken as unchanged while the import runs.
class CImportFileReader
{
public:
    explicit CImportFileReader(FILE* fileIn) : file(fileIn) {}

    // Copies up to nCount bytes from nPos on into pv: as many as the file has there (fewer at its
    // end or when it cannot be read), as a seek and a read of the handle would give them.
    size_t ReadAt(uint64_t nPos, void* pv, size_t nCount)
    {
        unsigned char* pch = static_cast<unsigned char*>(pv);
        size_t nDone = 0;
        while (nDone < nCount) {
            const uint64_t nAt = nPos + nDone;
            if (nAt < nWindowStart || nAt >= nWindowStart + nWindowBytes) {
                if (!Fill(nAt)) break;
            }
            const size_t nOffset = static_cast<size_t>(nAt - nWindowStart);
            const size_t nTake = std::min(nCount - nDone, nWindowBytes - nOffset);
            std::memcpy(pch + nDone, pchWindow.get() + nOffset, nTake);
            nDone += nTake;
        }
        return nDone;
    }

private:
    static constexpr size_t WINDOW_BYTES = 1 << 18;

    // Reads the window from nPos on; false when there is nothing to read there.
    bool Fill(uint64_t nPos)
    {
        nWindowStart = nPos;
        nWindowBytes = 0;
        // Taken without zeroing: only the bytes read are ever copied out.
        if (!pchWindow) pchWindow.reset(new unsigned char[WINDOW_BYTES]);
        if (fseeko(file, static_cast<off_t>(nPos), SEEK_SET) != 0) return false;
        nWindowBytes = fread(pchWindow.get(), 1, WINDOW_BYTES, file);
        return nWindowBytes > 0;
    }

    FILE* file;
    std::unique_ptr<unsigned char[]> pchWindow;
    uint64_t nWindowStart = 0;
    size_t nWindowBytes = 0;
};

// Reads the record whose size field starts at nPos into block; false when its size is refused or
// its bytes do not make a block (the caller decides what that means).
bool ReadRecordAt(CImportFileReader& reader, uint64_t nPos, std::vector<char>& vchRecord, uint32_t& nSize,
                  CBlock& block)
{
    unsigned char pchSize[4];
    if (reader.ReadAt(nPos, pchSize, 4) != 4) return false;
    nSize = ReadLittleEndian32(pchSize);
    if (nSize == 0 || nSize > MAX_BLOCK_SIZE) return false;
    vchRecord.resize(nSize);
    if (reader.ReadAt(nPos + 4, vchRecord.data(), nSize) != nSize) return false;
    try {
        CDataStream ssRecord(vchRecord.data(), vchRecord.data() + vchRecord.size(), SERIAL_DISK,
                             CLIENT_VERSION_NUMBER);
        ssRecord >> block;
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// The search of SeekNextBlockMagic over any reader of the file: readAt(nPos, pv, nCount) gives the
// bytes at nPos as a seek and a read would.
template <typename ReadAt> bool SearchBlockMagic(ReadAt&& readAt, uint64_t& nPos)
{
    const size_t nMagic = sizeof(pchMessageMagic);
    // Where a record has just been read, the next one starts right there: a look at the first
    // bytes finds it without reading a whole window (a window per block would read each byte of
    // a file of small blocks many times over). It gives what the window would have given: the
    // magic at the window's start, in a window of more than 8 bytes.
    {
        unsigned char pchStart[9];
        if (readAt(nPos, pchStart, sizeof(pchStart)) == sizeof(pchStart) &&
            memcmp(pchStart, pchMessageMagic, nMagic) == 0) {
            nPos += nMagic;
            return true;
        }
    }
    std::vector<unsigned char> vchWindow(IMPORT_WINDOW_BYTES);
    do {
        const size_t nRead = readAt(nPos, vchWindow.data(), vchWindow.size());
        if (nRead <= 8) return false;
        // Every offset at which a whole magic fits is looked at once: a false start moves the
        // search on inside the window, never back to the file.
        const size_t nStarts = nRead + 1 - nMagic;
        size_t nOffset = 0;
        while (nOffset < nStarts) {
            const void* pFound = memchr(vchWindow.data() + nOffset, pchMessageMagic[0], nStarts - nOffset);
            if (!pFound) break;
            nOffset = static_cast<const unsigned char*>(pFound) - vchWindow.data();
            if (memcmp(pFound, pchMessageMagic, nMagic) == 0) {
                nPos += nOffset + nMagic;
                return true;
            }
            nOffset++;
        }
        // The last bytes of a window may begin a magic that the next window completes.
        nPos += nStarts;
    } while (!fShutdownRequested);
    return true;
}

bool SeekNextBlockMagic(CImportFileReader& reader, uint64_t& nPos)
{
    return SearchBlockMagic([&](uint64_t nAt, void* pv, size_t nCount) { return reader.ReadAt(nAt, pv, nCount); },
                            nPos);
}

// Whether the import will turn the block away as one it already has, before any look at its proof
// of work: such a block is not worth a lane.
bool IsKnownBlock(const uint256& hash) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main)
{
    return ChainState().mapBlockIndex.Contains(hash) || ChainState().orphanBlocks.Has(hash);
}

// Reads the blocks that follow the block whose record ends at nPos, as the import would find them if
// it accepts each one, until nToHash of them are blocks the import does not have yet (those are added
// to vpToHash) or nMaxCount are read, stopping quietly at the first record that is not a block (the
// import reaches it in its own turn and says so).
void ReadAhead(CImportFileReader& reader, uint64_t nPos, size_t nToHash, size_t nMaxCount,
               std::deque<CReadAheadBlock>& queue, std::vector<char>& vchRecord, std::vector<const CBlock*>& vpToHash)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main)
{
    size_t nFound = 0;
    while (nFound < nToHash && queue.size() < nMaxCount && !fShutdownRequested) {
        if (!SeekNextBlockMagic(reader, nPos)) return;
        CReadAheadBlock next{nPos, 0, CBlock(), uint256()};
        if (!ReadRecordAt(reader, nPos, vchRecord, next.nSize, next.block)) return;
        next.hash = next.block.GetHash();
        nPos += 4 + next.nSize;
        // A deque keeps its elements where they are when it grows at the end.
        queue.push_back(std::move(next));
        if (!IsKnownBlock(queue.back().hash)) {
            vpToHash.push_back(&queue.back().block);
            nFound++;
        }
    }
}

} // namespace

bool SeekNextBlockMagic(FILE* file, uint64_t& nPos)
{
    return SearchBlockMagic(
        [&](uint64_t nAt, void* pv, size_t nCount) -> size_t {
            if (fseeko(file, static_cast<off_t>(nAt), SEEK_SET) != 0) return 0;
            return fread(pv, 1, nCount, file);
        },
        nPos);
}

bool LoadExternalBlockFile(FILE* fileIn)
{
    int nLoaded = 0;
    {
        LOCK(ChainState().cs_main);
        // The block file the import appends to stays open from one block to the next.
        CBlockFileAppendScope appendScope;
        // The free space is asked of the volume per megabyte written rather than per block.
        CFreeSpaceCheckBatch freeSpaceBatch;
        // The index's commits reach the log file in batches, and all of them before the lock goes.
        CBlockIndexCommitBatch commitBatch;
        // The lines of each block reach the log file together, before the count of blocks.
        CDebugLogGathering logGathering;
        try {
            CAutoFile blkdat(fileIn, SERIAL_DISK, CLIENT_VERSION_NUMBER);
            CImportFileReader reader(blkdat.Get());
            uint64_t nPos = 0;
            std::vector<char> vchRecord;
            // The blocks after the current one, read ahead so that their proof-of-work hashes are
            // computed together, a batch of the lanes at a time; each block is still checked and
            // processed in its turn, exactly as if it had been read then.
            std::deque<CReadAheadBlock> queueAhead;
            std::unique_ptr<CScryptLanesScratchpad> pscratchpad;
            const size_t nHashBatch = static_cast<size_t>(ScryptLanesBatch(ScryptLanesBestForm()));
            while (!fShutdownRequested && !blkdat.IsNull()) {
                if (!SeekNextBlockMagic(reader, nPos)) break;
                unsigned char pchSize[4];
                if (reader.ReadAt(nPos, pchSize, sizeof(pchSize)) != sizeof(pchSize))
                    throw CStreamFailure("LoadExternalBlockFile() : end of data in a record's size");
                const uint32_t nSize = ReadLittleEndian32(pchSize);
                // A refused or broken record leaves nPos just after its magic: the next search
                // starts there, and the records after it are still found.
                if (nSize == 0 || nSize > MAX_BLOCK_SIZE) continue;
                // The block is read from its record's bytes only, so that a broken record cannot
                // swallow the records after it.
                while (!queueAhead.empty() && queueAhead.front().nRecordPos < nPos)
                    queueAhead.pop_front();
                CBlock block;
                // The block's hash, computed once for the whole of its way into the chain.
                uint256 hash;
                if (!queueAhead.empty() && queueAhead.front().nRecordPos == nPos &&
                    queueAhead.front().nSize == nSize) {
                    block = std::move(queueAhead.front().block);
                    hash = queueAhead.front().hash;
                    queueAhead.pop_front();
                } else {
                    queueAhead.clear();
                    vchRecord.resize(nSize);
                    try {
                        if (reader.ReadAt(nPos + 4, vchRecord.data(), nSize) != nSize)
                            throw CStreamFailure("LoadExternalBlockFile() : record runs past the end");
                        CDataStream ssRecord(vchRecord.data(), vchRecord.data() + vchRecord.size(),
                                             SERIAL_DISK, CLIENT_VERSION_NUMBER);
                        ssRecord >> block;
                    } catch (const std::exception&) {
                        LogLoadError();
                        continue;
                    }
                    hash = block.GetHash();
                    if (nHashBatch > 1) {
                        // A batch of blocks whose proof of work the import will check: a block it
                        // already has (the genesis block at the start of a file, every block of a
                        // file imported again) is turned away without it.
                        std::vector<const CBlock*> vpBlocks;
                        if (!IsKnownBlock(hash)) vpBlocks.push_back(&block);
                        ReadAhead(reader, nPos + 4 + nSize, nHashBatch - vpBlocks.size(),
                                  READ_AHEAD_BATCHES * nHashBatch, queueAhead, vchRecord, vpBlocks);
                        if (!vpBlocks.empty()) {
                            if (!pscratchpad) pscratchpad = std::make_unique<CScryptLanesScratchpad>();
                            CBlock::ComputePoWHashes(vpBlocks, *pscratchpad);
                        }
                    }
                }
                if (ProcessBlock(nullptr, &block, hash)) {
                    nLoaded++;
                    nPos += 4 + nSize;
                }
            }
        } catch (const std::exception&) {
            LogLoadError();
        }
    }
    WriteDebugLog("Loaded %i blocks from external file\n", nLoaded);
    return nLoaded > 0;
}
