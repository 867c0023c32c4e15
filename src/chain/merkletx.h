#ifndef SOLVENAR_CHAIN_MERKLETX_H
#define SOLVENAR_CHAIN_MERKLETX_H

// A transaction that remembers the block it was found in and the merkle branch that links it to
// that block's merkle root, with its depth in the best chain and, for a coinbase, its maturity.
// The depth queries read the block index, so callers hold cs_main; one object is used by one
// thread at a time.

#include "chain/chainstate.h"
#include "chain/txdb.h"
#include "script/transaction.h"
#include "serialize/serialize.h"
#include "util/uint256.h"

#include <cstdint>
#include <vector>

class CBlock;
class CBlockIndexEntry;

// A wallet counts a coinbase as mature at this depth (the chain lets it be spent earlier).
inline constexpr int COINBASE_MATURITY_DEPTH = 50;

class CMerkleBranchTx : public CTransaction
{
public:
    // Hash of the block that holds the transaction; zero when none is known.
    uint256 hashBlock;
    // Sibling hashes from the transaction's leaf up to the root, lowest level first.
    std::vector<uint256> vMerkleBranch;
    // Index of the transaction in its block; -1 when not found.
    int32_t nPosInBlock;
    // The branch was found to lead to the block's merkle root. Not serialized; never cleared once
    // set.
    mutable bool fMerkleChecked;

    CMerkleBranchTx() { InitMerkleFields(); }
    CMerkleBranchTx(const CTransaction& txIn) : CTransaction(txIn) { InitMerkleFields(); }

    // The transaction's form, then hashBlock, the branch and nPosInBlock. A record read back starts
    // unchecked.
    IMPLEMENT_SERIALIZE(READWRITE(*static_cast<CTransaction*>(this)); READWRITE(hashBlock);
                        READWRITE(vMerkleBranch); READWRITE(nPosInBlock); if (fRead) fMerkleChecked = false;)

    // Links the transaction to the block that holds it: pblock, or when null the block that the
    // transaction index names (read from its block file). Sets hashBlock, nPosInBlock and the
    // branch and returns the depth of that block in the best chain; 0 when the transaction is not
    // indexed, the block cannot be read or does not hold the transaction.
    int SetMerkleBranch(const CBlock* pblock = nullptr) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

    // Confirmations: 1 in the best block, 0 when the block is unknown, off the best chain or the
    // branch does not lead to its root. On success pindexRet is the block's entry.
    int GetChainDepth(CBlockIndexEntry*& pindexRet) const EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

    // Blocks left until a coinbase counts as mature; 0 for any other transaction.
    int BlocksUntilMature() const EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

    // Hands the transaction to the memory pool through the given handle.
    bool SubmitToMemPool(CTxDB& txdb, bool fWithInputs);
    // The same with the inputs checked, through a read-only handle of its own.
    bool SubmitToMemPool();

private:
    void InitMerkleFields()
    {
        hashBlock.SetNull();
        vMerkleBranch.clear();
        nPosInBlock = -1;
        fMerkleChecked = false;
    }
};

// Confirmations of the block that holds the indexed transaction: 0 when its block header cannot be
// read or the block is not in the best chain.
int GetChainDepth(const CTxIndexRecord& txindex) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

#endif // SOLVENAR_CHAIN_MERKLETX_H
