/*
 * Loads up to four translations and installs those found, from general to specific.
 */
#include "translators.h"

#include <QCoreApplication>
#include <QLibraryInfo>

void GuiTranslators::install(const QString& strLanguage)
{
    // For "pt_BR" the base is "pt".
    const qsizetype nLastUnderscore = strLanguage.lastIndexOf('_');
    const QString strBase = nLastUnderscore < 0 ? QString() : strLanguage.left(nLastUnderscore);
    const QString strQtDir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);

    // Qt searches the translator installed last first, so the order of these four lines lets the
    // full language override its base.
    if (qtBase.load("qt_" + strBase, strQtDir)) QCoreApplication::installTranslator(&qtBase);
    if (qtFull.load("qt_" + strLanguage, strQtDir)) QCoreApplication::installTranslator(&qtFull);
    if (appBase.load(strBase, ":/translations/")) QCoreApplication::installTranslator(&appBase);
    if (appFull.load(strLanguage, ":/translations/")) QCoreApplication::installTranslator(&appFull);
}
