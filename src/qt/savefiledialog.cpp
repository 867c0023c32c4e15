/*
 * Wraps the save-file dialog: picks a starting folder, lets the current chooser ask for the name,
 * and completes that name with the suffix of the selected filter. The chooser is one function
 * object shared by the whole process; while it is empty, the toolkit's dialog is used.
 */
#include "qt/savefiledialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace GUIUtil {

namespace {

SaveFileChooser& CurrentChooser()
{
    static SaveFileChooser chooser;
    return chooser;
}

QString ShowToolkitDialog(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                          QString* selectedFilterOut)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, selectedFilterOut);
}

} // namespace

QString defaultSaveFolder()
{
    // The toolkit's dialog takes the last part of a folder that does not exist for the file name
    // (it would propose to save as "Documents").
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

SaveFileChooser setSaveFileChooser(SaveFileChooser chooser)
{
    // The moved-from function is left in an unspecified state, so it must be assigned anew before
    // anyone calls it.
    SaveFileChooser previous = std::move(CurrentChooser());
    CurrentChooser() = std::move(chooser);
    return previous;
}

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        QString* selectedSuffixOut)
{
    QString myDir = dir.isEmpty() ? defaultSaveFolder() : dir;

    QString selectedFilter;
    const SaveFileChooser& chooser = CurrentChooser();
    QString result = chooser ? chooser(parent, caption, myDir, filter, &selectedFilter)
                             : ShowToolkitDialog(parent, caption, myDir, filter, &selectedFilter);

    // The whole filter text must match, as in "Comma separated file (*.csv)".
    static const QRegularExpression filterSuffix(
        QRegularExpression::anchoredPattern(QStringLiteral(".* \\(\\*\\.(.*)[ \\)]")));
    // Stays empty when the filter names no suffix, as with "All files (*)"; the file name is then
    // left as typed.
    QString selectedSuffix;
    QRegularExpressionMatch match = filterSuffix.match(selectedFilter);
    if (match.hasMatch()) selectedSuffix = match.captured(1);

    // An empty result means cancelled and must stay empty instead of turning into ".csv". A name
    // such as "report.v2" already has a suffix and is kept.
    if (!result.isEmpty() && QFileInfo(result).suffix().isEmpty() && !selectedSuffix.isEmpty()) {
        if (!result.endsWith(QLatin1Char('.'))) result.append(QLatin1Char('.'));
        result.append(selectedSuffix);
    }

    if (selectedSuffixOut) *selectedSuffixOut = selectedSuffix;
    return result;
}

} // namespace GUIUtil
