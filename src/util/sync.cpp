#include "util/sync.h"

#include <algorithm>
#include <vector>

namespace {
// The mutexes the thread holds through CScopedLock, in the order taken (a recursive take appears
// again).
thread_local std::vector<const CRecursiveMutex*> vHeldLocks;
} // namespace

bool LockHeldByThisThread(const CRecursiveMutex& mutex)
{
    return std::find(vHeldLocks.begin(), vHeldLocks.end(), &mutex) != vHeldLocks.end();
}

CScopedLock::CScopedLock(CRecursiveMutex& mutexIn, const char* pszName, const char* pszFile, int nLine,
                         bool fTry)
    : pmutex(&mutexIn), fOwns(false)
{
    (void)pszName;
    (void)pszFile;
    (void)nLine;
    if (fTry)
        fOwns = pmutex->try_lock();
    else {
        pmutex->lock();
        fOwns = true;
    }
    if (fOwns) vHeldLocks.push_back(pmutex);
}

CScopedLock::~CScopedLock()
{
    if (fOwns) {
        std::vector<const CRecursiveMutex*>::reverse_iterator it =
            std::find(vHeldLocks.rbegin(), vHeldLocks.rend(), pmutex);
        if (it != vHeldLocks.rend()) vHeldLocks.erase(std::next(it).base());
        pmutex->unlock();
    }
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
