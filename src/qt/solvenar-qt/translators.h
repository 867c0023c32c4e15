#ifndef SOLVENAR_QT_SOLVENAR_QT_TRANSLATORS_H
#define SOLVENAR_QT_SOLVENAR_QT_TRANSLATORS_H

#include <QString>
#include <QTranslator>

// The program's four translators for a language such as "de_DE": the toolkit's own for the base
// language ("qt_de") and for the full name ("qt_de_DE"), then the program's (":/translations/de"
// and ":/translations/de_DE"). Each is installed only when its file loads; the toolkit asks the
// one installed last first, so the most specific translation of the program wins.
class GuiTranslators
{
public:
    void install(const QString& strLanguage);

private:
    QTranslator qtBase;
    QTranslator qtFull;
    QTranslator appBase;
    QTranslator appFull;
};

#endif // SOLVENAR_QT_SOLVENAR_QT_TRANSLATORS_H
