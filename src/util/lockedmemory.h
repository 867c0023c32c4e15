#ifndef SOLVENAR_UTIL_LOCKEDMEMORY_H
#define SOLVENAR_UTIL_LOCKEDMEMORY_H

// Containers for secrets: private keys, key secrets, master-key material and passphrases. Their
// memory is locked against paging while it is held and overwritten with zeros before it is freed.

#include "util/uint256.h"

#include <compare>
#include <cstddef>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

// Page locks, counted per page. Several secrets may share one page (two small blocks of the heap,
// or a key array on the stack beside other data): a page is locked when the first range on it is
// locked and unlocked only when the last range on it is unlocked again. Locking is best effort: a
// range whose pages cannot be locked is still counted, so that the unlocks stay balanced.
void LockMemoryPages(const void* p, size_t nBytes);
void UnlockMemoryPages(const void* p, size_t nBytes);

// Number of locks now counted on the page that holds the byte at p (0: the page is not locked).
size_t GetPageLockCount(const void* p);

// Overwrites nBytes at p with zeros in a way the compiler does not remove.
void WipeMemory(void* p, size_t nBytes);

namespace lockedmemory_detail {
void* AllocateLocked(size_t nBytes);
void ReleaseLocked(void* p, size_t nBytes);

// Observer of released blocks, called with each block after it has been wiped and before it is
// unlocked and freed; for tests that check the wipe. Null (the default) observes nothing.
using ReleaseObserver = void (*)(const void* p, size_t nBytes);
extern ReleaseObserver pReleaseObserver;
} // namespace lockedmemory_detail

// Stateless allocator: every block it gives out is locked, every block it takes back is wiped and
// freed. Blocks of up to 2 KiB come from a pool of pages locked once and kept locked; a larger
// block is taken from the heap, its pages locked as above, and unlocked when it is freed.
template <typename T> class LockedMemoryAllocator
{
public:
    typedef T value_type;
    typedef std::true_type is_always_equal;

    LockedMemoryAllocator() noexcept = default;
    template <typename U> LockedMemoryAllocator(const LockedMemoryAllocator<U>&) noexcept {}

    T* allocate(size_t n)
    {
        if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(lockedmemory_detail::AllocateLocked(n * sizeof(T)));
    }

    void deallocate(T* p, size_t n) noexcept { lockedmemory_detail::ReleaseLocked(p, n * sizeof(T)); }

    template <typename U> bool operator==(const LockedMemoryAllocator<U>&) const noexcept { return true; }
};

// Bytes in locked memory, wiped over their whole capacity when the block is given up.
typedef std::vector<unsigned char, LockedMemoryAllocator<unsigned char>> LockedByteVector;

// A DER-encoded EC private key.
typedef LockedByteVector CPrivKey;
// The 32-byte secret of a key.
typedef LockedByteVector CKeySecret;
// Wallet master-key material and the plain input and output of key encryption.
typedef LockedByteVector CSecureBytes;

// A character string whose characters always live in one locked block of the allocator above, with
// a terminating zero after them. The standard string keeps short contents inside the string object
// itself, where they are neither locked nor wiped; this string never does. Every block it gives up
// (on growth and on destruction) is wiped over its whole capacity, and characters it drops (by
// clearing, erasing or shrinking) are wiped at once.
class LockedString
{
public:
    typedef char value_type;
    typedef size_t size_type;
    typedef char* iterator;
    typedef const char* const_iterator;
    static constexpr size_t npos = static_cast<size_t>(-1);

    LockedString() noexcept = default;
    LockedString(const char* psz) { Assign(psz, std::strlen(psz)); }
    LockedString(const char* pch, size_t n) { Assign(pch, n); }
    LockedString(size_t n, char c) { append(n, c); }
    explicit LockedString(std::string_view sv) { Assign(sv.data(), sv.size()); }
    LockedString(const LockedString& other) { Assign(other.data(), other.size()); }
    LockedString(LockedString&& other) noexcept : vch(std::move(other.vch)) { other.vch.clear(); }
    ~LockedString() = default;

