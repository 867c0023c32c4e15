/*
 * Checks that memory for secrets is locked while in use and zeroed before it is given back, for
 * byte vectors, a key map, strings, the page counts and the block pool. The wipe tests switch on
 * an observer that copies a block's bytes at release into a shared list, note a block's address,
 * let its owner grow, erase or die, then look the address up and check the copy for zeros. That
 * way no freed block is read. The list has no lock, so the test with several threads runs without
 * the observer. The page tests call lock and unlock directly and compare the counts, or the
 * kernel's own figure, as ranges come and go.
 */
#include "util/lockedmemory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {
// A copy of every block the locked allocator released while a ReleaseRecorder was alive.
struct ReleasedBlock
{
    // Only a key for look-ups: by the time a test compares it, the memory may be freed or in use
    // again, so it must not be dereferenced.
    const void* p;
    std::vector<unsigned char> vchBytes; // the block's bytes as they were just before it was freed
};
// Uses the ordinary allocator, so adding a record does not call back into the observer.
std::vector<ReleasedBlock> vReleased;

// Must copy the bytes during the call, since the block is gone once the release goes on.
void RecordRelease(const void* p, size_t nBytes)
{
    const unsigned char* pb = static_cast<const unsigned char*>(p);
    vReleased.push_back(ReleasedBlock{p, std::vector<unsigned char>(pb, pb + nBytes)});
}

// Declare it before the containers under test: locals die in reverse order, so their last releases
// are still recorded. Use one at a time, because a second one clears the shared list and its
// destructor switches recording off for both.
class ReleaseRecorder
{
public:
    ReleaseRecorder()
    {
        vReleased.clear();
        lockedmemory_detail::pReleaseObserver = RecordRelease;
    }
    ~ReleaseRecorder() { lockedmemory_detail::pReleaseObserver = nullptr; }

    // The released block that started at p, or null when it was not released.
    const ReleasedBlock* Find(const void* p) const
    {
        // The first release at an address wins if the address was reused. The result points into
        // vReleased, so a later release can make it dangle; read it before more locked memory is
        // freed.
        for (const ReleasedBlock& block : vReleased)
            if (block.p == p) return &block;
        return nullptr;
    }
};

// True for an empty vector as well, which is why several tests also check the recorded size.
bool AllZero(const std::vector<unsigned char>& v)
{
    for (unsigned char c : v)
        if (c != 0) return false;
    return true;
}

size_t PageSize()
{
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Locked memory of this process in kB, from /proc/self/status; -1 when it cannot be read.
long LockedKilobytes()
{
    std::ifstream file("/proc/self/status");
    std::string strLine;
    // For a line such as "VmLck:      64 kB" the number is read from behind the 6 characters of
    // the label; strtol skips the blanks and stops before the unit, giving 64.
    while (std::getline(file, strLine))
        if (strLine.rfind("VmLck:", 0) == 0) return std::strtol(strLine.c_str() + 6, nullptr, 10);
    return -1;
}
} // namespace

TEST(LockedByteVectorTest, GrowingWipesTheOldBlock)
{
    ReleaseRecorder recorder;
    LockedByteVector vch(32, 0xAB);
    // May move the bytes, so the address is taken after it. The request is not binding, hence the
    // check that the capacity is exactly 32 and the next byte cannot fit.
    vch.shrink_to_fit();
    ASSERT_EQ(vch.capacity(), 32u);
    const unsigned char* pOld = vch.data();

    vch.push_back(0xCD);

    // The old block is still held while its bytes are copied to the new one, so the two addresses
    // must differ.
    ASSERT_NE(vch.data(), pOld);
    const ReleasedBlock* pblock = recorder.Find(pOld);
    ASSERT_NE(pblock, nullptr);
    EXPECT_EQ(pblock->vchBytes.size(), 32u);
    EXPECT_TRUE(AllZero(pblock->vchBytes));
    // The new block holds the bytes.
    ASSERT_EQ(vch.size(), 33u);
    EXPECT_EQ(vch[0], 0xAB);
    EXPECT_EQ(vch[31], 0xAB);
    EXPECT_EQ(vch[32], 0xCD);
}

