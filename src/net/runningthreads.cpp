/*
 * Defines one atomic counter for each index below THREAD_MAX, all starting at zero.
 */
#include "net/runningthreads.h"

std::atomic<int> vnRunningThreads[THREAD_MAX] = {};
