#include "init/shutdown.h"

#include "util/log.h"
#include "util/shutdown.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace {

void SayAtExit()
{
    fprintf(stderr, "exit handlers ran\n");
}

} // namespace

TEST(ShutdownWatchdogDeathTest, EndsAHangingProcessWithStatusZeroWithoutExitHandlers)
{
    EXPECT_EXIT(
        {
            atexit(SayAtExit);
            std::thread([] { RunExitTimeout(100); }).detach();
            for (;;)
                pause();
        },
        ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("exit handlers ran")));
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