TEST(LockedByteVectorTest, AssignKeepsTheBlockWhenItFitsAndWipesItWhenNot)
{
    ReleaseRecorder recorder;
    LockedByteVector vch(32, 0x11);
    vch.shrink_to_fit();
    const unsigned char* pBlock = vch.data();

    const LockedByteVector vchShort(10, 0x22);
    // 10 bytes fit into the capacity of 32, so the block must stay and nothing may be released at
    // its address.
    vch = vchShort;
    EXPECT_EQ(vch.data(), pBlock);
    EXPECT_EQ(vch.capacity(), 32u);
    EXPECT_EQ(vch, vchShort);
    EXPECT_EQ(recorder.Find(pBlock), nullptr);

    const LockedByteVector vchLong(64, 0x33);
    // 64 bytes exceed the capacity of 32 and force a new block.
    vch = vchLong;
    EXPECT_NE(vch.data(), pBlock);
    EXPECT_EQ(vch, vchLong);
    const ReleasedBlock* pblock = recorder.Find(pBlock);
    ASSERT_NE(pblock, nullptr);
    // The whole capacity is checked, not just the 10 bytes last in use, so leftovers of the first
    // 32 would show up.
    EXPECT_EQ(pblock->vchBytes.size(), 32u);
    EXPECT_TRUE(AllZero(pblock->vchBytes));
}

TEST(LockedByteVectorTest, BlockIsLockedWhileHeldAndWipedOnDestruction)
{
    ReleaseRecorder recorder;
    const void* pBlock = nullptr;
    {
        LockedByteVector vch(48, 0x5A);
        pBlock = vch.data();
        // At least one, not exactly one: other locked ranges may share the page.
        EXPECT_GE(GetPageLockCount(pBlock), 1u);
    }
    const ReleasedBlock* pblock = recorder.Find(pBlock);
    ASSERT_NE(pblock, nullptr);
    EXPECT_EQ(pblock->vchBytes.size(), 48u);
    EXPECT_TRUE(AllZero(pblock->vchBytes));
}

TEST(LockedKeyMapTest, EraseAndDestructionWipeTheSecrets)
{
    ReleaseRecorder recorder;
    std::vector<const void*> vSecretBlocks;
    {
        LockedKeyMap mapKeys;
        for (uint64_t i = 1; i <= 3; i++) {
            std::pair<CKeySecret, bool>& entry = mapKeys[uint160(i)];
            entry.first = CKeySecret(32, static_cast<unsigned char>(0xA0 + i));
            entry.second = (i % 2 == 0);
            // Taken after the assignment, which may replace the block that the entry held before.
            vSecretBlocks.push_back(entry.first.data());
        }

        mapKeys.erase(uint160(2));
        // Index 1 belongs to key 2, as the keys start at 1. The blocks of keys 1 and 3 are still
        // held and must not be in the list.
        const ReleasedBlock* pErased = recorder.Find(vSecretBlocks[1]);
        ASSERT_NE(pErased, nullptr);
        EXPECT_EQ(pErased->vchBytes.size(), 32u);
        EXPECT_TRUE(AllZero(pErased->vchBytes));
        EXPECT_EQ(recorder.Find(vSecretBlocks[0]), nullptr);
        EXPECT_EQ(recorder.Find(vSecretBlocks[2]), nullptr);
    }
    // Covers both ways out: key 2 went by erase, keys 1 and 3 with the map.
    for (const void* p : vSecretBlocks) {
        const ReleasedBlock* pblock = recorder.Find(p);
        ASSERT_NE(pblock, nullptr);
        EXPECT_TRUE(AllZero(pblock->vchBytes));
    }
}

TEST(LockedKeyMapTest, OrderedAsUnsignedNumbers)
{
    LockedKeyMap mapKeys;
    uint160 high; // only the most significant word set
    // Byte 19 is the most significant of the 20, so high is 2^152 and low, with bytes 0 to 18 all
    // 0xFF, is 2^152 - 1. Comparing bytes from the front would see 0x00 against 0xFF and put high
    // first.
    high.begin()[19] = 1;
    uint160 low = ~uint160(0) >> 8; // every byte but the most significant one set
    mapKeys[high] = std::make_pair(CKeySecret(32, 1), false);
    mapKeys[low] = std::make_pair(CKeySecret(32, 2), false);
    ASSERT_EQ(mapKeys.size(), 2u);
    EXPECT_EQ(mapKeys.begin()->first, low);
    EXPECT_EQ(mapKeys.rbegin()->first, high);
}

