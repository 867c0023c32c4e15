/*
 * Installs a recording chooser and puts the previous one back on destruction, so nested scopes
 * must end in reverse order.
 */
#include "savefilename.h"

#include <QStringList>

ScopedSaveFileName::ScopedSaveFileName(const QString& fileName, const QString& selectedFilter)
{
    previous = GUIUtil::setSaveFileChooser(
        [this, fileName, selectedFilter](QWidget*, const QString& caption, const QString& dir,
                                         const QString& filter, QString* selectedFilterOut) {
            ++nCalls;
            strCaption = caption;
            strDirectory = dir;
            strFilter = filter;
            // The caller may pass no filter pointer. With no filter chosen, "A (*.a);;B (*.b)"
            // reports "A (*.a)".
            if (selectedFilterOut)
                *selectedFilterOut =
                    selectedFilter.isEmpty() ? filter.split(QStringLiteral(";;")).value(0) : selectedFilter;
            return fileName;
        });
}

ScopedSaveFileName::~ScopedSaveFileName()
{
    GUIUtil::setSaveFileChooser(std::move(previous));
}
