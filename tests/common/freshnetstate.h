#ifndef SOLVENAR_TESTS_COMMON_FRESHNETSTATE_H
#define SOLVENAR_TESTS_COMMON_FRESHNETSTATE_H

// Every test of a program linked with freshnetstate.cpp (the network layer and those above it)
// runs on a network state of its own, built before the test and destroyed after it, as a node
// that has connected to nobody has it: no peer, no relayed payload, no ban, no clock sample.

#include "net/netstate.h"

// Replaces the test's network state with a freshly built one. The peers the old one listed are
// the test's to free (net/netstate.h).
void StartFreshNetState();

#endif // SOLVENAR_TESTS_COMMON_FRESHNETSTATE_H
