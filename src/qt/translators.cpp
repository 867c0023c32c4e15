/*
 * Picks the interface language and loads the Qt translators for it. The parameterless
 * InstallTranslators finds the name and passes it on; the other one derives a base name from it
 * and runs one small loader per candidate file, in an order that decides which translation wins.
 * The returned list owns the translators.
 */
#include "qt/translators.h"

#include "qt/guiresources.h"
#include "util/args.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

TranslationDirectories DefaultTranslationDirectories()
{
    return {QLibraryInfo::path(QLibraryInfo::TranslationsPath), QStringLiteral(":/translations/")};
}

QString GetGuiLanguageName()
{
    return QString::fromStdString(GetArgString("-lang", QLocale::system().name().toStdString()));
}

InstalledTranslators InstallTranslators(const QString& languageName, const TranslationDirectories& dirs)
{
    InitGuiResources();
    const qsizetype nCut = languageName.lastIndexOf(QLatin1Char('_'));
    // For "de_DE" the cut is at 2 and the base is "de"; for "de" lastIndexOf gives -1 and the base
    // stays empty, so only the full name is tried.
    const QString baseName = nCut < 0 ? QString() : languageName.left(nCut);

    InstalledTranslators translators;
    const auto install = [&](const QString& name, const QString& directory) {
        if (name.isEmpty()) return;
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(name, directory)) return;
        QCoreApplication::installTranslator(translator.get());
        translators.push_back(std::move(translator));
    };
    // The English plural forms ("1 day ago", "5 days ago") come from a translation too; installed
    // first, every other one is asked before it, so a language's own forms win.
    install(QString::fromLatin1(ENGLISH_TRANSLATION), dirs.appDirectory);
    // Tested here because "qt_" in front of an empty name would get past the empty check in
    // install.
    if (!baseName.isEmpty()) install(QStringLiteral("qt_") + baseName, dirs.qtDirectory);
    if (!languageName.isEmpty()) install(QStringLiteral("qt_") + languageName, dirs.qtDirectory);
    install(baseName, dirs.appDirectory);
    install(languageName, dirs.appDirectory);
    return translators;
}

InstalledTranslators InstallTranslators()
{
    return InstallTranslators(GetGuiLanguageName());
}
