/*
 * Lays out a block header and a 32-byte hash slot as padded SHA-256 input for outside miners.
 * BuildHashBuffers pads both in one zeroed work area, swaps every word of it and only then
 * computes the midstate, because Sha256TransformBlock expects swapped input and swaps it back in a
 * copy of its own.
 */
#include "mining/workbuffers.h"

#include "chain/block.h"

#include <cstring>
#include <utility>

#include <openssl/sha.h>

const uint32_t SHA256_INITIAL_STATE[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

void ByteSwapWords(unsigned char* p, size_t nWords)
{
    for (size_t i = 0; i < nWords; i++, p += 4) {
        std::swap(p[0], p[3]);
        std::swap(p[1], p[2]);
    }
}

unsigned int PadSha256Blocks(unsigned char* pBuffer, size_t nLength)
{
    // The 8 is the room kept for the length field: 55 bytes still fit one block, 56 need two, and
    // the 80-byte header gives 1 + 88 / 64 = 2.
    const unsigned int nBlocks = static_cast<unsigned int>(1 + (nLength + 8) / 64);
    unsigned char* pEnd = pBuffer + 64 * size_t(nBlocks);
    // Zeroing comes first, as it would wipe the 0x80 marker and the length written below.
    std::memset(pBuffer + nLength, 0, static_cast<size_t>(pEnd - (pBuffer + nLength)));
    pBuffer[nLength] = 0x80;
    const uint32_t nBits = static_cast<uint32_t>(nLength * 8);
    pEnd[-4] = static_cast<unsigned char>(nBits >> 24);
    pEnd[-3] = static_cast<unsigned char>(nBits >> 16);
    pEnd[-2] = static_cast<unsigned char>(nBits >> 8);
    pEnd[-1] = static_cast<unsigned char>(nBits);
    return nBlocks;
}

void Sha256TransformBlock(uint32_t pState[8], const unsigned char pInput[64], const uint32_t pInitial[8])
{
    unsigned char block[64];
    std::memcpy(block, pInput, 64);
    ByteSwapWords(block, 16);

    // A context whose chaining state is the given one, fed exactly one block: the compression runs
    // as the block fills the buffer, and nothing of the padding is ever hashed.
    SHA256_CTX ctx;
    SHA256_Init(&ctx);
    for (int i = 0; i < 8; i++)
        ctx.h[i] = pInitial[i];
    SHA256_Update(&ctx, block, sizeof(block));
    for (int i = 0; i < 8; i++)
        pState[i] = ctx.h[i];
}

void BuildHashBuffers(const CBlock& block, unsigned char pMidstate[WORK_MIDSTATE_SIZE],
                      unsigned char pData[WORK_DATA_SIZE], unsigned char pHash1[WORK_HASH1_SIZE])
{
    // The header (80 bytes and room for its padding), then a 32-byte hash and room for its padding.
    unsigned char work[240] = {};
    unsigned char* pHeader = work;
    // The padded header takes 128 bytes, so the hash slot at 144 is clear of it, and its 64-byte
    // block ends at 208, inside the 240.
    unsigned char* pHash = work + 144;
    block.GetHeaderBytes(pHeader);

    PadSha256Blocks(pHeader, BLOCK_HEADER_SIZE);
    PadSha256Blocks(pHash, 32);
    ByteSwapWords(work, sizeof(work) / 4);

    uint32_t state[8];
    Sha256TransformBlock(state, work, SHA256_INITIAL_STATE);
    for (int k = 0; k < 8; k++) {
        pMidstate[4 * k] = static_cast<unsigned char>(state[k]);
        pMidstate[4 * k + 1] = static_cast<unsigned char>(state[k] >> 8);
        pMidstate[4 * k + 2] = static_cast<unsigned char>(state[k] >> 16);
        pMidstate[4 * k + 3] = static_cast<unsigned char>(state[k] >> 24);
    }
    std::memcpy(pData, work, WORK_DATA_SIZE);
    std::memcpy(pHash1, pHash, WORK_HASH1_SIZE);
}