TEST(LockedStringTest, ShortStringsLiveInTheLockedBlock)
{
    // The standard string would keep these few characters inside the object itself.
    ReleaseRecorder recorder;
    const void* pBlock = nullptr;
    {
        LockedString str("pass");
        const char* p = str.data();
        const char* pObject = reinterpret_cast<const char*>(&str);
        // The characters must lie outside the object's own bytes, since the object here sits on
        // the ordinary stack.
        EXPECT_FALSE(p >= pObject && p < pObject + sizeof(str));
        EXPECT_GE(GetPageLockCount(p), 1u);
        EXPECT_STREQ(str.c_str(), "pass");
        pBlock = p;
    }
    const ReleasedBlock* pblock = recorder.Find(pBlock);
    ASSERT_NE(pblock, nullptr);
    EXPECT_TRUE(AllZero(pblock->vchBytes));
}

TEST(LockedStringTest, DestructionWipesTheWholeBlock)
{
    ReleaseRecorder recorder;
    const void* pBlock = nullptr;
    size_t nCapacity = 0;
    {
        LockedString str;
        str.Reserve(100);
        str.Assign("correct horse battery staple", 28);
        // Address and capacity are read after the last call that could change the block.
        pBlock = str.data();
        nCapacity = str.capacity();
    }
    const ReleasedBlock* pblock = recorder.Find(pBlock);
    ASSERT_NE(pblock, nullptr);
    // The full capacity and the terminator, not only the characters in use.
    EXPECT_EQ(pblock->vchBytes.size(), nCapacity + 1);
    EXPECT_GE(nCapacity, 100u);
    EXPECT_TRUE(AllZero(pblock->vchBytes));
}

TEST(LockedStringTest, GrowthWipesTheOldBlock)
{
    ReleaseRecorder recorder;
    LockedString str("secret");
    const void* pOld = str.data();
    const size_t nOldCapacity = str.capacity();
    // Capacity plus 10 more characters cannot fit whatever the capacity was, so the string must
    // move.
    str.append(std::string(nOldCapacity + 10, 'x').c_str());
    ASSERT_NE(static_cast<const void*>(str.data()), pOld);
    const ReleasedBlock* pblock = recorder.Find(pOld);
    ASSERT_NE(pblock, nullptr);
    EXPECT_TRUE(AllZero(pblock->vchBytes));
    EXPECT_EQ(std::string_view(str).substr(0, 6), "secret");
}

TEST(LockedStringTest, ClearAndEraseWipeTheDroppedCharacters)
{
    LockedString str;
    // Room for all 14 characters up front, so that p stays valid through the steps below.
    str.Reserve(32);
    str = "hunter2hunter2";
    const char* p = str.data();
    str.erase(7);
    EXPECT_EQ(str, "hunter2");
    ASSERT_EQ(str.data(), p); // the block is kept
    // Index 7 is the new terminator; 8 to 13 would still hold "unter2" if erase only shortened the
    // length. Reading past the size is fine here because the block is kept.
    for (size_t i = 7; i < 14; i++)
        EXPECT_EQ(p[i], '\0') << i;

    str.clear();
    EXPECT_TRUE(str.empty());
    EXPECT_STREQ(str.c_str(), "");
    ASSERT_EQ(str.data(), p);
    for (size_t i = 0; i < 14; i++)
        EXPECT_EQ(p[i], '\0') << i;
}

TEST(LockedStringTest, ReplaceRangeBehavesAsTheStandardString)
{
    struct Case
    {
        const char* pszInitial;
        size_t nPos;
        size_t nCount;
        const char* pszInsert;
    };
    // The standard string gives the expected result: replacing 1 character at 2 of "abcdef" by
    // "XYZW" gives "abXYZWdef", and a count of 100 at 3 is cut to the 3 characters left, giving
    // "abc!".
    const Case cases[] = {
        {"", 0, 0, ""},
        {"", 0, 0, "abc"},
        {"abcdef", 0, 6, "xy"},                                       // shrink
        {"abcdef", 2, 1, "XYZW"},                                     // grow in the middle
        {"abcdef", 6, 0, "gh"},                                       // append
        {"abcdef", 3, 100, "!"},                                      // count cut at the end
        {"abcdef", 0, 0, "0123456789012345678901234567890123456789"}, // grows past capacity
        {"abcdef", 1, 4, ""},                                         // pure erase
    };
    for (const Case& c : cases) {
        std::string strExpected(c.pszInitial);
        strExpected.replace(c.nPos, c.nCount, c.pszInsert);
        LockedString str(c.pszInitial);
        str.ReplaceRange(c.nPos, c.nCount, c.pszInsert, std::strlen(c.pszInsert));
        EXPECT_EQ(std::string_view(str), strExpected) << c.pszInitial << " " << c.nPos;
        EXPECT_EQ(str.c_str()[str.size()], '\0');
    }

    LockedString str("abc");
    // Position 3, the end, would still be valid, as in the append case above; 4 is the first one
    // past it.
    EXPECT_THROW(str.ReplaceRange(4, 0, "x", 1), std::out_of_range);
}

