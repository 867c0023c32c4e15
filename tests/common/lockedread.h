#ifndef SOLVENAR_TESTS_COMMON_LOCKEDREAD_H
#define SOLVENAR_TESTS_COMMON_LOCKEDREAD_H

#include "util/sync.h"

// A copy of the value of an expression over state that a lock guards, evaluated with that lock held,
// for a check between the code's own takes of the lock:
//     EXPECT_EQ(UNDER_LOCK(pnode->cs_addrQueue, pnode->vAddrQueued.size()), 1u);
// The lock is released before the check itself runs, so a failing check never holds it.
#define UNDER_LOCK(cs, ...)                                                                                  \
    ([&] {                                                                                                   \
        LOCK(cs);                                                                                            \
        return (__VA_ARGS__);                                                                                \
    }())

#endif // SOLVENAR_TESTS_COMMON_LOCKEDREAD_H
