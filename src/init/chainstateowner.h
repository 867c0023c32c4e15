#ifndef SOLVENAR_INIT_CHAINSTATEOWNER_H
#define SOLVENAR_INIT_CHAINSTATEOWNER_H

// The node's one chain state (chain/chainstate.h) and its owner. Start-up creates and installs it
// before anything reads the chain; it lives until the process ends, after the shutdown: the RPC
// connection threads and the window are not joined by the shutdown, and may still ask about the
// chain while it runs.

// Creates the state and installs it, once; later calls do nothing.
void CreateNodeChainState();

#endif // SOLVENAR_INIT_CHAINSTATEOWNER_H
