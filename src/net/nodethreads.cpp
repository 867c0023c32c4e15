/*
 * Counts detached threads from before their creation until their entry is left, and lets them
 * sleep in a way that shutdown can interrupt. One mutex serves two conditions: condLive reports a
 * falling live count to WaitForNodeThreads, and condSleep wakes the sleepers. The shutdown flag
 * itself lies outside that mutex, so it has to be set before WakeNodeSleepers is called.
 */
#include "net/nodethreads.h"

#include "util/log.h"
#include "util/shutdown.h"
#include "util/time.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Never destroyed: threads that outlive the stop may still reach them while the process exits.
struct CNodeThreadState
{
    std::mutex mutex;
    std::condition_variable condLive;
    std::condition_variable condSleep;
    int nLive = 0;
};

CNodeThreadState& State()
{
    static CNodeThreadState* pstate = new CNodeThreadState();
    return *pstate;
}

// Lowers the live count when the thread's entry is left, by return or by exception.
class CLiveThreadGuard
{
public:
    CLiveThreadGuard() = default;
    ~CLiveThreadGuard()
    {
        CNodeThreadState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.nLive--;
        state.condLive.notify_all();
    }
    CLiveThreadGuard(const CLiveThreadGuard&) = delete;
    CLiveThreadGuard& operator=(const CLiveThreadGuard&) = delete;
};

} // namespace

bool StartNodeThread(void (*pfn)(void*))
{
    CNodeThreadState& state = State();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // Counted before the thread exists; if the new thread counted itself, a wait beginning
        // right after the start could see 0 and return too early.
        state.nLive++;
    }
    try {
        std::thread([pfn]() {
            // Declared ahead of the call, so the count falls only after pfn is done.
            CLiveThreadGuard guard;
            pfn(nullptr);
        }).detach();
    } catch (const std::system_error& e) {
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            // No thread ran, so no guard will lower the count; it is taken back here.
            state.nLive--;
            state.condLive.notify_all();
        }
        WriteDebugLog("Error: CreateThread() returned %d\n", e.code().value());
        return false;
    }
    return true;
}

int GetLiveNodeThreadCount()
{
    CNodeThreadState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.nLive;
}

bool WaitForNodeThreads(int64_t nDeadlineMillis)
{
    CNodeThreadState& state = State();
    std::unique_lock<std::mutex> lock(state.mutex);
    while (state.nLive > 0) {
        const int64_t nLeft = nDeadlineMillis - GetUnixTimeMillis();
        if (nLeft <= 0) return false;
        // Waits in slices of at most 50 ms, because the deadline is measured on a clock that can
        // be set while the wait runs. With 120 ms left and no thread ending, the slices are about
        // 50, 50 and 20 ms.
        state.condLive.wait_for(lock, std::chrono::milliseconds(std::min<int64_t>(nLeft, 50)));
    }
    return true;
}

bool SleepUnlessShuttingDown(int64_t nMillis)
{
    CNodeThreadState& state = State();
    std::unique_lock<std::mutex> lock(state.mutex);
    // A negative time counts as 0. The predicate is tested before the first wait, so a call made
    // after shutdown began returns at once, and a spurious wake does not shorten the sleep.
    state.condSleep.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(nMillis, 0)),
                             []() { return fShuttingDown.load(); });
    return !fShuttingDown;
}

void WakeNodeSleepers()
{
    CNodeThreadState& state = State();
    // The flag is set without this mutex. Taking it here means that a sleeper has either not
    // tested the flag yet or is already waiting, so the notice cannot fall between its test and
    // its wait.
    std::lock_guard<std::mutex> lock(state.mutex);
    state.condSleep.notify_all();
}
