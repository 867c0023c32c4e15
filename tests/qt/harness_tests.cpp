// The harness itself: what every GUI test may rely on.
#include "guitestenv.h"
#include "modaldialogdriver.h"
#include "savefilename.h"

#include "util/args.h"
#include "util/datadir.h"

#include <QDateTime>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "qtprinters.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

TEST(GuiHarnessTest, OffscreenUtcAndTheCLocale)
{
    EXPECT_EQ(QGuiApplication::platformName(), "offscreen");
    // The epoch is formatted in local time, so midnight comes out only if the zone is UTC.
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(0).toString(QStringLiteral("yyyy-MM-dd hh:mm")),
              "1970-01-01 00:00");
    EXPECT_EQ(QLocale().name(), QLocale::c().name());
    EXPECT_EQ(QLocale::system().name(), QLocale::c().name());
    // A locale that groups digits would give "1,234.50" here.
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 2), "1234.50");
}

TEST(GuiHarnessTest, SettingsAndFoldersStayInTheTestsOwnFolder)
{
    const QString root = GuiTestDirectory();
    ASSERT_FALSE(root.isEmpty());
    EXPECT_EQ(QDir::homePath(), root + "/home");
    EXPECT_EQ(qEnvironmentVariable("XDG_CONFIG_HOME"), GuiTestConfigDirectory());
    EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).startsWith(root));
    EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).startsWith(root));

    QSettings settings;
    settings.setValue(QStringLiteral("nDisplayUnit"), 1);
    // Writes the value out now; otherwise the file might not exist yet when it is checked below.
    settings.sync();
    EXPECT_TRUE(settings.fileName().startsWith(GuiTestConfigDirectory()))
        << settings.fileName().toStdString();
    EXPECT_TRUE(QFile::exists(settings.fileName()));
    EXPECT_EQ(settings.fileName(), GuiTestConfigDirectory() + "/Solvenar/Solvenar-Qt.conf");

    EXPECT_EQ(QString::fromStdString(GetDataDirectory().string()), GuiTestDataDirectory());
}

TEST(GuiHarnessTest, DriverAnswersBoxesInOrder)
{
    ModalDialogDriver driver;
    driver.expectMessageBox("First", "one", QMessageBox::Yes);
    driver.expectMessageBoxContaining("Second", "middle", QMessageBox::No);
    // The static call blocks in its own event loop, where the driver's timer presses the button,
    // and it returns the button pressed. By default question() offers Yes and No, so both answers
    // used here exist.
    EXPECT_EQ(QMessageBox::question(nullptr, "First", "one"), QMessageBox::Yes);
    EXPECT_EQ(QMessageBox::question(nullptr, "Second", "the middle part"), QMessageBox::No);
    EXPECT_EQ(driver.pending(), 0u);
    ASSERT_EQ(driver.seen().size(), 2u);
    EXPECT_EQ(driver.seen()[1].text, "the middle part");
    EXPECT_EQ(driver.seen()[1].icon, QMessageBox::Question);
}

TEST(GuiHarnessTest, UnexpectedBoxFailsTheTestInsteadOfHangingIt)
{
    int result = -1;
    // No driver has been made in this test yet, so the environment's own one at the bottom of the
    // stack rejects the box. The changed result then shows that the call came back.
    EXPECT_NONFATAL_FAILURE(result = QMessageBox::warning(nullptr, "Surprise", "nobody expects this"),
                            "unexpected modal QMessageBox \"Surprise\"");
    EXPECT_NE(result, -1);

    ModalDialogDriver driver;
    // One expectation serves both boxes below. The wrong text doesn't use it up; the second box
    // matches it, but offers only Cancel where Ok is to be pressed. That empties the queue, so the
    // driver's destructor adds no failure of its own.
    driver.expectMessageBox("Right title", "right text");
    EXPECT_NONFATAL_FAILURE(QMessageBox::information(nullptr, "Right title", "wrong text"),
                            "unexpected modal");
    EXPECT_NONFATAL_FAILURE(
        QMessageBox::information(nullptr, "Right title", "right text", QMessageBox::Cancel), "has no button");
}

TEST(GuiHarnessTest, TheTestsOwnDialogIsNeverTakenForAnUnexpectedBox)
{
    // The test opens a dialog of its own; the code under test shows a box over it.
    QDialog own;
    own.setWindowTitle("Own dialog");
    // open() returns at once and makes the dialog window-modal, which is how poll() tells it from
    // a box run with exec().
    own.open();
    ModalDialogDriver driver;
    driver.expectMessageBox("Over it", "a box");
    QMessageBox::warning(&own, "Over it", "a box");
    // With the box gone the test's dialog is the active modal widget again: the driver's next
    // looks leave it alone.
    const size_t nLooks = driver.looks();
    // The driver counts a look before it examines the dialog, so ticks that leave this one alone
    // still count. Three looks take some tens of milliseconds; the minute is only an upper limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.looks() >= nLooks + 3; }, 60000));
    // Still the one box: the test's own dialog was never recorded.
    EXPECT_EQ(driver.seen().size(), 1u);
    EXPECT_TRUE(own.isVisible());
}

