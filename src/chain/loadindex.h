#ifndef SOLVENAR_CHAIN_LOADINDEX_H
#define SOLVENAR_CHAIN_LOADINDEX_H

// Start-up of the chain: the block index is loaded from the block-index database and its newest
// blocks checked, or, in an empty data directory, the genesis block is written and indexed. Runs
// before the node's threads start, so it takes no lock.

#include <string>

#include "chain/chainstate.h"

class CTxDB;

// Selects the test network's parameters under -testnet, loads the index and, when it is empty and
// fAllowNew is set, creates the genesis block. False when the index cannot be loaded, when it is
// empty and fAllowNew is off, or when the genesis block cannot be stored.
bool LoadBlockIndex(bool fAllowNew = true);

// Loads the block-index records into mapBlockIndex, sets the chain work of every entry and the
// chain globals, connects a stored branch with more work than the tip (left behind by a process
// that ended before its tip moved; one that fails to connect is recorded invalid), then checks the newest blocks of the best chain ("-checkblocks", default 2500) at
// the thoroughness of "-checklevel" (default 1), after the frame of the whole best chain down to
// the genesis block (links, heights, block positions). When a check fails, or a block of the range
// cannot be read, the best chain is moved back below the oldest fault, and the heights and the
// reason are logged and kept for GetChainLoadNotice (the branch left behind stays stored, so a
// later start that connects it again finds the same fault);
// false when that move fails (as when a block above the fault cannot be read, or the chain has no
// sound part to go back to) or when the index cannot be loaded.
bool LoadBlockIndexFromDB(CTxDB& txdb) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

// What the last load found wrong with the best chain and what it did (a "Warning: ..." text when
// the chain was moved back, an "Error: ..." text when it could not be); empty when the chain was
// sound. Start-up shows it to the user.
const std::string& GetChainLoadNotice();

// Logs the whole block tree: one line per block, side branches indented by columns of "| ", the
// best chain in the leftmost column.
void PrintBlockTree() EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

#endif // SOLVENAR_CHAIN_LOADINDEX_H
