#ifndef SOLVENAR_TESTS_COMMON_FRESHCHAINSTATE_H
#define SOLVENAR_TESTS_COMMON_FRESHCHAINSTATE_H

// Every test of a program linked with freshchainstate.cpp runs on a chain state of its own, built
// before the test and destroyed after it, as a node that has loaded nothing has it.

#include "chain/chainstate.h"

// Replaces the test's chain state with a freshly built one (the old one is destroyed: its entries
// and pool go with it), as a process that has not started yet has it; with it, the wallet
// registry, the main wallet, the peer hooks, the clock override and the shutdown flags that the
// chain talks to are put back as such a process has them. Block files and databases stay where
// they are. A test calls it to start again from its files, as a restarted node does.
void StartFreshChainState();

#endif // SOLVENAR_TESTS_COMMON_FRESHCHAINSTATE_H