TEST(GuiHarnessTest, UnmetExpectationFailsWhenTheDriverGoes)
{
    // The inner braces end the driver's life inside the macro's statement, where the failure from
    // its destructor is caught. Declared outside, it would fail this test for real.
    EXPECT_NONFATAL_FAILURE(
        {
            ModalDialogDriver driver;
            driver.expectMessageBox("Never", "shown");
        },
        "expected modal dialog never shown: \"Never\"");
}

TEST(GuiHarnessTest, SaveFileNameSeamAnswersForItsScope)
{
    {
        ScopedSaveFileName answer(GuiTestDirectory() + "/a.csv", "Comma separated file (*.csv)");
        EXPECT_EQ(GUIUtil::getSaveFileName(nullptr, "Caption", "/dir",
                                           "Text (*.txt);;Comma separated file (*.csv)"),
                  GuiTestDirectory() + "/a.csv");
        {
            // The empty name stands for a cancelled dialog. While this scope lives, it takes the
            // calls in place of the outer one.
            ScopedSaveFileName inner{QString()};
            EXPECT_EQ(GUIUtil::getSaveFileName(nullptr, "Caption", "/dir", "Text (*.txt)"), "");
            EXPECT_EQ(inner.calls(), 1);
        }
        QString suffix;
        GUIUtil::getSaveFileName(nullptr, "Caption", "/dir", "Text (*.txt);;Comma separated file (*.csv)",
                                 &suffix);
        // The text filter comes first in the list, so "csv" shows that the filter chosen by the
        // outer scope was reported back, not the default.
        EXPECT_EQ(suffix, "csv");
        // The first and third calls; the second went to the inner scope.
        EXPECT_EQ(answer.calls(), 2);
    }
    // Gone with its scope: the real dialog would open now, and the guard closes it.
    EXPECT_NONFATAL_FAILURE(GUIUtil::getSaveFileName(nullptr, "Caption", GuiTestDirectory(), "Text (*.txt)"),
                            "unexpected modal QFileDialog");
}


// Run only in a program of their own, in this order (below): the first leaves behind the kind of
// fallback timer a test that runs the application loop may start; the second needs its box once
// that timer is gone.
bool InLeftoverTimerChild()
{
    // Set by the parent test below for its child process. In a normal run it is absent and both
    // tests skip themselves.
    return qEnvironmentVariableIsSet("SOLVENAR_GUITEST_LEFTOVER_TIMER");
}

TEST(GuiHarnessLeftoverTimerTest, LeavesAQuitTimerBehind)
{
    if (!InLeftoverTimerChild()) GTEST_SKIP() << "runs in a program of its own";
    // The body returns long before 300 ms have passed, so the timer is still pending when the test
    // ends. Its context is the application object, which outlives the test.
    QTimer::singleShot(300, qApp, [] { QCoreApplication::exit(7); });
}

TEST(GuiHarnessLeftoverTimerTest, ShowsItsBoxOnceTheTimerIsGone)
{
    if (!InLeftoverTimerChild()) GTEST_SKIP() << "runs in a program of its own";
    // Fired (ending every event loop from then on) or cancelled.
    ASSERT_TRUE(QTest::qWaitFor([] { return guitest::PendingSingleShotTimers().empty(); }, 60000));
    ModalDialogDriver driver;
    driver.expectMessageBox("After the timer", "still shown", QMessageBox::Yes);
    // A quit timer still alive could end this box's event loop before the driver presses Yes.
    EXPECT_EQ(QMessageBox::question(nullptr, "After the timer", "still shown"), QMessageBox::Yes);
    EXPECT_EQ(driver.pending(), 0u);
}

// Starts this same executable again with only the two tests above. The first of them is meant to
// fail, and in a process of its own that failure doesn't count against this run.
TEST(GuiHarnessTest, ATimerLeftByOneTestFailsThatTestAndNeverFiresInTheNext)
{
    QProcess child;
    // Failure messages may go to either stream; merged, readAll() returns both.
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SOLVENAR_GUITEST_LEFTOVER_TIMER", "1");
    child.setProcessEnvironment(env);
    // The child inherits the environment, which may ask for shuffling or repeats. The flags
    // override that, because the second test has to run after the first.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=GuiHarnessLeftoverTimerTest.*", "--gtest_shuffle=0", "--gtest_repeat=1"});
    ASSERT_TRUE(child.waitForStarted(60000));
    ASSERT_TRUE(child.waitForFinished(180000));
    const std::string output = QString::fromLocal8Bit(child.readAll()).toStdString();
    EXPECT_THAT(output, testing::HasSubstr("a single-shot timer of 300 ms was left running by the test"));
    EXPECT_THAT(output, testing::HasSubstr("[  FAILED  ] GuiHarnessLeftoverTimerTest.LeavesAQuitTimerBehind"));
    // A skipped test is not reported as OK, so this also proves that the variable reached the
    // child.
    EXPECT_THAT(output, testing::HasSubstr("[       OK ] GuiHarnessLeftoverTimerTest.ShowsItsBoxOnceTheTimerIsGone"));
}
