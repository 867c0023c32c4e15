#ifndef SOLVENAR_UTIL_THREADNAME_H
#define SOLVENAR_UTIL_THREADNAME_H

// Names the calling thread for debuggers and process listings (the kernel keeps 15 characters).
void SetThreadName(const char* pszName);

#endif // SOLVENAR_UTIL_THREADNAME_H
