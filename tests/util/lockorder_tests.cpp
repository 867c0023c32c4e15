#include "util/lockorder.h"
#include "util/sync.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <thread>

// Every test program runs with the checker on (tests/common/lockorderchecking.cpp).
TEST(LockOrderTest, TestProgramsRunWithTheCheckerOn)
{
    EXPECT_TRUE(IsLockOrderCheckingEnabled());
}

TEST(LockOrderDeathTest, AnInversionStopsWithBothOrdersPrinted)
{
    CRecursiveMutex cs_first, cs_second;
    {
        LOCK(cs_first);
        LOCK(cs_second);
    }
    // The report names both locks with the sites of each order.
    const int nLineBefore = __LINE__ - 4;
    EXPECT_DEATH(
        {
            LOCK(cs_second);
            LOCK(cs_first);
        },
        "Lock order inversion: cs_first taken while holding cs_second.*"
        "Order seen before.*cs_first  .*lockorder_tests.cpp:" +
            std::to_string(nLineBefore) + ".*cs_second  .*lockorder_tests.cpp:" + std::to_string(nLineBefore + 1) +
            ".*Order now.*cs_second  .*cs_first  .*\\(taken last\\)");
}

TEST(LockOrderDeathTest, OrdersOfOtherThreadsCount)
{
    CRecursiveMutex cs_main, cs_wallet;
    std::thread([&] { LOCK2(cs_main, cs_wallet); }).join();
    EXPECT_DEATH(
        {
            std::thread([&] { LOCK2(cs_wallet, cs_main); }).join();
        },
        "Lock order inversion: cs_main taken while holding cs_wallet");
}

TEST(LockOrderDeathTest, AMutexHeldFurtherDownStillCounts)
{
    // Held: a, b, c; then a, c, b: the pair (c, b) is the inversion.
    CRecursiveMutex cs_a, cs_b, cs_c;
    {
        LOCK(cs_a);
        LOCK2(cs_b, cs_c);
    }
    EXPECT_DEATH(
        {
            LOCK2(cs_a, cs_c);
            LOCK(cs_b);
        },
        "cs_b taken while holding cs_c");
}

TEST(LockOrderDeathTest, ClosingACycleOfThreeStops)
{
    // a before b, b before c: c then a can deadlock three threads, though no pair is reversed.
    CRecursiveMutex cs_a, cs_b, cs_c;
    {
        LOCK2(cs_a, cs_b);
    }
    {
        LOCK2(cs_b, cs_c);
    }
    EXPECT_DEATH(
        {
            LOCK(cs_c);
            LOCK(cs_a);
        },
        "cs_a taken while holding cs_c, closing a cycle of 2 orders seen before.*"
        "Order seen before, 1 of 2.*cs_a .*cs_b .*Order seen before, 2 of 2.*cs_b .*cs_c .*Order now");
}

// Takes both mutexes, then a again, plainly and by a try, further up the stack. The thread-safety
// analysis knows no re-entrant mutex (to it a take of a held one is an error), so it is off here.
static void TakeHeldMutexAgain(CRecursiveMutex& cs_a, CRecursiveMutex& cs_b) NO_THREAD_SAFETY_ANALYSIS
{
    LOCK2(cs_a, cs_b);
    LOCK(cs_a);
    ASSERT_TRUE(TRY_LOCK(cs_a));
    ADOPT_LOCK(cs_a, lockAgain);
}

TEST(LockOrderTest, TakesThatCannotDeadlockPass)
{
    CRecursiveMutex cs_a, cs_b;
    {
        LOCK2(cs_a, cs_b);
    }
    // Taking a held mutex again, further up the stack.
    TakeHeldMutexAgain(cs_a, cs_b);
    if (HasFatalFailure()) return;
    // A try-lock in the other order never waits, so it cannot deadlock.
    {
        LOCK(cs_b);
        if (!TRY_LOCK(cs_a)) FAIL() << "cs_a was not free";
        ADOPT_LOCK(cs_a, lockTry);
    }
    // The same order again, and a lock taken alone, add nothing.
    {
        LOCK2(cs_a, cs_b);
    }
    {
        LOCK(cs_b);
    }
}

