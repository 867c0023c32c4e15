#include "qt/helpmessagebox.h"

#include "qt/guiutil.h"
#include "util/version.h"

#include <QTextEdit>

// The class is named in full (not inside its namespace): lupdate then reads its texts in the
// context "GUIUtil::HelpMessageBox", the one of the translations, also when it does not read the
// header.
GUIUtil::HelpMessageBox::HelpMessageBox(const std::string& strCoreOptions, QWidget* parent) : QMessageBox(parent)
{
    headerText = tr("Solvenar-Qt") + QStringLiteral(" ") + tr("version") + QStringLiteral(" ") +
                 QString::fromStdString(GetBuildVersionString()) + QStringLiteral("\n\n") + tr("Usage:") +
                 QStringLiteral("\n") + QStringLiteral("  solvenar-qt [") + tr("command-line options") +
                 QStringLiteral("]                     ") + QStringLiteral("\n");

    coreOptionsText = QString::fromStdString(strCoreOptions);

    guiOptionsText = tr("UI options") + QStringLiteral(":\n") + QStringLiteral("  -lang=<lang>           ") +
                     tr("Set language, for example \"de_DE\" (default: system locale)") +
                     QStringLiteral("\n") + QStringLiteral("  -min                   ") +
                     tr("Start minimized") + QStringLiteral("\n") +
                     QStringLiteral("  -splash                ") +
                     tr("Show splash screen on startup (default: 1)") + QStringLiteral("\n");

    setWindowTitle(tr("Solvenar-Qt"));
    setTextFormat(Qt::PlainText);
    // The em spaces widen the box so that the usage line does not wrap.
    setText(headerText + QString(50, QChar(0x2003)));
    setDetailedText(coreOptionsText + QStringLiteral("\n") + guiOptionsText);
    // The options and their descriptions are laid out in columns of spaces: they line up only in
    // a font whose characters are all as wide.
    const QFont tableFont = GUIUtil::fixedPitchFont(detailedText());
    for (QTextEdit* details : findChildren<QTextEdit*>()) {
        details->setFont(tableFont);
        // A wrapped row would break the columns; the box scrolls sideways instead.
        details->setLineWrapMode(QTextEdit::NoWrap);
    }
}

void GUIUtil::HelpMessageBox::showUsage()
{
    exec();
}
