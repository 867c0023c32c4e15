#ifndef SOLVENAR_CHAIN_BLOCKINDEXRECORD_H
#define SOLVENAR_CHAIN_BLOCKINDEXRECORD_H

// The disk form of a block-index entry, the value of a ("blockindex", block hash) record: the
// entry's lasting fields plus the hashes of its parent and of its child on the best chain.

#include "serialize/serialize.h"
#include "util/uint256.h"

#include <cstdint>

class CBlockIndexRecord
{
public:
    uint256 hashNext;   // child on the best chain; zero when there is none
    uint32_t nFile;     // block file number
    uint32_t nBlockPos; // position of the block in that file
    int32_t nHeight;

    // Block header
    int32_t nVersion;
    uint256 hashPrevBlock; // zero for the genesis block
    uint256 hashMerkleRoot;
    uint32_t nTime;
    uint32_t nBits;
    uint32_t nNonce;

    CBlockIndexRecord() { SetNull(); }

    void SetNull()
    {
        hashNext.SetNull();
        nFile = 0;
        nBlockPos = 0;
        nHeight = 0;
        nVersion = 0;
        hashPrevBlock.SetNull();
        hashMerkleRoot.SetNull();
        nTime = 0;
        nBits = 0;
        nNonce = 0;
    }

    // 128 bytes on disk: the stream version (not when hashing), then the fields in order.
    IMPLEMENT_SERIALIZE(if (!(nSerType & SERIAL_HASH)) READWRITE(nSerVersion); READWRITE(hashNext);
                        READWRITE(nFile); READWRITE(nBlockPos); READWRITE(nHeight); READWRITE(this->nVersion);
                        READWRITE(hashPrevBlock); READWRITE(hashMerkleRoot); READWRITE(nTime);
                        READWRITE(nBits); READWRITE(nNonce);)

    // The block's identity hash: double SHA-256 of the 80-byte header formed from the record.
    uint256 GetBlockHash() const;
};

#endif // SOLVENAR_CHAIN_BLOCKINDEXRECORD_H
