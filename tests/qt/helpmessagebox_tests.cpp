#include "qt/helpmessagebox.h"

#include "util/version.h"

#include "modaldialogdriver.h"

#include "qtprinters.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

const std::string CORE_OPTIONS =
    "Options:\n  -?                     This help message\n  -conf=<file>           Caf\xc3\xa9\n";

} // namespace

TEST(HelpMessageBoxTest, VersionInViewOptionsBehindTheDetails)
{
    GUIUtil::HelpMessageBox box(CORE_OPTIONS);
    const QString header = "Solvenar-Qt version " + QString::fromStdString(GetBuildVersionString()) +
                           "\n\nUsage:\n  solvenar-qt [command-line options]                     \n";
    EXPECT_EQ(box.windowTitle(), "Solvenar-Qt");
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
    EXPECT_EQ(box.text(), header + QString(50, QChar(0x2003)));
    EXPECT_FALSE(box.text().contains("-conf"));

    const QString uiOptions =
        "UI options:\n"
        "  -lang=<lang>           Set language, for example \"de_DE\" (default: system locale)\n"
        "  -min                   Start minimized\n"
        "  -splash                Show splash screen on startup (default: 1)\n";
    EXPECT_EQ(box.detailedText(), QString::fromUtf8(CORE_OPTIONS.c_str()) + "\n" + uiOptions);
    EXPECT_TRUE(box.detailedText().contains(QString::fromUtf8("Caf\xc3\xa9")));
}

TEST(HelpMessageBoxTest, ShowUsageWaitsForTheUser)
{
    GUIUtil::HelpMessageBox box(CORE_OPTIONS);
    ModalDialogDriver driver;
    driver.expectMessageBoxContaining("Solvenar-Qt", "Usage:", QMessageBox::Ok);
    box.showUsage();
    ASSERT_EQ(driver.seen().size(), 1u);
    EXPECT_TRUE(driver.seen()[0].detailedText.startsWith("Options:"));
}

TEST(HelpMessageBoxTest, TheOptionTableLinesUpInAFixedPitchFont)
{
    GUIUtil::HelpMessageBox box(CORE_OPTIONS);
    const QList<QTextEdit*> details = box.findChildren<QTextEdit*>();
    ASSERT_FALSE(details.isEmpty());
    for (QTextEdit* edit : details) {
        EXPECT_TRUE(QFontInfo(edit->font()).fixedPitch()) << QFontInfo(edit->font()).family().toStdString();
        // Every description starts in the same column, so it starts at the same pixel.
        const QFontMetrics metrics(edit->font());
        EXPECT_EQ(metrics.horizontalAdvance("  -?                     "),
                  metrics.horizontalAdvance("  -conf=<file>           "));
    }
}