TEST(LockedStringTest, ReplaceRangeFromItsOwnCharacters)
{
    LockedString str("abcdef");
    // Replaces "bc" by the string's own "def". The tail moves one place right, over the source:
    // done in place without care, the copy would then read "dde" and give "addedef".
    str.ReplaceRange(1, 2, str.data() + 3, 3);
    EXPECT_EQ(str, "adefdef");

    // The source moves when the string grows into a new block.
    LockedString strGrow("0123456789");
    // A separate copy, because the string is about to change under its own source pointer.
    const std::string strAll(strGrow.c_str());
    // If the old block were wiped before the copy, zeros would be appended instead of the digits.
    strGrow.ReplaceRange(strGrow.size(), 0, strGrow.data(), strGrow.size());
    EXPECT_EQ(std::string_view(strGrow), strAll + strAll);
}

TEST(LockedStringTest, CopyMoveAndCompare)
{
    LockedString a("alpha");
    LockedString b(a);
    EXPECT_EQ(a, b);
    EXPECT_NE(a.data(), b.data());

    LockedString c(std::move(b));
    EXPECT_EQ(c, "alpha");
    // A moved-from string must stay usable: empty, and with a readable terminator.
    EXPECT_TRUE(b.empty());
    EXPECT_STREQ(b.c_str(), "");

    LockedString d("beta");
    d = std::move(c);
    EXPECT_EQ(d, "alpha");
    EXPECT_TRUE(c.empty());

    EXPECT_LT(LockedString("abc"), LockedString("abd"));
    EXPECT_LT(LockedString("ab"), LockedString("abc"));
    EXPECT_NE(LockedString("abc"), LockedString("ab"));
    // Embedded zeros count: comparison is over the length, not up to a terminator.
    EXPECT_NE(LockedString("a\0b", 3), LockedString("a\0c", 3));
    EXPECT_EQ(LockedString("a\0b", 3).size(), 3u);
}

TEST(LockedPagesTest, PageStaysCountedUntilItsLastRangeIsUnlocked)
{
    const size_t nPage = PageSize();
    // Page alignment puts the boundary at exactly pbuf + nPage, and aligned_alloc wants a size
    // that is a multiple of the alignment.
    unsigned char* pbuf = static_cast<unsigned char*>(std::aligned_alloc(nPage, 2 * nPage));
    ASSERT_NE(pbuf, nullptr);

    LockMemoryPages(pbuf + 16, 32);
    LockMemoryPages(pbuf + 100, 32);
    EXPECT_EQ(GetPageLockCount(pbuf), 2u);

    UnlockMemoryPages(pbuf + 16, 32);
    EXPECT_EQ(GetPageLockCount(pbuf), 1u); // the second range still needs the page

    // A range across the page boundary counts on both pages.
    LockMemoryPages(pbuf + nPage - 8, 16);
    EXPECT_EQ(GetPageLockCount(pbuf), 2u);
    EXPECT_EQ(GetPageLockCount(pbuf + nPage), 1u);

    UnlockMemoryPages(pbuf + nPage - 8, 16);
    UnlockMemoryPages(pbuf + 100, 32);
    EXPECT_EQ(GetPageLockCount(pbuf), 0u);
    EXPECT_EQ(GetPageLockCount(pbuf + nPage), 0u);

    // An unlock without its lock leaves the counts alone.
    UnlockMemoryPages(pbuf, 8);
    EXPECT_EQ(GetPageLockCount(pbuf), 0u);
    std::free(pbuf);
}

TEST(LockedPagesTest, ReleasingOneSecretKeepsTheSharedPageLocked)
{
    const size_t nPage = PageSize();
    unsigned char* pbuf = static_cast<unsigned char*>(std::aligned_alloc(nPage, nPage));
    ASSERT_NE(pbuf, nullptr);
    // A baseline instead of zero, as the process may already hold other locked pages.
    const long nBefore = LockedKilobytes();
    LockMemoryPages(pbuf, 32);
    const long nLocked = LockedKilobytes();
    // The figure is unreadable, or the lock did not raise it, for example under a limit on locked
    // memory. The range is unlocked and freed first because the skip leaves the test.
    if (nBefore < 0 || nLocked <= nBefore) {
        UnlockMemoryPages(pbuf, 32);
        std::free(pbuf);
        GTEST_SKIP() << "this process cannot lock memory here";
    }
    LockMemoryPages(pbuf + 64, 32);
    EXPECT_EQ(LockedKilobytes(), nLocked);

    // The kernel does not nest locks: one munlock frees a page however often it was locked. The
    // count has to hold that call back until the second range is gone.
    UnlockMemoryPages(pbuf, 32);
    EXPECT_EQ(LockedKilobytes(), nLocked); // still locked for the second secret

    UnlockMemoryPages(pbuf + 64, 32);
    EXPECT_EQ(LockedKilobytes(), nBefore);
    std::free(pbuf);
}

