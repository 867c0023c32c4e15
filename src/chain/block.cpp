/*
 * Turns a block's header into its two hashes, builds and walks its merkle tree, and runs the
 * checks that need no chain state. Both hashes start from the bytes GetHeaderBytes lays out. The
 * scrypt hash is remembered with its header, so a batch run through ComputePoWHashes spares
 * CheckBlock that work later. BuildMerkleTree fills vMerkleTree, ExtractMerkleBranch reads
 * siblings out of it, and EvaluateMerkleBranch folds them back into a root. Const methods write
 * these remembered values without taking a lock, so threads sharing one block must serialise even
 * const calls.
 */
#include "chain/block.h"

#include "chain/pow.h"
#include "crypto/hash.h"
#include "crypto/scrypt.h"
#include "crypto/scryptlanes.h"
#include "util/log.h"
#include "util/time.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

void CBlock::GetHeaderBytes(unsigned char pchHeader[BLOCK_HEADER_SIZE]) const
{
    // The serialized header: every field in its in-memory (little-endian) bytes.
    unsigned char* p = pchHeader;
    // The order must match the READWRITE order in the class, and 4 + 32 + 32 + 4 + 4 + 4 fills the
    // 80 bytes exactly.
    std::memcpy(p, &nVersion, 4);
    p += 4;
    std::memcpy(p, hashPrevBlock.begin(), 32);
    p += 32;
    std::memcpy(p, hashMerkleRoot.begin(), 32);
    p += 32;
    std::memcpy(p, &nTime, 4);
    p += 4;
    std::memcpy(p, &nBits, 4);
    p += 4;
    std::memcpy(p, &nNonce, 4);
}

// Nothing is remembered here: each call hashes the header again, so a caller needing the value
// repeatedly should keep it.
uint256 CBlock::GetHash() const
{
    unsigned char pchHeader[BLOCK_HEADER_SIZE];
    GetHeaderBytes(pchHeader);
    return DoubleSha256(pchHeader, pchHeader + BLOCK_HEADER_SIZE);
}

uint256 CBlock::GetPoWHash() const
{
    unsigned char pchHeader[BLOCK_HEADER_SIZE];
    GetHeaderBytes(pchHeader);
    if (fPoWHashKnown && std::memcmp(pchHeader, pchPoWHeader, BLOCK_HEADER_SIZE) == 0) return hashPoW;
    // The 32 output bytes are the number's bytes from the least significant one, like every hash.
    uint256 hash;
    ScryptHash(pchHeader, hash.begin());
    std::memcpy(pchPoWHeader, pchHeader, BLOCK_HEADER_SIZE);
    hashPoW = hash;
    fPoWHashKnown = true;
    return hash;
}

void CBlock::ComputePoWHashes(const std::vector<const CBlock*>& vpBlocks, CScryptLanesScratchpad& scratchpad)
{
    // Entry i of vpPending owns row i of vHeaders and vHashes; HashPending empties the list, so
    // the next batch starts again at row 0.
    std::vector<const CBlock*> vpPending;
    unsigned char vHeaders[SCRYPT_LANES][BLOCK_HEADER_SIZE];
    unsigned char vHashes[SCRYPT_LANES][32];
    const auto HashPending = [&] {
        if (vpPending.empty()) return;
        const int nCount = static_cast<int>(vpPending.size());
        ScryptHashLanes(&vHeaders[0][0], &vHashes[0][0], nCount, scratchpad.get());
        for (int i = 0; i < nCount; i++) {
            const CBlock& block = *vpPending[i];
            std::memcpy(block.pchPoWHeader, vHeaders[i], BLOCK_HEADER_SIZE);
            std::memcpy(block.hashPoW.begin(), vHashes[i], 32);
            block.fPoWHashKnown = true;
        }
        vpPending.clear();
    };
    for (const CBlock* pblock : vpBlocks) {
        // The header goes into the next free row before it is known to be needed. A skipped block
        // does not claim the row, and the next block overwrites it. The row exists because a full
        // batch is hashed as soon as it fills.
        unsigned char* pchHeader = vHeaders[vpPending.size()];
        pblock->GetHeaderBytes(pchHeader);
        if (pblock->fPoWHashKnown && std::memcmp(pchHeader, pblock->pchPoWHeader, BLOCK_HEADER_SIZE) == 0)
            continue;
        vpPending.push_back(pblock);
        if (vpPending.size() == SCRYPT_LANES) HashPending();
    }
    // The last batch may be only partly filled; with nothing pending this returns at once.
    HashPending();
}

uint256 CBlock::BuildMerkleTree() const
{
    vMerkleTree.clear();
    // Rounding up odd levels can take the tree past twice the leaves: 5 transactions need 5 + 3 +
    // 2 + 1 = 11 entries.
    vMerkleTree.reserve(vtx.size() * 2 + 16);
    for (const CTransaction& tx : vtx)
        vMerkleTree.push_back(tx.GetHash());
    // Index where the current level starts. With 3 transactions the leaves are entries 0 to 2, the
    // next level 3 and 4, and the root 5.
    size_t j = 0;
    for (size_t nSize = vtx.size(); nSize > 1; nSize = (nSize + 1) / 2) {
        for (size_t i = 0; i < nSize; i += 2) {
            // The last hash of an odd level is paired with itself: for i = 2 of 3, min(3, 2) gives
            // 2.
            size_t i2 = std::min(i + 1, nSize - 1);
            // Copies: push_back may move the tree while it reads from it.
            uint256 a = vMerkleTree[j + i];
            uint256 b = vMerkleTree[j + i2];
            vMerkleTree.push_back(DoubleSha256Concat(a.begin(), a.end(), b.begin(), b.end()));
        }
        j += nSize;
    }
    // With a single transaction the loop never runs, and the root is that transaction's hash.
    return vMerkleTree.empty() ? uint256() : vMerkleTree.back();
}

