#ifndef SOLVENAR_CHAIN_BLOCK_H
#define SOLVENAR_CHAIN_BLOCK_H

// A block: the 80-byte header and the transactions it commits to through its merkle root, with the
// checks that need nothing but the block itself.

#include "script/transaction.h"
#include "serialize/serialize.h"
#include "util/uint256.h"

#include <cstdint>
#include <vector>

// Bytes of a block header: version, previous hash, merkle root, time, bits, nonce.
inline constexpr unsigned int BLOCK_HEADER_SIZE = 80;

// Most signature operations a block may hold (a block with exactly this many passes).
inline constexpr unsigned int MAX_BLOCK_SIGOPS = 20000;

class CScryptLanesScratchpad;

// How far ahead of the network time a block's time may lie, in seconds.
inline constexpr int64_t MAX_BLOCK_TIME_AHEAD = 2 * 60 * 60;

class CBlock
{
public:
    // header
    int32_t nVersion;
    uint256 hashPrevBlock;
    uint256 hashMerkleRoot;
    uint32_t nTime;
    uint32_t nBits;
    uint32_t nNonce;

    // the transactions; the first is the coinbase
    std::vector<CTransaction> vtx;

    // In memory only: the merkle tree as last built (level by level, the root last), and the
    // misbehaviour points that refused checks add up. Both change under const checks, like the
    // points of a transaction.
    mutable std::vector<uint256> vMerkleTree;
    mutable int32_t nPenalty;

private:
    // In memory only: the last proof-of-work hash computed and the 80 header bytes it is the hash
    // of. GetPoWHash uses it only while the header still has exactly those bytes, so a change of any
    // header field (the miner's and the work commands' nonce, time and merkle root) makes it compute
    // again; it is never read from or written to a stream.
    mutable unsigned char pchPoWHeader[BLOCK_HEADER_SIZE] = {};
    mutable uint256 hashPoW;
    mutable bool fPoWHashKnown = false;

public:
    CBlock() { SetNull(); }

    // With SERIAL_HASH or SERIAL_HEADER_ONLY the form ends after the header, both ways: a read then
    // leaves vtx empty.
    // clang-format off
    IMPLEMENT_SERIALIZE(
        READWRITE(this->nVersion);
        READWRITE(hashPrevBlock);
        READWRITE(hashMerkleRoot);
        READWRITE(nTime);
        READWRITE(nBits);
        READWRITE(nNonce);
        if (!(nSerType & (SERIAL_HASH | SERIAL_HEADER_ONLY)))
            READWRITE(vtx);
        else if (fRead)
            vtx.clear();
        if (fRead)
            vMerkleTree.clear();
    )
    // clang-format on

    // Back to the state of a new block: version 1, everything else zero or empty.
    void SetNull()
    {
        nVersion = 1;
        hashPrevBlock.SetNull();
        hashMerkleRoot.SetNull();
        nTime = 0;
        nBits = 0;
        nNonce = 0;
        vtx.clear();
        vMerkleTree.clear();
        nPenalty = 0;
        fPoWHashKnown = false;
    }

    // The 80 header bytes as they are serialized and hashed.
    void GetHeaderBytes(unsigned char pchHeader[BLOCK_HEADER_SIZE]) const;

    // The block's identity: double SHA-256 of the header.
    uint256 GetHash() const;

    // The proof-of-work hash: scrypt of the header. Used only against the target. Computed once per
    // header content: a second call on an unchanged header returns the remembered hash.
    uint256 GetPoWHash() const;

    // The proof-of-work hashes of several blocks computed together, in the lanes of
    // crypto/scryptlanes.h, each remembered on its block as GetPoWHash remembers it, so that the
    // blocks' own checks that follow find it. A block whose hash is already remembered for its header
    // is left as it is.
    static void ComputePoWHashes(const std::vector<const CBlock*>& vpBlocks,
                                 CScryptLanesScratchpad& scratchpad);

    int64_t GetBlockTime() const { return static_cast<int64_t>(nTime); }

    // Rebuilds vMerkleTree from vtx and returns the root (zero for a block without transactions).
    uint256 BuildMerkleTree() const;

    // The merkle branch of the transaction at nIndex, leaves first; builds the tree when there is
    // none yet. Empty for a block of one transaction.
    std::vector<uint256> ExtractMerkleBranch(int nIndex) const;

    // The root that a transaction hash and its branch lead to (zero for index -1).
    static uint256 EvaluateMerkleBranch(uint256 hash, const std::vector<uint256>& vMerkleBranch, int nIndex);

    // Every rule that can be tested on the block alone. The first rule that fails logs its reason,
    // adds its points to nPenalty and makes the result false. Leaves a freshly built merkle tree.
    bool CheckBlock() const;

    // Writes the block, its transactions and its merkle tree to the debug log.
    void Print() const;
};

#endif // SOLVENAR_CHAIN_BLOCK_H
