#ifndef SOLVENAR_COMPAT_THREADPRIORITY_H
#define SOLVENAR_COMPAT_THREADPRIORITY_H

// The scheduling priority of the calling thread: the lowest, for work that should only use idle
// processor time, and the normal one. On Linux a thread's priority is its own nice value; raising
// it again needs a privilege that a user's process normally lacks, so a raise may fail. Both
// report whether the change was made.

bool SetCurrentThreadPriorityLowest();
bool SetCurrentThreadPriorityNormal();

#endif // SOLVENAR_COMPAT_THREADPRIORITY_H
