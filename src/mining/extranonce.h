#ifndef SOLVENAR_MINING_EXTRANONCE_H
#define SOLVENAR_MINING_EXTRANONCE_H

// The extra nonce: every new piece of work gets a coinbase input script of its own (the block
// time, a counter and the coinbase flags), and so a merkle root of its own.

#include "script/script.h"

#include <cstdint>

class CBlock;
class CBlockIndexEntry;

// The coinbase input script for the time and extra nonce: a number push of nTime, a data push of
// nExtraNonce as a script number, then the bytes of scriptCoinbaseFlags.
CScript MakeCoinbaseScript(uint32_t nTime, uint32_t nExtraNonce);

// Gives the block's coinbase a new input script and the block a new merkle root. nExtraNonce is the
// caller's own counter: set to 0 first when the block's previous hash differs from the one
// remembered for the whole process (which then becomes the block's), then increased by 1. The
// remembered hash is shared by every caller under a lock of its own, so only the first caller to
// meet a new previous block resets its counter. pindexPrev is not used. The block must have a
// coinbase with an input.
void AdvanceExtraNonce(CBlock& block, const CBlockIndexEntry* pindexPrev, uint32_t& nExtraNonce);

#endif // SOLVENAR_MINING_EXTRANONCE_H
