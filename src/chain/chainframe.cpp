#include "chain/chainframe.h"

#include "chain/block.h"
#include "chain/blockfile.h"
#include "chain/blockimport.h"
#include "chain/blockindex.h"
#include "crypto/hash.h"
#include "util/endian.h"
#include "util/shutdown.h"
#include "util/uint256.h"

#include <boost/filesystem.hpp>

#include <cstdio>
#include <limits>
#include <memory>
#include <system_error>

int64_t CBlockFileLengths::Length(uint32_t nFile)
{
    auto it = mapLength.find(nFile);
    if (it != mapLength.end()) return it->second;
    int64_t nLength = -1;
    const boost::filesystem::path path = GetBlockFilePath(nFile);
    if (!path.empty()) {
        boost::system::error_code ec;
        const boost::uintmax_t nSize = boost::filesystem::file_size(path, ec);
        if (!ec) nLength = static_cast<int64_t>(nSize);
    }
    mapLength.emplace(nFile, nLength);
    return nLength;
}

std::string FindFrameFault(const CBlockIndexEntry* pindex, const CBlockIndexEntry* pindexGenesis,
                           CBlockFileLengths& lengths)
{
    if (pindex == pindexGenesis) {
        if (pindex->nHeight != 0) return "the genesis block is not at height 0";
    } else if (!pindex->pprev) {
        return "it has no predecessor but is not the genesis block";
    } else if (pindex->pprev->pnext != pindex) {
        return "its predecessor does not name it as its successor";
    } else if (pindex->nHeight != pindex->pprev->nHeight + 1) {
        return "its height is not one above its predecessor's";
    }
    // A record is the network magic and the size (8 bytes), then the block, header first.
    if (pindex->nFile == 0 || pindex->nFile == 0xFFFFFFFF || pindex->nBlockPos < 8)
        return FRAME_FAULT_POSITION;
    const int64_t nLength = lengths.Length(pindex->nFile);
    if (nLength < 0 || int64_t(pindex->nBlockPos) + int64_t(BLOCK_HEADER_SIZE) > nLength)
        return FRAME_FAULT_POSITION;
    return std::string();
}

bool FindBlockInBlockFiles(const uint256& hash, uint32_t& nFileRet, uint32_t& nBlockPosRet)
{
    for (uint32_t nFile = 1; nFile < 0xFFFFFFFF && !fShutdownRequested; nFile++) {
        const boost::filesystem::path path = GetBlockFilePath(nFile);
        boost::system::error_code ec;
        if (path.empty() || !boost::filesystem::exists(path, ec)) return false;
        std::unique_ptr<FILE, int (*)(FILE*)> file(OpenBlockFile(nFile, 0, "rb"), &fclose);
        if (!file) continue;
        // Every magic starts a candidate record: its size, then the header. A record that is not
        // the one looked for is stepped over whole when its size is one a block can have, so that
        // the search goes from record to record; otherwise it goes on just after the magic.
        uint64_t nPos = 0;
        while (SeekNextBlockMagic(file.get(), nPos) && !fShutdownRequested) {
            const uint64_t nBlockPos = nPos + 4;
            if (nBlockPos > std::numeric_limits<uint32_t>::max()) break;
            unsigned char pchRecord[4 + BLOCK_HEADER_SIZE];
            if (fseeko(file.get(), static_cast<off_t>(nPos), SEEK_SET) != 0 ||
                fread(pchRecord, 1, sizeof(pchRecord), file.get()) != sizeof(pchRecord))
                break;
            const unsigned char* pchHeader = pchRecord + 4;
            if (DoubleSha256(pchHeader, pchHeader + BLOCK_HEADER_SIZE) == hash) {
                nFileRet = nFile;
                nBlockPosRet = static_cast<uint32_t>(nBlockPos);
                return true;
            }
            const uint32_t nSize = ReadLittleEndian32(pchRecord);
            if (nSize >= BLOCK_HEADER_SIZE && nSize <= MAX_BLOCK_SIZE) nPos = nBlockPos + nSize;
        }
    }
    return false;
}
