#include "init/shutdown.h"

#include "util/log.h"
#include "util/shutdown.h"
#include "wallet/encryptiongate.h"
#include "wallet/wallet.h"
#include "wallet/walletflush.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

void SayAtExit()
{
    fprintf(stderr, "exit handlers ran\n");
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