    LockedString& operator=(const LockedString& other)
    {
        if (this != &other) Assign(other.data(), other.size());
        return *this;
    }
    LockedString& operator=(LockedString&& other) noexcept
    {
        if (this != &other) {
            vch.swap(other.vch);
            other.clear();
        }
        return *this;
    }
    LockedString& operator=(const char* psz) { return Assign(psz, std::strlen(psz)); }

    // Replaces the characters by n characters from pch (which may point into this string).
    LockedString& Assign(const char* pch, size_t n) { return ReplaceRange(0, size(), pch, n); }
    LockedString& assign(const char* pch, size_t n) { return Assign(pch, n); }
    LockedString& assign(const char* psz) { return Assign(psz, std::strlen(psz)); }
    LockedString& assign(const LockedString& other) { return Assign(other.data(), other.size()); }

    // Makes room for at least n characters (and the terminator) in one locked block.
    void Reserve(size_t n);
    void reserve(size_t n) { Reserve(n); }

    // Replaces nCount characters from nPos (cut at the end of the string) by n characters from
    // pch, which may point into this string. Throws std::out_of_range when nPos is past the end.
    LockedString& ReplaceRange(size_t nPos, size_t nCount, const char* pch, size_t n);
    LockedString& replace(size_t nPos, size_t nCount, const char* pch, size_t n)
    {
        return ReplaceRange(nPos, nCount, pch, n);
    }

    LockedString& append(const char* pch, size_t n) { return ReplaceRange(size(), 0, pch, n); }
    LockedString& append(const char* psz) { return append(psz, std::strlen(psz)); }
    LockedString& append(const LockedString& other) { return append(other.data(), other.size()); }
    LockedString& append(size_t n, char c);
    LockedString& operator+=(const char* psz) { return append(psz); }
    LockedString& operator+=(const LockedString& other) { return append(other); }
    LockedString& operator+=(char c) { return append(1, c); }
    void push_back(char c) { append(1, c); }
    void pop_back() { erase(size() - 1, 1); }
    LockedString& erase(size_t nPos = 0, size_t nCount = npos)
    {
        return ReplaceRange(nPos, nCount, nullptr, 0);
    }

    // Empties the string; its characters are wiped and the block is kept.
    void clear() noexcept;
    void resize(size_t n, char c = '\0');

    size_t size() const noexcept { return vch.empty() ? 0 : vch.size() - 1; }
    size_t length() const noexcept { return size(); }
    size_t capacity() const noexcept { return vch.capacity() == 0 ? 0 : vch.capacity() - 1; }
    bool empty() const noexcept { return size() == 0; }

    const char* c_str() const noexcept { return vch.empty() ? "" : vch.data(); }
    const char* data() const noexcept { return c_str(); }
    char* data() noexcept { return vch.empty() ? &chEmpty : vch.data(); }
    char& operator[](size_t i) noexcept { return data()[i]; }
    const char& operator[](size_t i) const noexcept { return data()[i]; }
    char* begin() noexcept { return data(); }
    char* end() noexcept { return data() + size(); }
    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + size(); }

    operator std::string_view() const noexcept { return std::string_view(data(), size()); }

    int compare(const LockedString& other) const noexcept
    {
        return std::string_view(*this).compare(std::string_view(other));
    }
    int compare(const char* psz) const { return std::string_view(*this).compare(psz); }

    friend bool operator==(const LockedString& a, const LockedString& b) noexcept
    {
        return std::string_view(a) == std::string_view(b);
    }
    friend bool operator==(const LockedString& a, const char* psz)
    {
        return std::string_view(a) == std::string_view(psz);
    }
    friend std::strong_ordering operator<=>(const LockedString& a, const LockedString& b) noexcept
    {
        return std::string_view(a) <=> std::string_view(b);
    }

private:
    // Empty, or the characters followed by a terminating zero.
    std::vector<char, LockedMemoryAllocator<char>> vch;
    // What data() points at while no block is held; only a zero is ever written there.
    static inline char chEmpty = '\0';
};

// The key map of the plain key store: key identifier (a uint160, ordered as an unsigned number) to
// the key's secret, in its own locked block, and its compressed flag. Erasing an entry, and
// destroying the map, wipes the secrets.
typedef std::map<uint160, std::pair<CKeySecret, bool>> LockedKeyMap;

#endif // SOLVENAR_UTIL_LOCKEDMEMORY_H
