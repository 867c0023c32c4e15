#include "chain/blockimport.h"

#include "chain/block.h"
#include "chain/blockindex.h"
#include "chain/chainparams.h"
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
#include <vector>

namespace {

const size_t IMPORT_WINDOW_BYTES = 65536;

} // namespace

bool SeekNextBlockMagic(FILE* file, uint64_t& nPos)
{
    const size_t nMagic = sizeof(pchMessageMagic);
    std::vector<unsigned char> vchWindow(IMPORT_WINDOW_BYTES);
    do {
        if (fseeko(file, static_cast<off_t>(nPos), SEEK_SET) != 0) return false;
        const size_t nRead = fread(vchWindow.data(), 1, vchWindow.size(), file);
        if (nRead <= 8) return false;
        const void* pFound = memchr(vchWindow.data(), pchMessageMagic[0], nRead + 1 - nMagic);
        if (pFound) {
            const size_t nOffset = static_cast<const unsigned char*>(pFound) - vchWindow.data();
            if (memcmp(pFound, pchMessageMagic, nMagic) == 0) {
                nPos += nOffset + nMagic;
                return true;
            }
            nPos += nOffset + 1;
        } else {
            // The last bytes of a window may begin a magic that the next window completes.
            nPos += vchWindow.size() - nMagic + 1;
        }
    } while (!fShutdownRequested);
    return true;
}

bool LoadExternalBlockFile(FILE* fileIn)
{
    int nLoaded = 0;
    {
        LOCK(cs_main);
        try {
            CAutoFile blkdat(fileIn, SERIAL_DISK, CLIENT_VERSION_NUMBER);
            uint64_t nPos = 0;
            while (!fShutdownRequested && !blkdat.IsNull()) {
                if (!SeekNextBlockMagic(blkdat.Get(), nPos)) break;
                if (fseeko(blkdat.Get(), static_cast<off_t>(nPos), SEEK_SET) != 0) break;
                uint32_t nSize = 0;
                blkdat >> nSize;
                if (nSize > 0 && nSize <= MAX_BLOCK_SIZE) {
                    CBlock block;
                    blkdat >> block;
                    if (ProcessBlock(nullptr, &block)) {
                        nLoaded++;
                        nPos += 4 + nSize;
                    }
                }
                if (!blkdat.good()) break;
            }
        } catch (const std::exception&) {
            WriteDebugLog("%s() : Deserialize or I/O error caught during load\n",
                          "bool LoadExternalBlockFile(FILE*)");
        }
    }
    WriteDebugLog("Loaded %i blocks from external file\n", nLoaded);
    return nLoaded > 0;
}
