#ifndef SOLVENAR_CHAIN_BLOCKINDEX_H
#define SOLVENAR_CHAIN_BLOCKINDEX_H

// The block index: one entry for every known block, keyed by block hash, each pointing at its
// parent. The index itself and the best chain it names are members of the chain state
// (chain/chainstate.h). Everything here is read and written with cs_main held, and nothing here
// takes it.

#include "chain/blockindexrecord.h"
#include "chain/chainlocator.h"
#include "chain/chainwork.h"
#include "crypto/bignum.h"
#include "util/uint256.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CBlock;
class CTransaction;

class CBlockIndexEntry
{
public:
    // The block's hash: the key under which the index holds the entry.
    uint256 hashBlock;
    // Parent entry (null only for the genesis block) and child on the best chain (null for the tip
    // and for every entry off the best chain).
    CBlockIndexEntry* pprev;
    CBlockIndexEntry* pnext;
    // Where the block is stored: block file number and byte position in that file.
    uint32_t nFile;
    uint32_t nBlockPos;
    // 0 for a block without a known parent, else the parent's height + 1.
    int32_t nHeight;
    // Header fields of the block (with nTime, nBits and nNonce below, in an order that leaves no
    // gap); the previous-block hash is the hash of pprev.
    int32_t nVersion;
    // Work of the whole chain ending here: 16 bytes for the work of any real chain.
    CChainWork bnChainWork;
    uint256 hashMerkleRoot;
    uint32_t nTime;
    uint32_t nBits;
    uint32_t nNonce;
    // Set by the start-up load's chain-work pass once bnChainWork holds the entry's work (it fills
    // what the field's alignment leaves over); not read elsewhere.
    bool fChainWorkSet = false;

    // Every field zero or null.
    CBlockIndexEntry();
    // The header fields of the block at the given place; links, height and work zero or null.
    CBlockIndexEntry(uint32_t nFileIn, uint32_t nBlockPosIn, const CBlock& block);

    const uint256& GetBlockHash() const { return hashBlock; }
    int64_t GetBlockTime() const { return static_cast<int64_t>(nTime); }

    // Work of this one block: 2^256 / (target + 1), 0 when the target is not positive.
    CBigNum GetBlockWork() const;
};

// The median of the times of the entry and its predecessors, at most 11 of them: the value at
// index count / 2 of the sorted times.
int64_t MedianPastBlockTime(const CBlockIndexEntry* pindex);

// The locator of the chain ending at the entry: its hash and its ancestors', the first twelve
// consecutive, then with gaps that double, always ending with hashGenesisBlock.
CChainLocator ChainLocatorFromEntry(const CBlockIndexEntry* pindex);

// The disk record of the entry, with the hashes of pprev and pnext (zero where null).
CBlockIndexRecord EntryToIndexRecord(const CBlockIndexEntry* pindex);

// Lock-time finality of a transaction; a height of 0 stands for the best height (nBestHeight) and a
// time of 0 for the network-adjusted time. With a height of 0 the caller holds cs_main (asserted).
bool IsFinalTx(const CTransaction& tx, int nBlockHeight = 0, int64_t nBlockTime = 0);


#endif // SOLVENAR_CHAIN_BLOCKINDEX_H
