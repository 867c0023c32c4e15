/*
 * Exercises the core's interface signals with nothing connected, with the console handlers and
 * with lambdas of the tests. coreUISignals is shared by the tests, so each must leave it without
 * handlers: the lambdas are held by scoped_connection, which disconnects them at the end of the
 * scope, and the console handlers are removed by hand.
 */
#include "util/uisignals.h"

#include "common/tempdir.h"
#include "util/log.h"
#include "util/shutdown.h"

#include <gtest/gtest.h>

#include <boost/signals2/last_value.hpp>

TEST(UISignalsTest, WithoutHandlersTextIsUntranslatedAndMessagesGoNowhere)
{
    EXPECT_EQ(TranslateText("Loading wallet..."), "Loading wallet...");
    coreUISignals.ShowMessageBox("text", "caption", 0x104);
    coreUISignals.NotifyBlocksUpdated();
    coreUISignals.NotifyConnectionCountChanged(3);
    // The fee question needs an answer.
    EXPECT_THROW(coreUISignals.AskFeeApproval(1000, "Sending..."), boost::signals2::no_slots_error);
}

TEST(UISignalsTest, TranslatorIsUsedWhenConnected)
{
    boost::signals2::scoped_connection conn =
        coreUISignals.TranslateString.connect([](const char* psz) { return std::string("[") + psz + "]"; });
    EXPECT_EQ(TranslateText("Loading wallet..."), "[Loading wallet...]");
}

TEST(UISignalsTest, ConsoleHandlersWriteOneLineToLogAndStandardError)
{
    CTempDirectory dir;
    // Has to come before the first message, since the log is read back from this directory.
    CScopedEnv envDataHome("XDG_DATA_HOME", dir.Path().c_str());
    ConnectConsoleHandlers();

    testing::internal::CaptureStderr();
    coreUISignals.ShowMessageBox("Warning: Disk space is low", "Error", 0x40104);
    std::string strErr = testing::internal::GetCapturedStderr();
    EXPECT_EQ(strErr, "Error: Warning: Disk space is low\n");
    EXPECT_EQ(ReadWholeFile(dir / "Solvenar/debug.log"), "Error: Warning: Disk space is low\n");

    EXPECT_TRUE(coreUISignals.AskFeeApproval(100000, "Sending..."));
    // Translation stays untouched by the console handlers.
    EXPECT_EQ(TranslateText("Done loading"), "Done loading");
    // No connection object is held for the console handlers, so the signals are emptied directly.
    // A leftover fee handler would answer where another test expects no_slots_error.
    coreUISignals.ShowMessageBox.disconnect_all_slots();
    coreUISignals.AskFeeApproval.disconnect_all_slots();
}

TEST(UISignalsTest, LastFeeHandlerDecides)
{
    boost::signals2::scoped_connection yes =
        coreUISignals.AskFeeApproval.connect([](int64_t, const std::string&) { return true; });
    boost::signals2::scoped_connection no =
        coreUISignals.AskFeeApproval.connect([](int64_t, const std::string&) { return false; });
    // Handlers run in the order they were connected and the last result counts, so false outweighs
    // the earlier true until it is disconnected.
    EXPECT_FALSE(coreUISignals.AskFeeApproval(1, "Sending..."));
    no.disconnect();
    EXPECT_TRUE(coreUISignals.AskFeeApproval(1, "Sending..."));
}

TEST(UISignalsTest, RequestShutdownAsksTheInterfaceToQuitAndSetsNoFlag)
{
    int nQuits = 0;
    boost::signals2::scoped_connection conn = coreUISignals.RequestQuit.connect([&] { nQuits++; });
    EXPECT_FALSE(fShuttingDown);
    EXPECT_FALSE(fShutdownRequested);
    RequestShutdown();
    EXPECT_EQ(nQuits, 1);
    EXPECT_FALSE(fShuttingDown);
    EXPECT_FALSE(fShutdownRequested);
}
