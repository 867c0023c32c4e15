#ifndef SOLVENAR_INIT_CHAINSTATEOWNER_H
#define SOLVENAR_INIT_CHAINSTATEOWNER_H

// The node's one chain state (chain/chainstate.h) and its owner. Start-up creates and installs it
// before anything reads the chain; the shutdown destroys it after the network state, once every
// thread that asks about the chain has been joined (the node's threads, the miners, the JSON-RPC
// listener and its connections, the wallet's helper threads; the window has stopped its models
// before) and the wallet is gone. When one of those threads missed its deadline, the state is kept
// to the end of the process instead and never freed.

// Creates the state and installs it, once; later calls do nothing.
void CreateNodeChainState();

// Uninstalls and destroys the state CreateNodeChainState made, which frees the index entries; a
// later ChainState() stops the program instead of reading freed memory. Only once no thread uses
// the state any more; nothing when this owner holds none.
void DestroyNodeChainState();

#endif // SOLVENAR_INIT_CHAINSTATEOWNER_H