std::vector<uint256> CBlock::ExtractMerkleBranch(int nIndex) const
{
    // Only an empty tree is built here, so after a change to vtx the caller must run
    // BuildMerkleTree first. nIndex must be a valid position in vtx.
    if (vMerkleTree.empty()) BuildMerkleTree();
    std::vector<uint256> vMerkleBranch;
    size_t j = 0;
    for (size_t nSize = vtx.size(); nSize > 1; nSize = (nSize + 1) / 2) {
        // Flipping the low bit gives the sibling. Index 2 of 3 gives 3, clamped to 2, so the
        // branch holds the leaf's own hash, as the tree paired it.
        size_t i = std::min(static_cast<size_t>(nIndex ^ 1), nSize - 1);
        vMerkleBranch.push_back(vMerkleTree[j + i]);
        nIndex >>= 1;
        j += nSize;
    }
    return vMerkleBranch;
}

uint256 CBlock::EvaluateMerkleBranch(uint256 hash, const std::vector<uint256>& vMerkleBranch, int nIndex)
{
    if (nIndex == -1) return uint256();
    for (const uint256& otherside : vMerkleBranch) {
        // A set low bit means the hash is the right-hand one of its pair at this level. Index 2 is
        // hashed on the left first, then, as index 1, on the right.
        if (nIndex & 1)
            hash = DoubleSha256Concat(otherside.begin(), otherside.end(), hash.begin(), hash.end());
        else
            hash = DoubleSha256Concat(hash.begin(), hash.end(), otherside.begin(), otherside.end());
        nIndex >>= 1;
    }
    return hash;
}

// The size test must stay first, since the coinbase test reads vtx[0]. Points add to what nPenalty
// already holds; it is not reset here.
bool CBlock::CheckBlock() const
{
    // 1. size limits (the transaction count first, so that a huge vector is not sized at all)
    if (vtx.empty() || vtx.size() > MAX_BLOCK_SIZE ||
        SerializedSize(*this, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER) > MAX_BLOCK_SIZE) {
        nPenalty += 100;
        return LogError("CheckBlock() : size limits failed");
    }

    // 2. proof of work
    if (!CheckProofOfWork(GetPoWHash(), nBits)) {
        nPenalty += 50;
        return LogError("CheckBlock() : proof of work failed");
    }

    // 3. time (no points: the sender's clock may simply be wrong)
    if (GetBlockTime() > GetNetworkTime() + MAX_BLOCK_TIME_AHEAD)
        return LogError("CheckBlock() : block timestamp too far in the future");

    // 4. and 5. exactly one coinbase, in front
    if (!vtx[0].IsCoinbase()) {
        nPenalty += 100;
        return LogError("CheckBlock() : first tx is not coinbase");
    }
    for (size_t i = 1; i < vtx.size(); i++) {
        if (vtx[i].IsCoinbase()) {
            nPenalty += 100;
            return LogError("CheckBlock() : more than one coinbase");
        }
    }

    // 6. every transaction on its own
    for (const CTransaction& tx : vtx) {
        if (!tx.CheckTransaction()) {
            nPenalty += tx.nPenalty;
            return LogError("CheckBlock() : CheckTransaction failed");
        }
    }

    // 7. no transaction twice
    std::set<uint256> setHashes;
    for (const CTransaction& tx : vtx)
        setHashes.insert(tx.GetHash());
    // The merkle root cannot replace this test: because odd levels repeat their last hash, the
    // lists a, b, c and a, b, c, c have the same root.
    if (setHashes.size() != vtx.size()) {
        nPenalty += 100;
        return LogError("CheckBlock() : duplicate transaction");
    }

    // 8. signature operations of the whole block
    unsigned int nSigOps = 0;
    for (const CTransaction& tx : vtx)
        nSigOps += tx.GetBasicSigOpCount();
    if (nSigOps > MAX_BLOCK_SIGOPS) {
        nPenalty += 100;
        return LogError("CheckBlock() : out-of-bounds SigOpCount");
    }

    // 9. the header commits to exactly these transactions
    if (hashMerkleRoot != BuildMerkleTree()) {
        nPenalty += 100;
        return LogError("CheckBlock() : hashMerkleRoot mismatch");
    }

    return true;
}

void CBlock::Print() const
{
    // GetPoWHash runs scrypt here unless the hash is already remembered for this header.
    WriteDebugLog(
        "CBlock(hash=%s, PoW=%s, ver=%d, hashPrevBlock=%s, hashMerkleRoot=%s, nTime=%u, nBits=%08x, "
        "nNonce=%u, vtx=%d)\n",
        GetHash().ToHexPrefix(20).c_str(), GetPoWHash().ToHexPrefix(20).c_str(), nVersion,
        hashPrevBlock.ToHexPrefix(20).c_str(), hashMerkleRoot.ToHexPrefix(10).c_str(), nTime, nBits, nNonce,
        static_cast<int>(vtx.size()));
    for (const CTransaction& tx : vtx) {
        WriteDebugLog("  ");
        WriteDebugLog("%s", tx.ToString().c_str());
    }
    // Shows the tree as last built, and nothing when none has been built; printing does not build
    // it.
    WriteDebugLog("  vMerkleTree: ");
    for (const uint256& hash : vMerkleTree)
        WriteDebugLog("%s ", hash.ToHexPrefix(10).c_str());
    WriteDebugLog("\n");
}
