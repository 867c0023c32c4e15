#include "chain/blockimport.h"

#include "chain/block.h"
#include "chain/blockindex.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "chain/processblock.h"
#include "script/transaction.h"
#include "serialize/streams.h"
#include "util/log.h"
#include "util/shutdown.h"
#include "util/sync.h"
#include "util/version.h"

#include <sys/types.h>

#include <cstring>
#include <exception>
#include <ios>
#include <vector>

namespace {

const size_t IMPORT_WINDOW_BYTES = 65536;

void LogLoadError()
{
    WriteDebugLog("%s() : Deserialize or I/O error caught during load\n",
                  "bool LoadExternalBlockFile(FILE*)");
}

} // namespace

bool SeekNextBlockMagic(FILE* file, uint64_t& nPos)
{
    const size_t nMagic = sizeof(pchMessageMagic);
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
        try {
            CAutoFile blkdat(fileIn, SERIAL_DISK, CLIENT_VERSION_NUMBER);
            uint64_t nPos = 0;
            std::vector<char> vchRecord;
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
                vchRecord.resize(nSize);
                CBlock block;
                try {
                    if (fread(vchRecord.data(), 1, nSize, blkdat.Get()) != nSize)
                        throw std::ios_base::failure("LoadExternalBlockFile() : record runs past the end");
                    CDataStream ssRecord(vchRecord.data(), vchRecord.data() + vchRecord.size(), SERIAL_DISK,
                                         CLIENT_VERSION_NUMBER);
                    ssRecord >> block;
                } catch (const std::exception&) {
                    LogLoadError();
                    continue;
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