TEST(LockedPoolTest, BlocksOfEverySizeStayApartLockedAndComeBackWiped)
{
    // Sizes on both sides of the pooled classes' bounds, and past the largest pooled one.
    const size_t vSizes[] = {1, 31, 32, 33, 64, 279, 1024, 1025, 2047, 2048, 2049, 5000};
    ReleaseRecorder recorder;
    std::vector<LockedByteVector> vSecrets;
    for (int nRound = 0; nRound < 3; nRound++)
        for (size_t nSize : vSizes) {
            LockedByteVector& vch = vSecrets.emplace_back();
            vch.reserve(nSize);
            // Marks run from 1 to 36 (12 sizes, 3 rounds), so no two secrets hold the same byte
            // and a shared block would show as a wrong value.
            vch.assign(nSize, static_cast<unsigned char>(vSecrets.size()));
        }
    // Each secret still holds its own bytes, no block overlaps another, and every one is locked.
    std::vector<std::pair<const unsigned char*, size_t>> vRanges;
    for (size_t i = 0; i < vSecrets.size(); i++) {
        const LockedByteVector& vch = vSecrets[i];
        EXPECT_EQ(vch, LockedByteVector(vch.size(), static_cast<unsigned char>(i + 1))) << i;
        EXPECT_GE(GetPageLockCount(vch.data()), 1u) << i;
        // The last byte is checked too, since a block such as the one of 5000 bytes can reach into
        // another page.
        EXPECT_GE(GetPageLockCount(vch.data() + vch.capacity() - 1), 1u) << i;
        vRanges.emplace_back(vch.data(), vch.capacity());
    }
    // Once sorted by address, comparing neighbours is enough to find an overlap.
    std::sort(vRanges.begin(), vRanges.end());
    for (size_t i = 1; i < vRanges.size(); i++)
        EXPECT_LE(vRanges[i - 1].first + vRanges[i - 1].second, vRanges[i].first) << i;

    std::vector<const void*> vBlocks;
    for (const LockedByteVector& vch : vSecrets)
        vBlocks.push_back(vch.data());
    // The temporaries compared above were made while all these blocks were held, so their releases
    // cannot be mistaken for these.
    vSecrets.clear();
    for (const void* p : vBlocks) {
        const ReleasedBlock* pblock = recorder.Find(p);
        ASSERT_NE(pblock, nullptr);
        EXPECT_TRUE(AllZero(pblock->vchBytes));
    }

    // A block given back is handed out again, to a secret of its size.
    LockedByteVector vchAgain;
    vchAgain.reserve(279);
    EXPECT_NE(std::find(vBlocks.begin(), vBlocks.end(), vchAgain.data()), vBlocks.end());
}

TEST(LockedPoolTest, ThreadsTakingAndGivingBackBlocksAtOnceNeverShareOne)
{
    std::atomic<int> nDamaged{0};
    auto work = [&nDamaged](unsigned char chMark) {
        for (int i = 0; i < 3000; i++) {
            // Sizes of vchB run from 279 to 328. If two threads got the same block, one would read
            // the other's mark, or zeros from its wipe.
            LockedByteVector vchA(32, chMark), vchB(279 + i % 50, chMark), vchC(64, chMark);
            // The temporaries take and give back blocks as well, adding to the contention.
            if (vchA != LockedByteVector(32, chMark) || vchB != LockedByteVector(vchB.size(), chMark) ||
                vchC != LockedByteVector(64, chMark))
                nDamaged++;
        }
    };
    std::vector<std::thread> vThreads;
    for (int n = 1; n <= 8; n++)
        vThreads.emplace_back(work, static_cast<unsigned char>(n));
    for (std::thread& thread : vThreads)
        thread.join();
    // Read after the joins, so the count is final.
    EXPECT_EQ(nDamaged.load(), 0);
}
