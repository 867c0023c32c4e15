#include "init/shutdown.h"

#include "chain/chainstate.h"
#include "init/chainstateowner.h"
#include "init/mainwallet.h"
#include "init/netstateowner.h"
#include "net/netaddress.h"
#include "net/netstate.h"
#include "net/nodethreads.h"
#include "net/peernode.h"
#include "net/runningthreads.h"
#include "util/log.h"
#include "util/sync.h"
#include "util/shutdown.h"
#include "wallet/encryptiongate.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"
#include "wallet/walletflush.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

namespace {

void SayAtExit()
{
    fprintf(stderr, "exit handlers ran\n");
}

// A node thread that never ends, as one past the stop's deadline.
void RunForever(void*)
{
    for (;;)
        pause();
}

const char* const STATES_KEPT_LINE =
    "Shutdown: a thread that may use the wallet, the network or the chain state still runs; they are kept\n";

// In a death test's child: the node's own states in place of the test's, made by their owners.
void CreateNodeStates()
{
    InstallNetState(nullptr);
    InstallChainState(nullptr);
    CreateNodeChainState();
    CreateNodeNetState();
}

} // namespace

// A shutdown that the watchdog cuts short says so, in the log and in its status.
TEST(ShutdownWatchdogDeathTest, EndsAHangingProcessWithStatusOneWithoutExitHandlers)
{
    EXPECT_EXIT(
        {
            fLogToConsole = true;
            dup2(2, 1); // the log's line where the death test reads
            atexit(SayAtExit);
            std::thread([] { RunExitTimeout(100); }).detach();
            for (;;)
                pause();
        },
        ::testing::ExitedWithCode(1),
        ::testing::AllOf(::testing::HasSubstr("The shutdown did not finish within 5000 ms: ending the process\n"),
                         ::testing::Not(::testing::HasSubstr("exit handlers ran"))));
}

// The shutdown lets a running wallet encryption finish before it stops anything, and no
// encryption starts once it has begun.
TEST(ShutdownDeathTest, WaitsForARunningEncryptionAndAdmitsNoNewOne)
{
    EXPECT_EXIT(
        {
            fLogToConsole = true;
            std::atomic<bool> fHeld{false};
            std::atomic<bool> fRelease{false};
            std::atomic<bool> fShutdownReturned{false};
            std::thread encryption([&] {
                CEncryptionPass pass;
                if (!pass.Admitted()) _exit(2);
                fHeld = true;
                while (!fRelease)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // Nothing was stopped while the encryption ran.
                if (fShuttingDown || fShutdownReturned) _exit(3);
            });
            while (!fHeld)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::thread shutdown([&] {
                ShutdownApplication(nullptr);
                fShutdownReturned = true;
            });
            // Once a pass is refused the gate is closed and the shutdown waits at it.
            while (CEncryptionPass().Admitted())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            fRelease = true;
            encryption.join();
            shutdown.join();
            if (!fShuttingDown) _exit(4);
            CWallet wallet;
            if (wallet.EncryptWithPassphrase(LockedString("late"))) _exit(5);
            if (wallet.IsEncrypted()) _exit(6);
            _exit(7);
        },
        ::testing::ExitedWithCode(7), "");
}

// The wallet's flush thread, asleep in its pass when the shutdown begins, has ended and written its
// line before the shutdown's last one: nothing follows "Solvenar exited".
TEST(ShutdownDeathTest, TheWalletFlushThreadEndsBeforeTheLastLine)
{
    EXPECT_EXIT(
        {
            fLogToConsole = true;
            dup2(2, 1); // the log's lines where the death test reads
            AllowAnotherWalletFlushThread();
            static const std::string strWalletFile = "wallet.dat";
            std::thread([] { ThreadFlushWalletFile(strWalletFile); }).detach();
            while (!IsWalletFlushWatching())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ShutdownApplication(nullptr);
            std::fflush(stdout);
            _exit(0);
        },
        ::testing::ExitedWithCode(0),
        ::testing::AllOf(::testing::HasSubstr("ThreadFlushWalletFile exited\n"),
                         ::testing::EndsWith("Solvenar exited\n\n")));
}

