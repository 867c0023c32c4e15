/*
 * Checks that ShowRunawayException puts an exception, or a null pointer, into a message box and
 * ends the process with status 1. Each call runs in a death-test child, where the driver is set up
 * first because the box must be answered before the process can exit. The handler prints the box's
 * icon, button count and text to standard error, which carries them to the parent's pattern.
 */
#include "qt/runawayexception.h"

#include "modaldialogdriver.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

namespace {

// Answers the box with OK and writes what it showed to standard error, where the death test
// reads it.
void ExpectRunawayBox(ModalDialogDriver& driver)
{
    driver.expectDialog("Runaway exception", [](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr);
        fprintf(stderr, "BOX icon=%d buttons=%zu [%s]\n", static_cast<int>(box->icon()),
                static_cast<size_t>(box->buttons().size()), box->text().toUtf8().constData());
        box->button(QMessageBox::Ok)->click();
    });
}

} // namespace

TEST(RunawayExceptionDeathTest, ReportsTheExceptionShowsItAndEndsWithStatusOne)
{
    // The child runs the program afresh up to the death test instead of carrying on from a bare
    // fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ModalDialogDriver driver;
            ExpectRunawayBox(driver);
            const std::runtime_error e("the disk went away");
            ShowRunawayException(&e);
        },
        testing::ExitedWithCode(1),
        "\\*\\*\\*\\*\\*\\*\\*\\*\nEXCEPTION: .*\nthe disk went away .*in Runaway exception.*"
        "BOX icon=3 buttons=1 \\[A fatal error occured. Solvenar can no longer continue safely and will "
        "quit.\n\nEXCEPTION: .*the disk went away");

    EXPECT_EXIT(
        {
            ModalDialogDriver driver;
            ExpectRunawayBox(driver);
            ShowRunawayException(nullptr);
        },
        testing::ExitedWithCode(1), "BOX icon=3 buttons=1 \\[.*\n\nUNKNOWN EXCEPTION");
}
