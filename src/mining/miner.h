#ifndef SOLVENAR_MINING_MINER_H
#define SOLVENAR_MINING_MINER_H

// The built-in miner: one thread per processor (or as many as -genproclimit allows), each building
// a block template, hashing its header with scrypt while stepping the nonce, and handing a block
// that meets its target to CheckMinedBlock. The threads run at the lowest priority and end when
// mining is switched off, the node shuts down, or more of them run than the limit allows.

#include <atomic>
#include <cstdint>

class CWallet;

// Mining wanted; written only by SetGenerateState, polled by every miner thread.
extern std::atomic<bool> fGenerateBlocks;
// -genproclimit at the last SetGenerateState (-1: no limit), and whether it is not -1.
extern std::atomic<int32_t> nMinerThreadLimit;
extern std::atomic<bool> fMinerThreadLimit;

// Switches mining on or off. Reads -genproclimit (0 switches mining off); with fGenerate it starts
// as many threads on pwallet as processors (at least 1, at most the limit) minus those running,
// logging "%d processors" and "Starting %d TalvernMiner threads". A thread that cannot be created
// is logged and skipped.
void SetGenerateState(bool fGenerate, CWallet* pwallet);

// The number of processors that SetGenerateState counts: the system's, or when a test has set one,
// that one (0 goes back to the system's).
int GetMinerProcessorCount();
void SetMinerProcessorCountForTest(int nCount);
// For tests: each pass hashes only the last nNonces (1 to 255) nonces before the next multiple of 256,
// so that the threads reach their end checks often; 0 goes back to whole passes.
void SetMinerPassNoncesForTest(uint32_t nNonces);

// Miner threads running now.
int GetMinerThreadCount();

// Has the network start switch the miners of pwallet on or off from -gen.
void InstallMinerStarter(CWallet* pwallet);

#endif // SOLVENAR_MINING_MINER_H
