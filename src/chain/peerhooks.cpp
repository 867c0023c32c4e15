/*
 * Holds the hooks pointer in an atomic, so access needs no lock.
 */
#include "chain/peerhooks.h"

#include <atomic>

namespace {

std::atomic<CPeerHooks*> pPeerHooks{nullptr};

} // namespace

void SetPeerHooks(CPeerHooks* phooks)
{
    pPeerHooks.store(phooks);
}

CPeerHooks* GetPeerHooks()
{
    return pPeerHooks.load();
}
