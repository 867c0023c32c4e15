#ifndef SOLVENAR_UTIL_LOCKORDER_H
#define SOLVENAR_UTIL_LOCKORDER_H

// Lock-order checking. While it is on, every thread's stack of held named locks (the mutexes taken
// through CScopedLock, with the name, file and line of each lock site) is recorded, and so is, for
// every two mutexes a thread held together, the order in which it first took them. Taking two
// mutexes in the order opposite to one seen before is an inversion: two threads doing so at once
// deadlock. So is closing a cycle of orders (a before b, b before c, now c before a), which
// deadlocks three threads. The checker then prints the orders seen before and the one now, each
// with the lock sites of the stack that took it, and stops the program before the take can block.
// Besides, the orders the system declares for its named locks hold from the first take: "cs_main"
// before any wallet's "cs_wallet", "mempool.cs" and a peer's "cs_inventory", and "cs_wallet" before
// "cs_KeyStore"; a take against one of them stops at once, whatever was seen before.
// Only a pair's first meeting is searched, so the cost falls on the first time two mutexes meet.
//
// It is off unless switched on; every test program switches it on before its tests run. Off, it
// costs each lock one atomic read besides the stack of held locks, which is kept either way (it
// also answers LockHeldByThisThread).

// Switches the checking on or off for every thread. Orders met while it is off are not recorded.
void EnableLockOrderChecking(bool fEnable);
bool IsLockOrderCheckingEnabled();

// The hooks of CScopedLock and CRecursiveMutex. LockOrderBeforeLock runs before a waiting take
// (it may stop the program) and LockOrderLocked after every successful take, waiting or not: a take
// with the try flag cannot deadlock, so it goes on the stack without being checked.
void LockOrderBeforeLock(const void* pmutex, const char* pszName, const char* pszFile, int nLine);
void LockOrderLocked(const void* pmutex, const char* pszName, const char* pszFile, int nLine);
void LockOrderUnlocked(const void* pmutex);
// Whether this thread's stack holds the mutex.
bool LockOrderHeldByThisThread(const void* pmutex);
// Whether this thread's stack holds any mutex.
bool LockOrderAnyHeldByThisThread();
// Forgets the orders recorded for a mutex that is going away, so that one made later at the same
// address starts without them.
void LockOrderForgetMutex(const void* pmutex);

#endif // SOLVENAR_UTIL_LOCKORDER_H
