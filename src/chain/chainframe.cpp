#include "chain/chainframe.h"

#include "chain/block.h"
#include "chain/blockfile.h"
#include "chain/blockindex.h"

#include <boost/filesystem.hpp>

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
        return "its block position lies outside the block files";
    const int64_t nLength = lengths.Length(pindex->nFile);
    if (nLength < 0 || int64_t(pindex->nBlockPos) + int64_t(BLOCK_HEADER_SIZE) > nLength)
        return "its block position lies outside the block files";
    return std::string();
}
