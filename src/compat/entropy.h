#ifndef SOLVENAR_COMPAT_ENTROPY_H
#define SOLVENAR_COMPAT_ENTROPY_H

#include <cstddef>
#include <cstdint>

// A fine-grained, always-moving counter (the monotonic clock in nanoseconds).
int64_t ReadHighResolutionCounter();

// Fills up to nSize bytes of pch with changing system state (counters and statistics from /proc).
// Gives the number of bytes written; 0 when nothing could be read.
size_t ReadSystemPerformanceData(unsigned char* pch, size_t nSize);

#endif // SOLVENAR_COMPAT_ENTROPY_H
