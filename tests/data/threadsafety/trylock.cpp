// Compiled by the thread-safety tests, never linked: the analysis must accept the guarded reads
// on the branch that took the mutex and, with READ_ON_THE_FAILURE_BRANCH defined, report the one
// on the branch that did not.
#include "util/sync.h"

namespace {
CRecursiveMutex cs_probe;
int nGuarded GUARDED_BY(cs_probe) = 0;
} // namespace

int ReadIfFree()
{
    if (!TRY_LOCK(cs_probe)) {
#ifdef READ_ON_THE_FAILURE_BRANCH
        return nGuarded;
#else
        return -1;
#endif
    }
    ADOPT_LOCK(cs_probe, lockProbe);
    return nGuarded;
}

int ReadWhenTaken()
{
    if (TRY_LOCK(cs_probe)) {
        ADOPT_LOCK(cs_probe, lockProbe);
        return nGuarded;
    }
    return -1;
}
