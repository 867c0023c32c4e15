// The network state of a fuzz target of the network layer or one above it: one for the whole
// process, installed before the first input.
#ifndef SOLVENAR_TESTS_FUZZ_FUZZNETSTATE_H
#define SOLVENAR_TESTS_FUZZ_FUZZNETSTATE_H

#include "net/netstate.h"

namespace fuzz {

inline void InstallNetState()
{
    // Never destroyed: the exit cleanup of the sockets walks it after the static destructors.
    static CNetState* pstate = new CNetState();
    ::InstallNetState(pstate);
}

} // namespace fuzz

#endif // SOLVENAR_TESTS_FUZZ_FUZZNETSTATE_H
