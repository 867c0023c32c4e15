/*
 * Hashes a record through a temporary CBlock holding its six header fields; hashNext, file
 * position and height play no part.
 */
#include "chain/blockindexrecord.h"

#include "chain/block.h"

uint256 CBlockIndexRecord::GetBlockHash() const
{
    CBlock block;
    block.nVersion = nVersion;
    block.hashPrevBlock = hashPrevBlock;
    block.hashMerkleRoot = hashMerkleRoot;
    block.nTime = nTime;
    block.nBits = nBits;
    block.nNonce = nNonce;
    return block.GetHash();
}
