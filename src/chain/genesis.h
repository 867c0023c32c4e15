#ifndef SOLVENAR_CHAIN_GENESIS_H
#define SOLVENAR_CHAIN_GENESIS_H

// The genesis block: the first block of every chain of this network, the same on both networks.

#include "chain/block.h"
#include "util/uint256.h"

// The genesis block with its one transaction and its merkle tree built.
CBlock BuildGenesisBlock();

// The merkle root that the genesis block must have (its single transaction's hash).
uint256 GetGenesisMerkleRoot();

#endif // SOLVENAR_CHAIN_GENESIS_H
