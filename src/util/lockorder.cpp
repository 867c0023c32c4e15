#include "util/lockorder.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

std::atomic<bool> fLockOrderChecking{false};

struct LockSite
{
    const void* pmutex;
    const char* pszName;
    const char* pszFile;
    int nLine;
};
typedef std::vector<LockSite> LockStack;

// The named locks this thread holds, in the order it took them (a re-entered mutex once more). Kept
// whether or not the checking is on.
LockStack& HeldLocks()
{
    thread_local LockStack vHeld;
    return vHeld;
}

// Mutexes by address, as numbers so that they have an order.
typedef std::pair<std::uintptr_t, std::uintptr_t> MutexPair;

MutexPair PairOf(const void* pfirst, const void* psecond)
{
    return MutexPair(reinterpret_cast<std::uintptr_t>(pfirst), reinterpret_cast<std::uintptr_t>(psecond));
}

// Set once an order has been recorded: until then a mutex that goes away has nothing to forget.
std::atomic<bool> fAnyOrderRecorded{false};

// Every order seen: (held first, taken second) and the stack that took it, as text. Built on first
// use and never destroyed, so that mutexes going away during exit still find it.
struct LockOrders
{
    std::mutex mutex;
    std::map<MutexPair, std::string> mapOrders;
    // (second, first) of every entry of mapOrders, to find a mutex's pairs from either side.
    std::set<MutexPair> setReversed;
};

LockOrders& Orders()
{
    static LockOrders* porders = new LockOrders();
    return *porders;
}

std::string DescribeStack(const LockStack& vStack, const LockSite& next)
{
    std::string str;
    char buf[512];
    for (const LockSite& site : vStack) {
        std::snprintf(buf, sizeof(buf), "    %s  %s:%d\n", site.pszName, site.pszFile, site.nLine);
        str += buf;
    }
    std::snprintf(buf, sizeof(buf), "    %s  %s:%d  (taken last)\n", next.pszName, next.pszFile, next.nLine);
    str += buf;
    return str;
}

bool IsHeld(const LockStack& vStack, const void* pmutex)
{
    for (const LockSite& site : vStack)
        if (site.pmutex == pmutex) return true;
    return false;
}

// The orders the system declares for its named locks: whoever holds both took the first first.
// A name stands for every lock site that reaches the mutex through a pointer or member ending in it
// ("pwallet->cs_wallet", "wallet.cs_wallet").
struct DeclaredOrder
{
    const char* pszFirst;
    const char* pszThen;
};
const DeclaredOrder DECLARED_ORDERS[] = {
    {"cs_main", "cs_wallet"},
    {"cs_main", "mempool.cs"},
    {"cs_main", "cs_inventory"},
    {"cs_wallet", "cs_KeyStore"},
};

// Whether the name of a lock site is the name, or reaches it as "x.name" or "x->name".
bool SiteNameIs(const char* pszSite, const char* pszName)
{
    const size_t nSite = std::strlen(pszSite);
    const size_t nName = std::strlen(pszName);
    if (nSite < nName || std::strcmp(pszSite + nSite - nName, pszName) != 0) return false;
    if (nSite == nName) return true;
    const char chBefore = pszSite[nSite - nName - 1];
    return chBefore == '.' || (chBefore == '>' && nSite - nName >= 2 && pszSite[nSite - nName - 2] == '-');
}

[[noreturn]] void ReportDeclaredOrderBroken(const DeclaredOrder& order, const LockSite& held, const LockSite& site,
                                            const std::string& strNow)
{
    std::fprintf(stderr,
                 "Lock order inversion: %s taken while holding %s; %s comes before %s wherever both "
                 "are held.\nOrder now:\n%s",
                 site.pszName, held.pszName, order.pszFirst, order.pszThen, strNow.c_str());
    std::fflush(stderr);
    std::abort();
}

// The orders seen that lead from one mutex to another (first held, then taken; each order's second
// mutex the next one's first), fewest first; empty when none do.
std::vector<MutexPair> FindOrderPath(const LockOrders& orders, std::uintptr_t nFrom, std::uintptr_t nTo)
{
    std::map<std::uintptr_t, std::uintptr_t> mapReachedFrom{{nFrom, nFrom}};
    std::vector<std::uintptr_t> vQueue{nFrom};
    for (size_t nNext = 0; nNext < vQueue.size(); nNext++) {
        const std::uintptr_t n = vQueue[nNext];
        for (auto it = orders.mapOrders.lower_bound(MutexPair(n, 0));
             it != orders.mapOrders.end() && it->first.first == n; ++it) {
            const std::uintptr_t nSecond = it->first.second;
            if (!mapReachedFrom.emplace(nSecond, n).second) continue;
            if (nSecond == nTo) {
                std::vector<MutexPair> vPath;
                for (std::uintptr_t m = nTo; m != nFrom; m = mapReachedFrom[m])
                    vPath.insert(vPath.begin(), MutexPair(mapReachedFrom[m], m));
                return vPath;
            }
            vQueue.push_back(nSecond);
        }
    }
    return {};
}

