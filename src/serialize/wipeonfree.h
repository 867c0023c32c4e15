// Allocator whose blocks are overwritten with zeros over their whole capacity before they are freed:
// the buffers of serialization streams, which may hold private keys, leave nothing behind.
#ifndef SOLVENAR_SERIALIZE_WIPEONFREE_H
#define SOLVENAR_SERIALIZE_WIPEONFREE_H

#include <cstddef>
#include <memory>
#include <new>
#include <string.h>
#include <type_traits>
#include <utility>

template <typename T> class WipeOnFreeAllocator : public std::allocator<T>
{
public:
    typedef T value_type;
    template <typename U> struct rebind
    {
        typedef WipeOnFreeAllocator<U> other;
    };

    WipeOnFreeAllocator() noexcept = default;
    WipeOnFreeAllocator(const WipeOnFreeAllocator&) noexcept = default;
    template <typename U> WipeOnFreeAllocator(const WipeOnFreeAllocator<U>&) noexcept {}

    // New elements of a resize are default-initialized: a stream grows its buffer only to copy
    // bytes over the new part at once.
    template <typename U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    void deallocate(T* p, std::size_t n)
    {
        if (p != nullptr) explicit_bzero(p, sizeof(T) * n);
        std::allocator<T>::deallocate(p, n);
    }

    friend bool operator==(const WipeOnFreeAllocator&, const WipeOnFreeAllocator&) noexcept { return true; }
};

#endif // SOLVENAR_SERIALIZE_WIPEONFREE_H
