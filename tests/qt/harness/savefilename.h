// Answers save-file dialogs (GUIUtil::getSaveFileName) for the scope, as a user who types a name
// and picks a filter would, and records what the dialog was asked. An empty name is a cancelled
// dialog.
//
//     ScopedSaveFileName answer(GuiTestDirectory() + "/export");
//     page.exportClicked();                // writes GuiTestDirectory() + "/export.csv"
//     EXPECT_EQ(answer.lastFilter(), "Comma separated file (*.csv)");
#ifndef SOLVENAR_TESTS_QT_HARNESS_SAVEFILENAME_H
#define SOLVENAR_TESTS_QT_HARNESS_SAVEFILENAME_H

#include "qt/savefiledialog.h"

#include <QString>

class ScopedSaveFileName
{
public:
    // selectedFilter empty: the first filter of the call's filter list (the dialog's default).
    explicit ScopedSaveFileName(const QString& fileName, const QString& selectedFilter = QString());
    ~ScopedSaveFileName();
    ScopedSaveFileName(const ScopedSaveFileName&) = delete;
    ScopedSaveFileName& operator=(const ScopedSaveFileName&) = delete;

    int calls() const { return nCalls; }
    QString lastCaption() const { return strCaption; }
    QString lastDirectory() const { return strDirectory; }
    QString lastFilter() const { return strFilter; }

private:
    GUIUtil::SaveFileChooser previous;
    int nCalls = 0;
    QString strCaption;
    QString strDirectory;
    QString strFilter;
};

#endif // SOLVENAR_TESTS_QT_HARNESS_SAVEFILENAME_H