TEST(LockOrderTest, AHolderReleasedOutOfOrderLeavesTheOthersOnTheStack)
{
    CRecursiveMutex cs_a, cs_b, cs_d;
    {
        // b comes by a try, so no order of a and b is recorded; a goes first.
        auto holderA = std::make_unique<CScopedLock>(cs_a, "cs_a", __FILE__, __LINE__);
        if (!TRY_LOCK(cs_b)) FAIL() << "cs_b was not free";
        ADOPT_LOCK(cs_b, lockB);
        holderA.reset();
        // Only b is held now: this records b before d, not a before d.
        LOCK(cs_d);
    }
    // So d before a is an order of its own (it would stop the test had a stayed on the stack).
    {
        LOCK(cs_d);
        LOCK(cs_a);
    }
}

TEST(LockOrderTest, TheStackOfHeldLocksIsKeptWithTheCheckerOnOrOff)
{
    CRecursiveMutex cs_a, cs_b;
    for (bool fChecking : {false, true}) {
        SCOPED_TRACE(fChecking);
        EnableLockOrderChecking(fChecking);
        EXPECT_FALSE(LockHeldByThisThread(cs_a));
        {
            LOCK(cs_a);
            {
                if (!TRY_LOCK(cs_b)) FAIL() << "cs_b was not free";
                ADOPT_LOCK(cs_b, lockB);
                EXPECT_TRUE(LockHeldByThisThread(cs_b));
            }
            EXPECT_TRUE(LockHeldByThisThread(cs_a));
            EXPECT_FALSE(LockHeldByThisThread(cs_b));
            bool fHeldElsewhere = true;
            std::thread([&] { fHeldElsewhere = LockHeldByThisThread(cs_a); }).join();
            EXPECT_FALSE(fHeldElsewhere);
        }
        EXPECT_FALSE(LockHeldByThisThread(cs_a));
    }
}

TEST(LockOrderTest, AMutexMadeWhereAnotherWasStartsWithoutItsOrders)
{
    CRecursiveMutex cs_long;
    alignas(CRecursiveMutex) unsigned char storage[sizeof(CRecursiveMutex)];
    CRecursiveMutex* pfirst = new (storage) CRecursiveMutex();
    {
        LOCK(cs_long);
        CScopedLock inner(*pfirst, "cs_first", __FILE__, __LINE__);
    }
    pfirst->~CRecursiveMutex();

    // Another mutex at the same address, taken in the other order.
    CRecursiveMutex* psecond = new (storage) CRecursiveMutex();
    {
        CScopedLock outer(*psecond, "cs_second", __FILE__, __LINE__);
        LOCK(cs_long);
    }
    psecond->~CRecursiveMutex();
}

TEST(LockOrderDeathTest, TheDeclaredOrdersHoldFromTheFirstTake)
{
    // Names as the lock sites write them; each pair is met only in the wrong order.
    struct Case
    {
        const char* pszHeld;
        const char* pszTaken;
    };
    const Case cases[] = {
        {"pwallet->cs_wallet", "cs_main"},
        {"wallet.cs_wallet", "cs_main"},
        {"mempool.cs", "cs_main"},
        {"pto->cs_inventory", "cs_main"},
        {"cs_KeyStore", "pwalletMain->cs_wallet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszHeld);
        CRecursiveMutex csHeld, csTaken;
        EXPECT_DEATH(
            {
                CScopedLock held(csHeld, c.pszHeld, __FILE__, __LINE__);
                CScopedLock taken(csTaken, c.pszTaken, __FILE__, __LINE__);
            },
            std::string("Lock order inversion: ") + c.pszTaken + " taken while holding " + c.pszHeld + ";");
    }
}

TEST(LockOrderTest, NamesThatOnlyEndAlikeAreOtherLocks)
{
    // "xcs_wallet" is not a wallet's lock; the declared order itself passes.
    CRecursiveMutex cs_main, csOther, csWallet;
    {
        CScopedLock other(csOther, "xcs_wallet", __FILE__, __LINE__);
        LOCK(cs_main);
    }
    {
        LOCK(cs_main);
        CScopedLock wallet(csWallet, "pwallet->cs_wallet", __FILE__, __LINE__);
    }
}
