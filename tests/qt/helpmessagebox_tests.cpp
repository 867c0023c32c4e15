/*
 * Checks the command-line help box: a usage header in view, the option table in the details, and
 * columns that line up. Alignment is judged by measuring, with the font really in use, whether
 * each character advances as far as a blank. Most of the checks read a box that is never shown;
 * the one that calls showUsage() needs a driver to press Ok.
 */
#include "qt/helpmessagebox.h"

#include "init/helpmessage.h"
#include "qt/guiutil.h"
#include "util/version.h"

#include "modaldialogdriver.h"

#include "qtprinters.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// The two escaped bytes are the UTF-8 form of an accented e, so the text tests decoding as well as
// fonts. A hex digit straight after an escape would be read as part of it.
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
    // The header ends in a newline, so the fifty em spaces (U+2003) form a last line that is blank
    // but wide.
    EXPECT_EQ(box.text(), header + QString(50, QChar(0x2003)));
    EXPECT_FALSE(box.text().contains("-conf"));

    const QString uiOptions =
        "UI options:\n"
        "  -lang=<lang>           Set language, for example \"de_DE\" (default: system locale)\n"
        "  -min                   Start minimized\n"
        "  -splash                Show splash screen on startup (default: 1)\n";
    // The options already end in a newline, so the added one leaves an empty line before the UI
    // options.
    EXPECT_EQ(box.detailedText(), QString::fromUtf8(CORE_OPTIONS.c_str()) + "\n" + uiOptions);
    EXPECT_TRUE(box.detailedText().contains(QString::fromUtf8("Caf\xc3\xa9")));
}

TEST(HelpMessageBoxTest, ShowUsageWaitsForTheUser)
{
    GUIUtil::HelpMessageBox box(CORE_OPTIONS);
    ModalDialogDriver driver;
    // Must be queued before showUsage(), which blocks until the box is answered.
    driver.expectMessageBoxContaining("Solvenar-Qt", "Usage:", QMessageBox::Ok);
    box.showUsage();
    ASSERT_EQ(driver.seen().size(), 1u);
    EXPECT_TRUE(driver.seen()[0].detailedText.startsWith("Options:"));
}

namespace {

// The characters of text that advance otherwise than a blank in font: what would push a column
// of the table aside.
std::string CharactersOffTheColumns(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    const qreal blank = metrics.horizontalAdvance(QLatin1Char(' '));
    std::string off;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\n')) continue;
        // Collecting the characters instead of returning a bool makes a failed comparison name
        // them. In a proportional face a narrow "i" would be among them.
        if (metrics.horizontalAdvance(ch) != blank) off += QString(ch).toStdString();
    }
    return off;
}

} // namespace

TEST(HelpMessageBoxTest, TheOptionTableLinesUpInWhateverMonospacedFamilyTheSystemHas)
{
    // The node's whole option list, as the window shows it.
    for (const std::string& options : {CORE_OPTIONS, BuildHelpMessage()}) {
        GUIUtil::HelpMessageBox box(options);
        const QList<QTextEdit*> details = box.findChildren<QTextEdit*>();
        // Without this, a box with no text edit would pass with nothing measured.
        ASSERT_FALSE(details.isEmpty());
        for (QTextEdit* edit : details) {
            // QFontInfo gives the family the system really chose, which can differ from the one
            // requested.
            const QString family = QFontInfo(edit->font()).family();
            const QString text = edit->toPlainText();
            ASSERT_TRUE(text.contains("-splash"));
            EXPECT_EQ(CharactersOffTheColumns(edit->font(), text), "") << family.toStdString();
            // Every description starts in the same column, so at the same pixel.
            const QFontMetricsF metrics(edit->font());
            // Both strings are 25 characters long. Measured whole, they also reveal shifts between
            // neighbouring characters, which single advances can't show.
            EXPECT_EQ(metrics.horizontalAdvance("  -?                     "),
                      metrics.horizontalAdvance("  -conf=<file>           "))
                << family.toStdString();
        }
    }
}

TEST(HelpMessageBoxTest, AProportionalFixedFamilyIsPassedOverForOneThatLinesUp)
{
    // What the table gets where the desktop's fixed family is no monospaced face at all (or one
    // that lacks a character of the text).
    const QString sample = QString::fromUtf8("Caf\xc3\xa9 <file> [options] 0123456789");
    // Proportional, missing and monospaced names alike must end in a font that lines up, whichever
    // of them the machine has installed.
    for (const char* family : {"Comic Neue", "DejaVu Sans", "No Such Family", "DejaVu Sans Mono"}) {
        const QFont font = GUIUtil::fixedPitchFont(family, sample);
        EXPECT_EQ(CharactersOffTheColumns(font, sample), "") << family << " -> " << QFontInfo(font).family().toStdString();
        // Kerning moves pairs of characters, so it could break the columns even where each advance
        // is equal.
        EXPECT_FALSE(font.kerning()) << family;
    }
}
