#ifndef SOLVENAR_UTIL_CHECK_H
#define SOLVENAR_UTIL_CHECK_H

#include <cstdio>
#include <cstdlib>

// A breach of a precondition that guards memory or the chain's integrity stops the program in every
// build, whether or not assertions are compiled in.
[[noreturn]] inline void AlwaysAssertFailed(const char* expr, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: Assertion `%s' failed.\n", file, line, expr);
    std::abort();
}

#define ALWAYS_ASSERT(expr) ((expr) ? static_cast<void>(0) : AlwaysAssertFailed(#expr, __FILE__, __LINE__))

#endif // SOLVENAR_UTIL_CHECK_H
