// The language of the interface and the translators that speak it.
#ifndef SOLVENAR_QT_TRANSLATORS_H
#define SOLVENAR_QT_TRANSLATORS_H

#include <QString>
#include <QTranslator>

#include <memory>
#include <vector>

// The translators of one start, in the order they were installed. A translator leaves the
// application when it is destroyed, so the entry point keeps these until its window is gone.
using InstalledTranslators = std::vector<std::unique_ptr<QTranslator>>;

// Where translation files are looked for.
struct TranslationDirectories
{
    // The toolkit's own translations (qt_<language>.qm).
    QString qtDirectory;
    // The program's translations, one resource entry per language code.
    QString appDirectory;
};

// The toolkit's translations directory and ":/translations/".
TranslationDirectories DefaultTranslationDirectories();

// The language the user asked for: -lang (which the options model fills from the saved choice when
// the command line does not give it), else the system locale's name, such as "de_DE".
QString GetGuiLanguageName();

// The program's English translation, which holds only the English plural forms of the texts
// with a count.
inline constexpr const char* ENGLISH_TRANSLATION = "en";

// Loads and installs up to five translators for languageName, the least specific first: the
// English translation from dirs.appDirectory, whatever the language (also "C" and languages
// without a translation); "qt_" + base and "qt_" + full name from dirs.qtDirectory; then base and
// full name from dirs.appDirectory, where the base name is the full name cut at its last '_' (none
// without one).
// The application asks the translator installed last first, so the most specific translation of
// a text wins and a less specific one fills in what it lacks. A file that does not load is skipped
// without a message. Needs the application object.
InstalledTranslators InstallTranslators(const QString& languageName,
                                        const TranslationDirectories& dirs = DefaultTranslationDirectories());

// The same for GetGuiLanguageName(): what the entry point calls once its options model exists.
InstalledTranslators InstallTranslators();

#endif // SOLVENAR_QT_TRANSLATORS_H
