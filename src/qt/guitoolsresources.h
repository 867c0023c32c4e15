#ifndef SOLVENAR_QT_GUITOOLSRESOURCES_H
#define SOLVENAR_QT_GUITOOLSRESOURCES_H

// Registers the icons and pictures of the tool dialogs (guitools.qrc). The resources live in a
// static library, whose unreferenced objects the linker drops, so every dialog that shows them
// calls this first; calls after the first do nothing.
void InitGuiToolsResources();

#endif // SOLVENAR_QT_GUITOOLSRESOURCES_H
