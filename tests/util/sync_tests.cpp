#include "util/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace {

// Whether another thread could take the mutex at this moment.
bool TakenByOtherThreadAtOnce(CRecursiveMutex& cs)
{
    bool fTaken = false;
    std::thread t([&] {
        if (!TRY_LOCK(cs)) return;
        ADOPT_LOCK(cs, lockOther);
        fTaken = true;
    });
    t.join();
    return fTaken;
}

} // namespace

TEST(SyncTest, HolderTakesItsMutexAgainAndFreesItOnlyAfterTheLastRelease)
{
    for (bool fTrySecond : {false, true}) {
        SCOPED_TRACE(fTrySecond ? "second take by a try" : "second take waiting");
        CRecursiveMutex cs_main;
        {
            LOCK(cs_main);
            {
                std::optional<CScopedLock> second;
                if (fTrySecond) {
                    ASSERT_TRUE(TRY_LOCK(cs_main));
                    second.emplace(cs_main, "cs_main", __FILE__, __LINE__, CScopedLock::adopt);
                } else {
                    second.emplace(cs_main, "cs_main", __FILE__, __LINE__);
                }
                EXPECT_FALSE(TakenByOtherThreadAtOnce(cs_main));
            }
            // One holder is still there.
            EXPECT_FALSE(TakenByOtherThreadAtOnce(cs_main));
        }
        EXPECT_TRUE(TakenByOtherThreadAtOnce(cs_main));
    }
}

TEST(SyncTest, TryLockOnMutexHeldElsewhereFailsAndReleasesNothing)
{
    CRecursiveMutex cs;
    std::atomic<bool> fHeld{false};
    std::atomic<bool> fRelease{false};
    std::thread holder([&] {
        LOCK(cs);
        fHeld = true;
        while (!fRelease)
            std::this_thread::yield();
    });
    while (!fHeld)
        std::this_thread::yield();

    EXPECT_FALSE(TRY_LOCK(cs));
    // The failed try must not have unlocked the other thread's take.
    EXPECT_FALSE(TRY_LOCK(cs));

    fRelease = true;
    holder.join();
    if (!TRY_LOCK(cs)) FAIL() << "cs was not free after the other thread's release";
    ADOPT_LOCK(cs, lockAfter);
}

TEST(SyncTest, Lock2TakesBothMutexes)
{
    CRecursiveMutex cs_a, cs_b;
    {
        LOCK2(cs_a, cs_b);
        EXPECT_FALSE(TakenByOtherThreadAtOnce(cs_a));
        EXPECT_FALSE(TakenByOtherThreadAtOnce(cs_b));
    }
    EXPECT_TRUE(TakenByOtherThreadAtOnce(cs_a));
    EXPECT_TRUE(TakenByOtherThreadAtOnce(cs_b));
}

TEST(SyncTest, SemaphoreOfTwoLetsTwoTicketsThroughAndTheThirdWaits)
{
    CCountingSemaphore sem(2);
    auto first = std::make_unique<CSemaphoreTicket>(sem);
    CSemaphoreTicket second(sem);
    EXPECT_TRUE(first->HoldsSlot());
    EXPECT_TRUE(second.HoldsSlot());

    {
        CSemaphoreTicket tryThird(sem, true);
        EXPECT_FALSE(tryThird.HoldsSlot());
    }
    // A ticket that holds nothing gives nothing back when it goes.
    EXPECT_FALSE(sem.TryWait());

    std::atomic<bool> fThirdHolds{false};
    std::thread waiter([&] {
        CSemaphoreTicket third(sem);
        fThirdHolds = third.HoldsSlot();
        third.Release();
    });
    EXPECT_FALSE(fThirdHolds); // no slot is free yet
    first.reset();             // gives one slot back and wakes the waiter
    waiter.join();
    EXPECT_TRUE(fThirdHolds);

    // The waiter gave its slot back: exactly one is free now.
    EXPECT_TRUE(sem.TryWait());
    EXPECT_FALSE(sem.TryWait());
}

TEST(SyncTest, ReleasingTicketTwicePostsOnce)
{
    CCountingSemaphore sem(1);
    {
        CSemaphoreTicket ticket(sem);
        ticket.Release();
        ticket.Release();
        EXPECT_FALSE(ticket.HoldsSlot());
    } // the destructor releases again: still nothing
    EXPECT_TRUE(sem.TryWait());
    EXPECT_FALSE(sem.TryWait());
}

TEST(SyncTest, TryWaitOnEmptySemaphoreLeavesCountUnchanged)
{
    CCountingSemaphore sem(0);
    EXPECT_FALSE(sem.TryWait());
    EXPECT_FALSE(sem.TryWait());
    sem.Post();
    // The failed tries did not push the count below zero.
    EXPECT_TRUE(sem.TryWait());
}

// Takes cs_a again (the caller holds it) together with cs_b. The thread-safety analysis knows no
// re-entrant mutex (to it a take of a held one is an error), so it is off here.
static void ExpectBothHeldAfterATakeAgain(CRecursiveMutex& cs_a,
                                          CRecursiveMutex& cs_b) NO_THREAD_SAFETY_ANALYSIS
{
    LOCK2(cs_a, cs_b);
    EXPECT_TRUE(LockHeldByThisThread(cs_a));
    EXPECT_TRUE(LockHeldByThisThread(cs_b));
}

TEST(SyncTest, HeldByThisThreadFollowsEveryTakeAndReleaseOfThisThreadOnly)
{
    CRecursiveMutex cs_a;
    CRecursiveMutex cs_b;
    EXPECT_FALSE(LockHeldByThisThread(cs_a));
    {
        LOCK(cs_a);
        ExpectBothHeldAfterATakeAgain(cs_a, cs_b);
        // The inner release of the recursive take leaves the outer one.
        EXPECT_TRUE(LockHeldByThisThread(cs_a));
        EXPECT_FALSE(LockHeldByThisThread(cs_b));

        bool fHeldElsewhere = true;
        std::thread t([&] { fHeldElsewhere = LockHeldByThisThread(cs_a); });
        t.join();
        EXPECT_FALSE(fHeldElsewhere);
    }
    EXPECT_FALSE(LockHeldByThisThread(cs_a));

    // A try that fails records nothing.
    std::atomic<bool> fHolding{false}, fRelease{false};
    std::thread holder([&] {
        LOCK(cs_b);
        fHolding = true;
        while (!fRelease)
            std::this_thread::yield();
    });
    while (!fHolding)
        std::this_thread::yield();
    {
        EXPECT_FALSE(TRY_LOCK(cs_b));
        EXPECT_FALSE(LockHeldByThisThread(cs_b));
    }
    fRelease = true;
    holder.join();
}
