// The chain's settings, read once from the node's options and then only looked at.
#ifndef SOLVENAR_CHAIN_CHAINOPTIONS_H
#define SOLVENAR_CHAIN_CHAINOPTIONS_H

#include <cstdint>
#include <string>

// The default of -limitfreerelay: thousands of bytes of low-fee transactions per ten minutes that
// the limiter lets through in a steady state.
inline constexpr int64_t DEFAULT_LIMIT_FREE_RELAY = 15;

// Every option the chain layer acts on, with the value it takes when the option is not given.
// Numbers are kept as the option reader gives them (a value that is no number reads 0); the code
// that uses them converts them as it always did.
struct CChainOptions
{
    // -checklevel and -checkblocks: how thoroughly, and how many of the newest blocks (0: all), the
    // block index load verifies.
    int64_t nCheckLevel = 1;
    int64_t nCheckBlocks = 2500;
    // -testsafemode: the warnings for RPC read "test" (so that the safe mode can be tested).
    bool fTestSafeMode = false;
    // -limitfreerelay: the free-relay limiter's rate, in thousands of bytes per ten minutes.
    int64_t nLimitFreeRelay = DEFAULT_LIMIT_FREE_RELAY;
    // -blocknotify: the command run when the best block changes (empty: none).
    std::string strBlockNotify;
};

// The chain's options from the node's settings: the one place in the chain layer that reads them.
// Start-up calls it after its option rules are applied.
CChainOptions ReadChainOptions();

// The options the chain works with. Start-up sets them before any thread that uses the chain
// starts, and tests while no such thread runs; otherwise they are only read.
void SetChainOptions(CChainOptions options);
const CChainOptions& ChainOptions();

#endif // SOLVENAR_CHAIN_CHAINOPTIONS_H
