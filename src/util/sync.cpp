/*
 * Scoped locks take a recursive mutex and report its waits, holds and releases to the lock-order
 * checker, whose records answer the held-lock queries. TryLock reports nothing, so a successful
 * take goes to the adopting constructor, whose destructor unlocks it. Separately, a counting
 * semaphore lends its slots through tickets.
 */
#include "util/sync.h"

#include "util/lockorder.h"

#include <cstdio>
#include <cstdlib>

CRecursiveMutex::~CRecursiveMutex()
{
    LockOrderForgetMutex(this);
}

CScopedLock::CScopedLock(CRecursiveMutex& mutexIn, const char* pszName, const char* pszFile, int nLine)
    : pmutex(&mutexIn)
{
    // Reported before blocking, since a thread stuck in lock() could no longer report anything.
    LockOrderBeforeLock(pmutex, pszName, pszFile, nLine);
    pmutex->lock();
    LockOrderLocked(pmutex, pszName, pszFile, nLine);
}

CScopedLock::CScopedLock(CRecursiveMutex& mutexIn, const char* pszName, const char* pszFile, int nLine,
                         AdoptTag)
    : pmutex(&mutexIn)
{
    // A take that never waited cannot close a cycle of waits: only the holding is recorded.
    LockOrderLocked(pmutex, pszName, pszFile, nLine);
}

CScopedLock::~CScopedLock()
{
    // Precedes unlock(), so no other thread gets the mutex while this hold is still recorded.
    LockOrderUnlocked(pmutex);
    pmutex->unlock();
}

bool TryLock(CRecursiveMutex& mutex)
{
    return mutex.try_lock();
}

bool LockHeldByThisThread(const CRecursiveMutex& mutex)
{
    return LockOrderHeldByThisThread(&mutex);
}

void AssertLockHeld(const CRecursiveMutex& mutex)
{
    // With checking disabled this passes without looking at the lock.
    if (IsLockOrderCheckingEnabled() && !LockHeldByThisThread(mutex)) {
        std::fprintf(stderr, "A lock that the caller must hold is not held\n");
        std::abort();
    }
}

bool AnyLockHeldByThisThread()
{
    return LockOrderAnyHeldByThisThread();
}

void CCountingSemaphore::Wait()
{
    boost::unique_lock<boost::mutex> lock(mutex);
    // Loops because a wakeup may be spurious, or another thread may take the count first.
    while (nCount < 1)
        condition.wait(lock);
    nCount--;
}

bool CCountingSemaphore::TryWait()
{
    boost::unique_lock<boost::mutex> lock(mutex);
    if (nCount < 1) return false;
    nCount--;
    return true;
}

void CCountingSemaphore::Post()
{
    {
        boost::unique_lock<boost::mutex> lock(mutex);
        nCount++;
    }
    condition.notify_one();
}

CSemaphoreTicket::CSemaphoreTicket(CCountingSemaphore& semaphoreIn, bool fTry)
    : psemaphore(&semaphoreIn), fHolds(false)
{
    if (fTry)
        fHolds = psemaphore->TryWait();
    else {
        psemaphore->Wait();
        fHolds = true;
    }
}

CSemaphoreTicket::~CSemaphoreTicket()
{
    Release();
}

void CSemaphoreTicket::Release()
{
    if (!fHolds) return;
    psemaphore->Post();
    // Keeps the destructor from posting a second time after an early Release().
    fHolds = false;
}
