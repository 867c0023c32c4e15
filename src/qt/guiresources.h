#ifndef SOLVENAR_QT_GUIRESOURCES_H
#define SOLVENAR_QT_GUIRESOURCES_H

// Registers the icons and pictures of the window (walletpages.qrc, transactionicons.qrc,
// guitools.qrc, overviewimages.qrc, mainwindow.qrc) and the compiled translations
// (:/translations). The resources live in a static library, whose unreferenced objects the linker
// drops, so every widget or model that shows them calls this first; calls after the first do
// nothing.
void InitGuiResources();

#endif // SOLVENAR_QT_GUIRESOURCES_H
