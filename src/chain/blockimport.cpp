#include "chain/blockimport.h"

#include "chain/block.h"
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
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

#include <cstring>
#include <deque>
#include <exception>
#include <ios>
#include <memory>
#include <vector>

namespace {

const size_t IMPORT_WINDOW_BYTES = 65536;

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
};

// Reads the record whose size field starts at nPos into block; false when its size is refused or
// its bytes do not make a block (the caller decides what that means).
bool ReadRecordAt(FILE* file, uint64_t nPos, std::vector<char>& vchRecord, uint32_t& nSize, CBlock& block)
{
    if (fseeko(file, static_cast<off_t>(nPos), SEEK_SET) != 0) return false;
    unsigned char pchSize[4];
    if (fread(pchSize, 1, 4, file) != 4) return false;
    nSize = ReadLittleEndian32(pchSize);
    if (nSize == 0 || nSize > MAX_BLOCK_SIZE) return false;
    vchRecord.resize(nSize);
    if (fread(vchRecord.data(), 1, nSize, file) != nSize) return false;
    try {
        CDataStream ssRecord(vchRecord.data(), vchRecord.data() + vchRecord.size(), SERIAL_DISK,
                             CLIENT_VERSION_NUMBER);
        ssRecord >> block;
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Reads up to nCount blocks that follow the block whose record ends at nPos, as the import would
// find them if it accepts each one, stopping quietly at the first record that is not a block (the
// import reaches it in its own turn and says so). The file position is left anywhere.
void ReadAhead(FILE* file, uint64_t nPos, size_t nCount, std::deque<CReadAheadBlock>& queue,
               std::vector<char>& vchRecord)
{
    while (queue.size() < nCount && !fShutdownRequested) {
        if (!SeekNextBlockMagic(file, nPos)) return;
        CReadAheadBlock next{nPos, 0, CBlock()};
        if (!ReadRecordAt(file, nPos, vchRecord, next.nSize, next.block)) return;
        nPos += 4 + next.nSize;
        queue.push_back(std::move(next));
    }
}

} // namespace

bool SeekNextBlockMagic(FILE* file, uint64_t& nPos)
{
    const size_t nMagic = sizeof(pchMessageMagic);
    // Where a record has just been read, the next one starts right there: a look at the first
    // bytes finds it without reading a whole window (a window per block would read each byte of
    // a file of small blocks many times over). It gives what the window would have given: the
    // magic at the window's start, in a window of more than 8 bytes.
    {
        if (fseeko(file, static_cast<off_t>(nPos), SEEK_SET) != 0) return false;
        unsigned char pchStart[9];
        if (fread(pchStart, 1, sizeof(pchStart), file) == sizeof(pchStart) &&
            memcmp(pchStart, pchMessageMagic, nMagic) == 0) {
            nPos += nMagic;
            return true;
        }
    }
    std::vector<unsigned char> vchWindow(IMPORT_WINDOW_BYTES);
    do {
        if (fseeko(file, static_cast<off_t>(nPos), SEEK_SET) != 0) return false;
        const size_t nRead = fread(vchWindow.data(), 1, vchWindow.size(), file);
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
            uint64_t nPos = 0;
            std::vector<char> vchRecord;
            // The blocks after the current one, read ahead so that their proof-of-work hashes are
            // computed together, a batch of the lanes at a time; each block is still checked and
            // processed in its turn, exactly as if it had been read then.
            std::deque<CReadAheadBlock> queueAhead;
            std::unique_ptr<CScryptLanesScratchpad> pscratchpad;
            const size_t nHashBatch = static_cast<size_t>(ScryptLanesBatch(ScryptLanesBestForm()));
            while (!fShutdownRequested && !blkdat.IsNull()) {
                if (!SeekNextBlockMagic(blkdat.Get(), nPos)) break;
                if (fseeko(blkdat.Get(), static_cast<off_t>(nPos), SEEK_SET) != 0) break;
                uint32_t nSize = 0;
                blkdat >> nSize;
                // A refused or broken record leaves nPos just after its magic: the next search
                // starts there, and the records after it are still found.
                if (nSize == 0 || nSize > MAX_BLOCK_SIZE) continue;
                // The block is read from its record's bytes only, so that a broken record cannot
                // swallow the records after it.
                while (!queueAhead.empty() && queueAhead.front().nRecordPos < nPos)
                    queueAhead.pop_front();
                CBlock block;
                if (!queueAhead.empty() && queueAhead.front().nRecordPos == nPos &&
                    queueAhead.front().nSize == nSize) {
                    block = std::move(queueAhead.front().block);
                    queueAhead.pop_front();
                } else {
                    queueAhead.clear();
                    vchRecord.resize(nSize);
                    try {
                        if (fread(vchRecord.data(), 1, nSize, blkdat.Get()) != nSize)
                            throw CStreamFailure("LoadExternalBlockFile() : record runs past the end");
                        CDataStream ssRecord(vchRecord.data(), vchRecord.data() + vchRecord.size(),
                                             SERIAL_DISK, CLIENT_VERSION_NUMBER);
                        ssRecord >> block;
                    } catch (const std::exception&) {
                        LogLoadError();
                        continue;
                    }
                    if (nHashBatch > 1) {
                        ReadAhead(blkdat.Get(), nPos + 4 + nSize, nHashBatch - 1, queueAhead, vchRecord);
                        std::vector<const CBlock*> vpBlocks{&block};
                        for (const CReadAheadBlock& ahead : queueAhead)
                            vpBlocks.push_back(&ahead.block);
                        if (!pscratchpad) pscratchpad = std::make_unique<CScryptLanesScratchpad>();
                        CBlock::ComputePoWHashes(vpBlocks, *pscratchpad);
                    }
                }
                if (ProcessBlock(nullptr, &block)) {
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
