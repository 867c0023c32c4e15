// The network state of a fuzz target of the network layer or one above it: one for the whole
// process, installed before the first input.
#ifndef SOLVENAR_TESTS_FUZZ_FUZZNETSTATE_H
#define SOLVENAR_TESTS_FUZZ_FUZZNETSTATE_H

#include "net/netstate.h"

namespace fuzz {

inline void InstallNetState()
{
    static CNetState state;
    ::InstallNetState(&state);
}

} // namespace fuzz

#endif // SOLVENAR_TESTS_FUZZ_FUZZNETSTATE_H
