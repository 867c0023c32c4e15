#ifndef SOLVENAR_UTIL_SYNC_H
#define SOLVENAR_UTIL_SYNC_H

#include "util/threadsafety.h"

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/recursive_mutex.hpp>

// The re-entrant mutex that guards every piece of shared state. A thread that holds it may take it
// again; it is free once every take has been matched by a release. Take it through CScopedLock
// (LOCK, LOCK2, or TRY_LOCK with ADOPT_LOCK), so that the lock-order checker (util/lockorder.h)
// sees the take.
class CAPABILITY("mutex") CRecursiveMutex : public boost::recursive_mutex
{
public:
    CRecursiveMutex() = default;
    ~CRecursiveMutex();

    void lock() ACQUIRE() { boost::recursive_mutex::lock(); }
    void unlock() RELEASE() { boost::recursive_mutex::unlock(); }
    bool try_lock() TRY_ACQUIRE(true) { return boost::recursive_mutex::try_lock(); }
};

// Scoped holder of a CRecursiveMutex. The name (the text of the lock site, such as "cs_main" or
// "pwallet->cs_wallet"), file and line identify the lock site; with lock-order checking on they
// are what an inversion report shows. A holder always holds its mutex: it either takes it, waiting
// as long as it must, or adopts the take of a TryLock that succeeded (see TRY_LOCK).
class SCOPED_CAPABILITY CScopedLock
{
public:
    enum AdoptTag { adopt };

    CScopedLock(CRecursiveMutex& mutexIn, const char* pszName, const char* pszFile, int nLine)
        ACQUIRE(mutexIn);
    CScopedLock(CRecursiveMutex& mutexIn, const char* pszName, const char* pszFile, int nLine, AdoptTag)
        EXCLUSIVE_LOCKS_REQUIRED(mutexIn);
    ~CScopedLock() RELEASE();

    CScopedLock(const CScopedLock&) = delete;
    CScopedLock& operator=(const CScopedLock&) = delete;

private:
    CRecursiveMutex* pmutex;
};

// Takes the mutex if that can be done at once, and says whether it did. What it took belongs to
// no holder yet: the branch that took it hands it to one with ADOPT_LOCK straight away.
bool TryLock(CRecursiveMutex& mutex) TRY_ACQUIRE(true, mutex);

// Whether the calling thread holds the mutex through a CScopedLock (for lock-order assertions).
bool LockHeldByThisThread(const CRecursiveMutex& mutex);
// Whether the calling thread holds any mutex taken through a CScopedLock; such a thread must not
// wait for the user interface, which may be waiting for that mutex.
bool AnyLockHeldByThisThread();

// States that the calling thread holds the mutex, for a function whose callers take it (the
// thread-safety analysis takes it as held from here on). With lock-order checking on (the tests),
// a caller that does not hold it stops the program.
void AssertLockHeld(const CRecursiveMutex& mutex) ASSERT_EXCLUSIVE_LOCK(mutex);

#define SOLVENAR_LOCK_CONCAT2(a, b) a##b
#define SOLVENAR_LOCK_CONCAT(a, b) SOLVENAR_LOCK_CONCAT2(a, b)

// Takes cs for the rest of the enclosing scope.
#define LOCK(cs) CScopedLock SOLVENAR_LOCK_CONCAT(lockHolder_, __LINE__)(cs, #cs, __FILE__, __LINE__)
// Takes cs1 then cs2 for the rest of the enclosing scope; they are released in the reverse order.
#define LOCK2(cs1, cs2)                                                                                      \
    CScopedLock SOLVENAR_LOCK_CONCAT(lockHolder1_, __LINE__)(cs1, #cs1, __FILE__, __LINE__);                 \
    CScopedLock SOLVENAR_LOCK_CONCAT(lockHolder2_, __LINE__)(cs2, #cs2, __FILE__, __LINE__)
// Takes cs only if it is free at once; the condition of an `if` whose taking branch begins with
// ADOPT_LOCK, so that the thread-safety analysis checks both branches:
//     if (!TRY_LOCK(cs)) return;
//     ADOPT_LOCK(cs, lockName);
#define TRY_LOCK(cs) TryLock(cs)
// Declares the holder `name` of cs, which the calling thread has just taken with TRY_LOCK.
#define ADOPT_LOCK(cs, name) CScopedLock name(cs, #cs, __FILE__, __LINE__, CScopedLock::adopt)

// Counting semaphore of free slots (bounds the outbound peer connections).
class CCountingSemaphore
{
public:
    explicit CCountingSemaphore(int nInitialCount) : nCount(nInitialCount) {}

    CCountingSemaphore(const CCountingSemaphore&) = delete;
    CCountingSemaphore& operator=(const CCountingSemaphore&) = delete;

    // Waits until a slot is free, then takes it.
    void Wait();
    // Takes a slot when one is free; never waits.
    bool TryWait();
    // Gives a slot back and wakes one waiter.
    void Post();

private:
    boost::condition_variable condition;
    boost::mutex mutex;
    int nCount;
};

// Holds one slot of a CCountingSemaphore for its life (or until Release).
class CSemaphoreTicket
{
public:
    explicit CSemaphoreTicket(CCountingSemaphore& semaphoreIn, bool fTry = false);
    ~CSemaphoreTicket();

    CSemaphoreTicket(const CSemaphoreTicket&) = delete;
    CSemaphoreTicket& operator=(const CSemaphoreTicket&) = delete;

    void Release();
    bool HoldsSlot() const { return fHolds; }
    explicit operator bool() const { return fHolds; }

private:
    CCountingSemaphore* psemaphore;
    bool fHolds;
};

#endif // SOLVENAR_UTIL_SYNC_H
