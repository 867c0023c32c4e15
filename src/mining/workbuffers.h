#ifndef SOLVENAR_MINING_WORKBUFFERS_H
#define SOLVENAR_MINING_WORKBUFFERS_H

// The buffers that outside miners speaking getwork or getworkex receive instead of a serialized
// header: "data", the 80-byte header with SHA-256 padding to two message blocks, every 32-bit word
// byte-swapped; "hash1", the padded block of a second SHA-256 over a 32-byte hash, swapped the
// same way; and "midstate", the SHA-256 state after the first 64 bytes of the header. The proof
// of work itself is the scrypt hash of the header; midstate and hash1 only serve SHA-256 clients.

#include <cstddef>
#include <cstdint>

class CBlock;

// Bytes of the three buffers.
inline constexpr size_t WORK_DATA_SIZE = 128;
inline constexpr size_t WORK_HASH1_SIZE = 64;
inline constexpr size_t WORK_MIDSTATE_SIZE = 32;

// The SHA-256 chaining values before the first block.
extern const uint32_t SHA256_INITIAL_STATE[8];

// Pads the nLength message bytes at the start of pBuffer as SHA-256 does: a 0x80 byte, zeros, and
// nLength * 8 as a 32-bit big-endian number in the last four bytes of the padded area. Returns the
// number of 64-byte blocks, 1 + (nLength + 8) / 64; pBuffer must have room for all of them.
unsigned int PadSha256Blocks(unsigned char* pBuffer, size_t nLength);

// One SHA-256 compression of the 64-byte block pInput from the chaining state pInitial into
// pState (host-order words). Each 32-bit word of pInput is byte-swapped first, so pInput is given
// in the swapped form of the work buffers.
void Sha256TransformBlock(uint32_t pState[8], const unsigned char pInput[64], const uint32_t pInitial[8]);

// The three buffers of the block's header. pMidstate holds the state words H0..H7 little-endian.
void BuildHashBuffers(const CBlock& block, unsigned char pMidstate[WORK_MIDSTATE_SIZE],
                      unsigned char pData[WORK_DATA_SIZE], unsigned char pHash1[WORK_HASH1_SIZE]);

// Reverses the bytes of each of the nWords 32-bit words at p, in place.
void ByteSwapWords(unsigned char* p, size_t nWords);

#endif // SOLVENAR_MINING_WORKBUFFERS_H
