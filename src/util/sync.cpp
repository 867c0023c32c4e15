#include "util/sync.h"

#include "util/lockorder.h"

#include <cstdio>
#include <cstdlib>

CRecursiveMutex::~CRecursiveMutex()
{
    LockOrderForgetMutex(this);
}

CScopedLock::CScopedLock(CRecursiveMutex& mutexIn, const char* pszName, const char* pszFile, int nLine,
                         bool fTry)
    : pmutex(&mutexIn), fOwns(false)
{
    if (fTry)
        fOwns = pmutex->try_lock();
    else {
        LockOrderBeforeLock(pmutex, pszName, pszFile, nLine);
        pmutex->lock();
        fOwns = true;
    }
    if (fOwns) LockOrderLocked(pmutex, pszName, pszFile, nLine);
}

CScopedLock::~CScopedLock()
{
    if (!fOwns) return;
    LockOrderUnlocked(pmutex);
    pmutex->unlock();
}

bool LockHeldByThisThread(const CRecursiveMutex& mutex)
{
    return LockOrderHeldByThisThread(&mutex);
}

void AssertLockHeld(const CRecursiveMutex& mutex)
{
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
    fHolds = false;
}
