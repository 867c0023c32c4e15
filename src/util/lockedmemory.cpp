#include "util/lockedmemory.h"

#include <openssl/crypto.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#define SOLVENAR_POOL_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOLVENAR_POOL_POISONS 1
#endif
#endif
#ifdef SOLVENAR_POOL_POISONS
#include <sanitizer/asan_interface.h>
#endif

namespace {
// Counts the locks on each page. One object for the whole process, made on first use and never
// destroyed, so that secrets released during static destruction still find it.
class CLockedPageCounter
{
public:
    CLockedPageCounter()
    {
        long n = sysconf(_SC_PAGESIZE);
        nPageSize = n > 0 ? static_cast<uintptr_t>(n) : 4096;
    }

    void Lock(const void* p, size_t nBytes)
    {
        if (p == nullptr || nBytes == 0) return;
        std::lock_guard<std::mutex> guard(mutex);
        ForEachPage(p, nBytes, [this](uintptr_t page) {
            size_t& nCount = mapPageLocks[page];
            if (nCount++ == 0)
                mlock(reinterpret_cast<void*>(page), nPageSize); // best effort: failure ignored
        });
    }

    void Unlock(const void* p, size_t nBytes)
    {
        if (p == nullptr || nBytes == 0) return;
        std::lock_guard<std::mutex> guard(mutex);
        ForEachPage(p, nBytes, [this](uintptr_t page) {
            auto it = mapPageLocks.find(page);
            if (it == mapPageLocks.end()) return; // an unlock without its lock: leave the page alone
            if (--it->second == 0) {
                munlock(reinterpret_cast<void*>(page), nPageSize);
                mapPageLocks.erase(it);
            }
        });
    }

    size_t Count(const void* p)
    {
        std::lock_guard<std::mutex> guard(mutex);
        auto it = mapPageLocks.find(reinterpret_cast<uintptr_t>(p) & ~(nPageSize - 1));
        return it == mapPageLocks.end() ? 0 : it->second;
    }

private:
    std::mutex mutex;
    uintptr_t nPageSize;
    std::map<uintptr_t, size_t> mapPageLocks; // page address -> number of locked ranges on it

    template <typename F> void ForEachPage(const void* p, size_t nBytes, F f)
    {
        uintptr_t nStart = reinterpret_cast<uintptr_t>(p);
        uintptr_t nLast = nStart + (nBytes - 1);
        for (uintptr_t page = nStart & ~(nPageSize - 1); page <= (nLast & ~(nPageSize - 1));
             page += nPageSize) {
            f(page);
            if (page + nPageSize < page) break; // top of the address space
        }
    }
};

CLockedPageCounter& PageCounter()
{
    static CLockedPageCounter* pcounter = new CLockedPageCounter();
    return *pcounter;
}

// Marks a free block of the pool as not to be touched, and a taken one as usable again, for the
// address checker of a sanitized build (which cannot see the pool's blocks on its own).
void MarkFree(void* p, size_t nBytes)
{
#ifdef SOLVENAR_POOL_POISONS
    ASAN_POISON_MEMORY_REGION(p, nBytes);
#else
    (void)p, (void)nBytes;
#endif
}

void MarkTaken(void* p, size_t nBytes)
{
#ifdef SOLVENAR_POOL_POISONS
    ASAN_UNPOISON_MEMORY_REGION(p, nBytes);
#else
    (void)p, (void)nBytes;
#endif
}

// The blocks of small secrets (up to MAX_BLOCK bytes: keys, their DER encodings, passphrases).
// They are carved from chunks whose pages are locked once, when the chunk is mapped, and stay
// locked (counted as one range each) for the life of the process. Taking a block and giving it
// back then costs no system call: a lock and an unlock of heap pages for every short-lived secret
// had every thread that handles keys (the checks of a wallet's load run on all cores) queue on
// the kernel's lock of the address space. A given-back block, already wiped, goes onto the free
// list of its size class and is the next one handed out; chunks are never unmapped, so the pool
// is as large as the most secrets held at once.
class CLockedPool
{
public:
    static constexpr size_t MIN_BLOCK = 32;
    static constexpr size_t MAX_BLOCK = 2048;

    // nBytes is 1 to MAX_BLOCK. Throws std::bad_alloc when no chunk can be mapped.
    void* Allocate(size_t nBytes)
    {
        const size_t nClass = ClassOf(nBytes);
        const size_t nBlock = MIN_BLOCK << nClass;
        std::lock_guard<std::mutex> guard(mutex);
        if (void* p = vFree[nClass]) {
            MarkTaken(p, nBlock);
            vFree[nClass] = *static_cast<void**>(p);
            return p;
        }
        if (static_cast<size_t>(pEnd - pNext) < nBlock) MapChunk();
        void* p = pNext;
        pNext += nBlock;
        MarkTaken(p, nBlock);
        return p;
    }

