#ifndef SOLVENAR_SCRIPT_SCRIPTASSERT_H
#define SOLVENAR_SCRIPT_SCRIPTASSERT_H

#include "serialize/serialize.h"

// A caller's breach of a precondition that keeps a read inside a vector: it stops the program in
// every build, whether or not assertions are compiled in.
#define SCRIPT_ASSERT(expr)                                                                                  \
    ((expr) ? static_cast<void>(0) : SerializeAssertionFailed(#expr, __FILE__, __LINE__))

#endif // SOLVENAR_SCRIPT_SCRIPTASSERT_H