TEST(ShutdownDeathTest, OnlyTheFirstCallerReturnsAndALaterCallerEndsItsThread)
{
    EXPECT_EXIT(
        {
            fLogToConsole = true; // nothing written below the working directory
            ShutdownApplication(nullptr);
            if (!fShuttingDown) _exit(4);
            std::atomic<bool> fReturned{false};
            const auto tStart = std::chrono::steady_clock::now();
            std::thread second([&] {
                ShutdownApplication(nullptr);
                fReturned = true;
            });
            second.join();
            const auto nMillis =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - tStart).count();
            if (fReturned) _exit(2);
            _exit(nMillis >= 100 && nMillis < 1000 ? 3 : 5);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST(Shutdown, SignalHandlersOnlySetTheirFlags)
{
    fShutdownRequested = false;
    fLogReopenRequested = false;
    HandleTerminateSignal(15);
    EXPECT_TRUE(fShutdownRequested);
    EXPECT_FALSE(fLogReopenRequested);
    HandleHangupSignal(1);
    EXPECT_TRUE(fLogReopenRequested);
    fShutdownRequested = false;
    fLogReopenRequested = false;
}

// The shutdown deletes the wallet and destroys the network state and then the chain state once
// every thread that may use them has ended, the peers still listed with the network state (their
// sockets close); a thread that may still run keeps all three, peers and all, and the log says so
// once.
TEST(ShutdownDeathTest, DestroysTheStatesOnlyWhenNoThreadMayStillReadThem)
{
    enum class Late { NOTHING, NODE_THREAD, MINER };
    struct Case
    {
        const char* pszWhat;
        Late late;
        bool fDestroyed;
    };
    const Case cases[] = {
        {"every thread ended", Late::NOTHING, true},
        {"a node thread past its deadline", Late::NODE_THREAD, false},
        {"a miner still counted", Late::MINER, false},
    };
    for (const Case& c : cases) {
        const ::testing::Matcher<const std::string&> logMatcher =
            c.fDestroyed ? ::testing::Matcher<const std::string&>(::testing::Not(::testing::HasSubstr(STATES_KEPT_LINE)))
                         : ::testing::Matcher<const std::string&>(::testing::HasSubstr(STATES_KEPT_LINE));
        EXPECT_EXIT(
            {
                fLogToConsole = true;
                dup2(2, 1); // the log's lines where the death test reads
                CreateNodeStates();
                CreateMainWallet("wallet.dat");
                int fds[2];
                if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) _exit(2);
                CPeerNode* pnode =
                    new CPeerNode(fds[0], CPeerAddress(CService("203.0.113.7:4000", 0, false), 1), "", true);
                pnode->TakeReference();
                {
                    LOCK(NetState().cs_vNodes);
                    NetState().vNodes.push_back(pnode);
                }
                if (c.late == Late::NODE_THREAD && !StartNodeThread(RunForever)) _exit(2);
                if (c.late == Late::MINER) vnRunningThreads[THREAD_MINER]++;
                ShutdownApplication(nullptr);
                std::fflush(stdout);
                if (HasNetState() == c.fDestroyed || HasChainState() == c.fDestroyed) _exit(3);
                if ((pwalletMain == nullptr) != c.fDestroyed) _exit(5);
                // The far end of the peer's socket reads its end, or nothing yet.
                char ch = 0;
                const ssize_t nRead = recv(fds[1], &ch, 1, MSG_DONTWAIT);
                if (c.fDestroyed ? nRead != 0 : !(nRead < 0 && errno == EAGAIN)) _exit(4);
                _exit(0);
            },
            ::testing::ExitedWithCode(0), ::testing::AllOf(logMatcher, ::testing::EndsWith("Solvenar exited\n\n")))
            << c.pszWhat;
    }
}

// What runs after the shutdown and still asks for a destroyed state stops the program at once
// instead of reading freed memory.
TEST(ShutdownDeathTest, AStateAskedForAfterTheShutdownStopsTheProgram)
{
    struct Case
    {
        const char* pszExpected;
        void (*pfnAsk)();
    };
    const Case cases[] = {
        {"a network state is installed", [] { (void)NetState().nNextPeerId.load(); }},
        {"a chain state is installed", [] { (void)ChainState().nTxUpdateCount.load(); }},
    };
    for (const Case& c : cases) {
        EXPECT_DEATH(
            {
                fLogToConsole = true;
                CreateNodeStates();
                ShutdownApplication(nullptr);
                c.pfnAsk();
                _exit(0);
            },
            c.pszExpected);
    }
}