    // p came from Allocate(nBytes) and has been wiped.
    void Release(void* p, size_t nBytes)
    {
        const size_t nClass = ClassOf(nBytes);
        std::lock_guard<std::mutex> guard(mutex);
        *static_cast<void**>(p) = vFree[nClass];
        vFree[nClass] = p;
        MarkFree(p, MIN_BLOCK << nClass);
    }

private:
    static constexpr size_t CHUNK_BYTES = 256 * 1024;
    static constexpr size_t CLASSES = 7; // 32, 64, ... 2048 bytes
    static_assert((MIN_BLOCK << (CLASSES - 1)) == MAX_BLOCK);

    static size_t ClassOf(size_t nBytes)
    {
        size_t nClass = 0;
        while ((MIN_BLOCK << nClass) < nBytes)
            nClass++;
        return nClass;
    }

    // Starts carving a new chunk; what was left of the last one (less than one block of the size
    // asked for) stays unused.
    void MapChunk()
    {
        void* p = mmap(nullptr, CHUNK_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        PageCounter().Lock(p, CHUNK_BYTES);
        pNext = static_cast<unsigned char*>(p);
        pEnd = pNext + CHUNK_BYTES;
        MarkFree(pNext, CHUNK_BYTES);
    }

    std::mutex mutex;
    // Guarded by mutex: the free list of each size class (linked through the blocks' first bytes)
    // and the part of the newest chunk not yet carved.
    std::array<void*, CLASSES> vFree{};
    unsigned char* pNext = nullptr;
    unsigned char* pEnd = nullptr;
};

CLockedPool& Pool()
{
    static CLockedPool* ppool = new CLockedPool();
    return *ppool;
}
} // namespace

void LockMemoryPages(const void* p, size_t nBytes)
{
    PageCounter().Lock(p, nBytes);
}

void UnlockMemoryPages(const void* p, size_t nBytes)
{
    PageCounter().Unlock(p, nBytes);
}

size_t GetPageLockCount(const void* p)
{
    return PageCounter().Count(p);
}

void WipeMemory(void* p, size_t nBytes)
{
    if (p != nullptr && nBytes > 0) OPENSSL_cleanse(p, nBytes);
}

namespace lockedmemory_detail {
ReleaseObserver pReleaseObserver = nullptr;

void* AllocateLocked(size_t nBytes)
{
    if (nBytes > 0 && nBytes <= CLockedPool::MAX_BLOCK) return Pool().Allocate(nBytes);
    void* p = ::operator new(nBytes); // throws std::bad_alloc; nothing is locked then
    LockMemoryPages(p, nBytes);
    return p;
}

void ReleaseLocked(void* p, size_t nBytes)
{
    if (p == nullptr) return;
    WipeMemory(p, nBytes);
    if (pReleaseObserver != nullptr) pReleaseObserver(p, nBytes);
    if (nBytes > 0 && nBytes <= CLockedPool::MAX_BLOCK) {
        Pool().Release(p, nBytes);
        return;
    }
    UnlockMemoryPages(p, nBytes);
    ::operator delete(p);
}
} // namespace lockedmemory_detail

void LockedString::Reserve(size_t n)
{
    if (n >= vch.max_size()) throw std::length_error("LockedString::Reserve");
    vch.reserve(n + 1);
}

LockedString& LockedString::ReplaceRange(size_t nPos, size_t nCount, const char* pch, size_t n)
{
    const size_t nSize = size();
    if (nPos > nSize) throw std::out_of_range("LockedString::ReplaceRange");
    nCount = std::min(nCount, nSize - nPos);
    if (n > nCount && n - nCount >= vch.max_size() - 1 - nSize)
        throw std::length_error("LockedString::ReplaceRange");

    if (n > 0 && !vch.empty() && pch >= vch.data() && pch < vch.data() + vch.size()) {
        // The source lies inside this string: take a copy first, in locked memory too.
        std::vector<char, LockedMemoryAllocator<char>> vchSource(pch, pch + n);
        return ReplaceRange(nPos, nCount, vchSource.data(), n);
    }

    if (vch.empty()) {
        if (n == 0) return *this;
        vch.push_back('\0');
    }
    if (n > nCount) {
        // Grows into a new block when the capacity is short; the old block is wiped on release.
        vch.insert(vch.begin() + (nPos + nCount), n - nCount, '\0');
    } else if (n < nCount) {
        const size_t nShrink = nCount - n;
        char* p = vch.data();
        std::memmove(p + nPos + n, p + nPos + nCount, vch.size() - (nPos + nCount));
        WipeMemory(p + vch.size() - nShrink, nShrink);
        vch.resize(vch.size() - nShrink);
    }
    if (n > 0) std::memcpy(vch.data() + nPos, pch, n);
    return *this;
}

LockedString& LockedString::append(size_t n, char c)
{
    if (n == 0) return *this;
    if (n >= vch.max_size() - 1 - size()) throw std::length_error("LockedString::append");
    if (vch.empty()) vch.push_back('\0');
    vch.insert(vch.end() - 1, n, c);
    return *this;
}

void LockedString::clear() noexcept
{
    if (vch.empty()) return;
    WipeMemory(vch.data(), vch.size());
    vch.resize(1); // the terminator, already zero
}

void LockedString::resize(size_t n, char c)
{
    const size_t nSize = size();
    if (n > nSize)
        append(n - nSize, c);
    else if (n < nSize)
        erase(n);
}
