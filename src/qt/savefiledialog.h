#ifndef SOLVENAR_QT_SAVEFILEDIALOG_H
#define SOLVENAR_QT_SAVEFILEDIALOG_H

#include <QString>

#include <functional>

class QWidget;

namespace GUIUtil {

// The folder a save dialog starts in when none is given: the documents folder, or the home
// folder when there is no documents folder.
QString defaultSaveFolder();

// Asks the user for a file name to save to: the save-file dialog in dir (defaultSaveFolder when
// dir is empty). A name without a suffix of its own gets the one of the selected filter: with
// "Comma separated file (*.csv)" a name "report" or "report." becomes "report.csv". The suffix
// found (possibly empty) goes to *selectedSuffixOut when given. Empty text when the user cancels.
QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        QString* selectedSuffixOut = nullptr);

// What shows the dialog: (parent, caption, starting directory, filter, selected filter out) to
// the chosen name, empty when cancelled. Tests put their own in place of the toolkit's dialog.
using SaveFileChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& dir,
                                              const QString& filter, QString* selectedFilterOut)>;
// Makes chooser the one getSaveFileName uses (an empty function: the toolkit's dialog) and gives
// back the one it replaces.
SaveFileChooser setSaveFileChooser(SaveFileChooser chooser);

} // namespace GUIUtil

#endif // SOLVENAR_QT_SAVEFILEDIALOG_H
