#ifndef SOLVENAR_CHAIN_BLOCKIMPORT_H
#define SOLVENAR_CHAIN_BLOCKIMPORT_H

// Import of blocks from a file in the block-file format (-loadblock): records of the network
// magic, a 4-byte size and the block, possibly with junk or broken records between them.

#include <cstdint>
#include <cstdio>

// Searches the file from nPos on for the network magic: a magic right at nPos is found by a look
// at the first 9 bytes alone; otherwise each byte is read once, in 64 KiB windows that overlap by
// the magic's length less one. False at the end of the data (a window of 8 bytes or
// fewer); true with nPos just after the magic, or, when a shutdown was requested during the search,
// where the search stood. Positions are 64-bit: files may pass 4 GiB.
bool SeekNextBlockMagic(FILE* file, uint64_t& nPos);

// Hands every block of the file to ProcessBlock (no sending peer) under cs_main. A record that is
// refused or broken (its size out of range, its bytes past the end of the file or not a block) is
// skipped, with a log line when it cannot be read, and the search for the next magic goes on after
// its magic. Takes ownership of the handle and closes it. True when at least one block was loaded.
bool LoadExternalBlockFile(FILE* fileIn);

#endif // SOLVENAR_CHAIN_BLOCKIMPORT_H
