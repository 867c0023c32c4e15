#ifndef SOLVENAR_INIT_CHAINLOAD_H
#define SOLVENAR_INIT_CHAINLOAD_H

#include "chain/chainstate.h"
#include "init/initerror.h"

// The block-index step of start-up: -loadblockindextest, the index load (a failure is collected,
// not fatal), a shutdown asked for meanwhile, and the inspection options -printblockindex,
// -printblocktree and -printblock. False when start-up ends here (nothing is shown to the user).
bool LoadChainStep(CStartupErrors& errors);

// Logs every block of the index whose hash text (64 lower-case hex digits) begins with the
// prefix, in the index's key order; the number of blocks printed.
int PrintMatchingBlocks(const std::string& strPrefix) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

#endif // SOLVENAR_INIT_CHAINLOAD_H
