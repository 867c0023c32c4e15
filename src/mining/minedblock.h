#ifndef SOLVENAR_MINING_MINEDBLOCK_H
#define SOLVENAR_MINING_MINEDBLOCK_H

// A solved block on its way into the chain, from the built-in miner or an outside miner.

class CBlock;
class CReserveKey;
class CWallet;

// True when the block's scrypt hash meets its target, the block still builds on the best tip and
// the chain accepts it. A hash above the target returns false without a message. A stale block
// logs "TalvernMiner : generated block is stale" and leaves the key reserved; otherwise the key is
// kept for good, the wallet's request count for the block is set to 0 and the block goes to
// ProcessBlock ("TalvernMiner : ProcessBlock, block not accepted" when refused). Takes cs_main,
// then the wallet's cs_wallet.
bool CheckMinedBlock(const CBlock& block, CWallet* pwallet, CReserveKey& reservekey);

#endif // SOLVENAR_MINING_MINEDBLOCK_H