[[noreturn]] void ReportInversion(const LockOrders& orders, const char* pszHeld, const std::vector<MutexPair>& vPath,
                                  const LockSite& site, const std::string& strNow)
{
    if (vPath.size() == 1)
        std::fprintf(stderr,
                     "Lock order inversion: %s taken while holding %s, the opposite of an order seen "
                     "before.\nOrder seen before (held locks, top last):\n%s",
                     site.pszName, pszHeld, orders.mapOrders.at(vPath[0]).c_str());
    else {
        std::fprintf(stderr,
                     "Lock order inversion: %s taken while holding %s, closing a cycle of %d orders "
                     "seen before.\n",
                     site.pszName, pszHeld, static_cast<int>(vPath.size()));
        for (size_t i = 0; i < vPath.size(); i++)
            std::fprintf(stderr, "Order seen before, %d of %d (held locks, top last):\n%s", static_cast<int>(i + 1),
                         static_cast<int>(vPath.size()), orders.mapOrders.at(vPath[i]).c_str());
    }
    std::fprintf(stderr, "Order now:\n%s", strNow.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace

void EnableLockOrderChecking(bool fEnable)
{
    fLockOrderChecking = fEnable;
}

bool IsLockOrderCheckingEnabled()
{
    return fLockOrderChecking.load(std::memory_order_relaxed);
}

void LockOrderBeforeLock(const void* pmutex, const char* pszName, const char* pszFile, int nLine)
{
    if (!IsLockOrderCheckingEnabled()) return;
    const LockStack& vHeld = HeldLocks();
    // Taking a mutex again adds no order: its place was settled when the thread first took it.
    if (vHeld.empty() || IsHeld(vHeld, pmutex)) return;

    const LockSite site{pmutex, pszName, pszFile, nLine};
    LockOrders& orders = Orders();
    std::lock_guard<std::mutex> lock(orders.mutex);
    std::string strNow;
    for (size_t i = 0; i < vHeld.size(); i++) {
        const LockSite& held = vHeld[i];
        // A mutex held more than once counts once, from its first take.
        bool fSeenBelow = false;
        for (size_t j = 0; j < i && !fSeenBelow; j++)
            fSeenBelow = vHeld[j].pmutex == held.pmutex;
        if (fSeenBelow) continue;

        const MutexPair pair = PairOf(held.pmutex, pmutex);
        if (orders.mapOrders.count(pair)) continue;
        if (strNow.empty()) strNow = DescribeStack(vHeld, site);
        for (const DeclaredOrder& order : DECLARED_ORDERS)
            if (SiteNameIs(site.pszName, order.pszFirst) && SiteNameIs(held.pszName, order.pszThen))
                ReportDeclaredOrderBroken(order, held, site, strNow);
        // Any chain of orders from the new mutex back to the held one (the reverse order itself,
        // or a cycle through other mutexes) can deadlock with this take.
        const std::vector<MutexPair> vPath = FindOrderPath(orders, pair.second, pair.first);
        if (!vPath.empty()) ReportInversion(orders, held.pszName, vPath, site, strNow);
        orders.mapOrders.emplace(pair, strNow);
        orders.setReversed.insert(PairOf(pmutex, held.pmutex));
        fAnyOrderRecorded = true;
    }
}

void LockOrderLocked(const void* pmutex, const char* pszName, const char* pszFile, int nLine)
{
    HeldLocks().push_back(LockSite{pmutex, pszName, pszFile, nLine});
}

bool LockOrderHeldByThisThread(const void* pmutex)
{
    return IsHeld(HeldLocks(), pmutex);
}

bool LockOrderAnyHeldByThisThread()
{
    return !HeldLocks().empty();
}

void LockOrderUnlocked(const void* pmutex)
{
    LockStack& vHeld = HeldLocks();
    // Holders may go in another order than they came: take the latest take of this mutex.
    for (size_t i = vHeld.size(); i-- > 0;) {
        if (vHeld[i].pmutex == pmutex) {
            vHeld.erase(vHeld.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void LockOrderForgetMutex(const void* pmutex)
{
    if (!fAnyOrderRecorded.load(std::memory_order_relaxed)) return;
    const std::uintptr_t nMutex = reinterpret_cast<std::uintptr_t>(pmutex);
    LockOrders& orders = Orders();
    std::lock_guard<std::mutex> lock(orders.mutex);
    for (auto it = orders.mapOrders.lower_bound(MutexPair(nMutex, 0));
         it != orders.mapOrders.end() && it->first.first == nMutex;) {
        orders.setReversed.erase(MutexPair(it->first.second, nMutex));
        it = orders.mapOrders.erase(it);
    }
    for (auto it = orders.setReversed.lower_bound(MutexPair(nMutex, 0));
         it != orders.setReversed.end() && it->first == nMutex;) {
        orders.mapOrders.erase(MutexPair(it->second, nMutex));
        it = orders.setReversed.erase(it);
    }
}
