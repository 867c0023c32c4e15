#ifndef SOLVENAR_CHAIN_CHAINFRAME_H
#define SOLVENAR_CHAIN_CHAINFRAME_H

// The frame of the best chain as the block index holds it: the links between its entries, their
// heights and the places of their blocks. The start-up load walks it from the tip to the genesis
// block before it trusts the chain; a damaged block-index record breaks it without any error of
// its own (an entry under a wrong hash leaves its real hash as an entry without a block).

#include <cstdint>
#include <map>
#include <string>

class uint256;

class CBlockIndexEntry;

// The lengths of the block files seen so far, so that a walk over many entries asks the file
// system once a file. A file that cannot be found has length -1.
class CBlockFileLengths
{
public:
    int64_t Length(uint32_t nFile);

private:
    std::map<uint32_t, int64_t> mapLength;
};

// What FindFrameFault says of an entry whose block position lies outside the block files.
inline constexpr const char* FRAME_FAULT_POSITION = "its block position lies outside the block files";

// What is wrong with the entry's place in the best chain that runs down from it, or the empty
// text when nothing is: the genesis entry (pindexGenesis) must stand at height 0; any other entry
// needs a predecessor that names it as its successor and stands one below it; and every entry's
// block position must leave room for a block header inside an existing block file. The block
// itself is not read.
std::string FindFrameFault(const CBlockIndexEntry* pindex, const CBlockIndexEntry* pindexGenesis,
                           CBlockFileLengths& lengths);

// Looks through the block files, from the first on, for the record of the block whose header hashes
// to hash (an entry whose stored position was damaged), and returns the position of its block. A
// header that hashes to the entry's hash is the block's: the caller still reads the whole block
// through the entry. False when no file holds it or a shutdown was requested; each file is read once.
bool FindBlockInBlockFiles(const uint256& hash, uint32_t& nFileRet, uint32_t& nBlockPosRet);

#endif // SOLVENAR_CHAIN_CHAINFRAME_H
