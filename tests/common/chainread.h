#ifndef SOLVENAR_TESTS_COMMON_CHAINREAD_H
#define SOLVENAR_TESTS_COMMON_CHAINREAD_H

#include "chain/chainstate.h"
#include "common/lockedread.h"

// A copy of the value of an expression over the chain state (a read of its members, or a call that
// needs cs_main), evaluated with cs_main held, for a check between the node's own takes of the lock:
//     EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 90);
// The lock is released again before the check itself runs, so a failing check (or one that waits)
// never holds it.
#define UNDER_CS_MAIN(...) UNDER_LOCK(ChainState().cs_main, __VA_ARGS__)

#endif // SOLVENAR_TESTS_COMMON_CHAINREAD_H
