/*
 * Replaces the global allocation functions with malloc and free, and counts a thread's allocations
 * while it is armed, so that a chosen one throws std::bad_alloc.
 */
#include "failingnew.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool g_fArmed = false;
thread_local long g_nAllocations = 0;
thread_local long g_nFailing = -1;
} // namespace

void failingnew::Arm(long nFailing)
{
    g_nAllocations = 0;
    g_nFailing = nFailing;
    g_fArmed = true;
}

long failingnew::Disarm()
{
    g_fArmed = false;
    return g_nAllocations;
}

void* operator new(size_t n)
{
    // The failing call is counted too, and a negative g_nFailing never equals the count.
    if (g_fArmed && g_nAllocations++ == g_nFailing) throw std::bad_alloc();
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
