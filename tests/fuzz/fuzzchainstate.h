// The chain state of a fuzz target of the chain layer or one above it: one for the whole process,
// installed before the first input.
#ifndef SOLVENAR_TESTS_FUZZ_FUZZCHAINSTATE_H
#define SOLVENAR_TESTS_FUZZ_FUZZCHAINSTATE_H

#include "chain/chainstate.h"

namespace fuzz {

inline void InstallChainState()
{
    static CChainState state;
    ::InstallChainState(&state);
}

} // namespace fuzz

#endif // SOLVENAR_TESTS_FUZZ_FUZZCHAINSTATE_H
