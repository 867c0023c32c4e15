/*
 * Both public functions set the calling thread's nice value through one shared helper.
 */
#include "compat/threadpriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool SetCurrentThreadNice(int nNice)
{
    // Linux setpriority accepts a thread id here and changes that thread alone.
    const id_t tid = static_cast<id_t>(syscall(SYS_gettid));
    return setpriority(PRIO_PROCESS, tid, nNice) == 0;
}

} // namespace

bool SetCurrentThreadPriorityLowest()
{
    return SetCurrentThreadNice(19);
}

bool SetCurrentThreadPriorityNormal()
{
    return SetCurrentThreadNice(0);
}
