// The buffers of serialization streams are wiped before their memory goes back to the heap. This
// test program replaces the global operator delete to look at each block as it is freed.
#include "serialize/streams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {
const void* g_pWatched = nullptr;
size_t g_nWatchedBytes = 0;
bool g_fWatchedFreed = false;
bool g_fWatchedWasZero = false;

// Runs before std::free, while the block may still be read. Only a pointer equal to the watched
// one matches, so Watch needs the start of a heap block.
void InspectBeforeFree(void* p)
{
    if (p == nullptr || p != g_pWatched) return;
    const unsigned char* pch = static_cast<const unsigned char*>(p);
    bool fZero = true;
    for (size_t i = 0; i < g_nWatchedBytes; i++)
        fZero = fZero && pch[i] == 0;
    g_fWatchedFreed = true;
    g_fWatchedWasZero = fZero;
    // Ends the watch, so a later block at the same address can't overwrite the result.
    g_pWatched = nullptr;
}

// n must not exceed the block's size, because InspectBeforeFree reads that many bytes.
void Watch(const void* p, size_t n)
{
    g_pWatched = p;
    g_nWatchedBytes = n;
    g_fWatchedFreed = false;
    g_fWatchedWasZero = false;
}

const std::string strSecret = "0123456789abcdef-secret-key-bytes";
} // namespace

void* operator new(size_t n)
{
    // malloc(0) may return null, which the next line would take for a failed allocation.
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void operator delete(void* p) noexcept
{
    InspectBeforeFree(p);
    std::free(p);
}

// Deallocation may go through the sized or the unsized form, so both inspect the block.
void operator delete(void* p, size_t) noexcept
{
    InspectBeforeFree(p);
    std::free(p);
}

TEST(WipeOnFree, ADestroyedStreamLeavesNoBytesBehind)
{
    {
        CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
        ss.write(strSecret.data(), static_cast<std::ptrdiff_t>(strSecret.size()));
        // Taken after the write, which may have moved the buffer. The inner scope then destroys
        // the stream before the flags are read.
        Watch(ss.data(), strSecret.size());
    }
    ASSERT_TRUE(g_fWatchedFreed);
    EXPECT_TRUE(g_fWatchedWasZero);
}

TEST(WipeOnFree, ABlockGivenUpWhenTheBufferGrowsIsWiped)
{
    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ss.write(strSecret.data(), static_cast<std::ptrdiff_t>(strSecret.size()));
    Watch(ss.data(), strSecret.size());
    // Far larger than the secret, to make the buffer move to a new block while the stream lives
    // on.
    std::string more(100000, 'x');
    ss.write(more.data(), static_cast<std::ptrdiff_t>(more.size()));
    ASSERT_TRUE(g_fWatchedFreed);
    EXPECT_TRUE(g_fWatchedWasZero);
    EXPECT_EQ(ss.str().substr(0, strSecret.size()), strSecret);
}

TEST(WipeOnFree, BytesReadToTheEndAreWipedWhenTheBufferIsFreed)
{
    {
        CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
        ss.write(strSecret.data(), static_cast<std::ptrdiff_t>(strSecret.size()));
        // Set before the read, as data() may no longer give the block's start once bytes are
        // consumed. The stream ends up empty, yet the bytes already read must be zero too.
        Watch(ss.data(), strSecret.size());
        std::string back(strSecret.size(), '\0');
        ss.read(back.data(), static_cast<std::ptrdiff_t>(back.size()));
        EXPECT_TRUE(ss.empty());
    }
    ASSERT_TRUE(g_fWatchedFreed);
    EXPECT_TRUE(g_fWatchedWasZero);
}
