#ifndef SOLVENAR_QT_GUICONSTANTS_H
#define SOLVENAR_QT_GUICONSTANTS_H

// Style sheet of an input widget whose content is not acceptable.
static const char STYLE_INVALID[] = "background:#FF8080";

#endif // SOLVENAR_QT_GUICONSTANTS_H
