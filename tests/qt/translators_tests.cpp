// The compiled translations: what the options dialog offers, what a translator says, and the order
// in which the four translators of a language are installed.
#include "qt/optionsdialog.h"
#include "qt/translators.h"

#include "guitestenv.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// With n left at -1 the lookup has no number and "%n" stays in the text; with n from 0 up, Qt
// picks the plural form for n and puts the number in place of "%n". When no installed translator
// knows the text, the source itself comes back.
QString Translate(const char* context, const char* source, int n = -1)
{
    return QCoreApplication::translate(context, source, nullptr, n);
}

// Copies a compiled translation of the resources to directory/fileName.
void CopyTranslation(const QString& code, const QString& directory, const QString& fileName)
{
    // A failed ASSERT leaves only this helper, not the calling test, which runs on without the
    // file.
    ASSERT_TRUE(QDir().mkpath(directory));
    // QFile::copy does not overwrite, so a target name that already exists makes this fail.
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/translations/") + code, directory + QLatin1Char('/') + fileName))
        << code.toStdString();
}

TEST(Translators, TheLanguageListIsTheCompiledTranslations)
{
    OptionsDialog dialog;
    auto* lang = dialog.findChild<QComboBox*>(QStringLiteral("lang"));
    ASSERT_NE(lang, nullptr);
    // The dialog's items are compared with this list index by index, so the sort order, by name
    // and ignoring case, is part of what is checked.
    const QStringList codes = QDir(QStringLiteral(":/translations"))
                                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    // Guards against an empty resource directory, with which the loop below would compare nothing.
    ASSERT_TRUE(codes.contains(QStringLiteral("de"))) << codes.join(QLatin1Char(' ')).toStdString();
    // One item more than there are translations: the "(default)" entry comes first and moves code
    // i to item i + 1.
    ASSERT_EQ(lang->count(), codes.size() + 1);
    EXPECT_EQ(lang->itemText(0), QStringLiteral("(default)"));
    EXPECT_EQ(lang->itemData(0).toString(), QString());
    for (int i = 0; i < codes.size(); i++)
        EXPECT_EQ(lang->itemData(i + 1).toString(), codes[i]);
    // findData gives -1 for a missing code and itemText(-1) is empty, so a missing German entry
    // shows up as a failed comparison.
    EXPECT_EQ(lang->itemText(lang->findData(QStringLiteral("de"))), QStringLiteral("Deutsch (de)"));
}

TEST(Translators, GermanSpeaksGermanWithItsPluralForms)
{
    // The English translation is installed first; German's own plural forms are asked before it.
    const InstalledTranslators translators = InstallTranslators(QStringLiteral("de_DE"));
    // The result must stay in a named variable: the translators leave the application when it is
    // destroyed, and the lookups below would fall back to the source texts.
    ASSERT_FALSE(translators.empty());
    EXPECT_EQ(Translate("OptionsDialog", "default"), QStringLiteral("Standard"));
    EXPECT_EQ(Translate("SignVerifyMessageDialog", "Message verified."), QStringLiteral("Nachricht verifiziert."));
    EXPECT_EQ(Translate("EditAddressDialog", "The entered address \"%1\" is already in the address book."),
              QString::fromUtf8("Die eingegebene Adresse \xe2\x80\x9e%1\xe2\x80\x9c ist bereits im Adressbuch."));
    EXPECT_EQ(Translate("TransactionDesc", "Open for %n block(s)", 1), QStringLiteral("Offen für 1 Block"));
    // The literal is split before "cke" because a hex escape takes in every hex digit that
    // follows: unsplit, the "c" would become part of \xb6.
    EXPECT_EQ(Translate("TransactionDesc", "Open for %n block(s)", 5), QString::fromUtf8("Offen f\xc3\xbcr 5 Bl\xc3\xb6" "cke"));
    // The node's own texts, in the context the interface translates them in.
    EXPECT_EQ(Translate("talvern-core", "Loading wallet..."), QStringLiteral("Wallet wird geladen..."));
    // A text no translation knows stays as it is.
    EXPECT_EQ(Translate("OptionsDialog", "no such text"), QStringLiteral("no such text"));
}

TEST(Translators, TheToolkitsOwnButtonsSpeakTheLanguage)
{
    // The toolkit's catalogues come with the system's translations package (qt6-translations-l10n,
    // which scripts/setup-deps.sh installs); without them every standard button stays English.
    const QString qtDirectory = DefaultTranslationDirectories().qtDirectory;
    // The "&" marks the button's shortcut letter and belongs to the text that QPushButton::text()
    // returns.
    const struct {
        const char* pszLanguage;
        const char* pszYes;
        const char* pszCancel;
    } cases[] = {
        {"de_DE", "&Ja", "Abbrechen"},
        {"fr_FR", "&Oui", "Annuler"},
        {"es_ES", "&S\xc3\xad", "Cancelar"},
    };
    for (const auto& c : cases) {
        // The toolkit's files are looked up by the bare language: "de_DE" gives "de" and so
        // qtbase_de.qm.
        const QString language = QString::fromLatin1(c.pszLanguage).left(2);
        // Tells a missing package apart from a wrong translation. Being an ASSERT, it ends the
        // whole test at the first language without a catalogue.
        ASSERT_TRUE(QFile::exists(qtDirectory + "/qtbase_" + language + ".qm"))
            << "no toolkit catalogue for " << c.pszLanguage << " in " << qtDirectory.toStdString();
        // Declared inside the loop, so one language's translators are gone before the next
        // language is installed.
        const InstalledTranslators translators = InstallTranslators(QString::fromLatin1(c.pszLanguage));
        // The standard buttons get their texts while the box is being built, so it has to come
        // after InstallTranslators.
        QMessageBox box(QMessageBox::Question, "title", "text", QMessageBox::Yes | QMessageBox::Cancel);
        EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8(c.pszYes)) << c.pszLanguage;
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QString::fromUtf8(c.pszCancel)) << c.pszLanguage;
    }
}

TEST(Translators, ALanguageWithoutTranslationsLeavesEnglishWithItsPluralForms)
{
    // Unknown languages, the "C" locale and English itself must all end in the same English texts.
    for (const char* name : {"", "xx", "xx_YY", "C", "en_US"}) {
        SCOPED_TRACE(name);
        // The directories are passed explicitly: the toolkit's points into the test directory and
        // the program's at the compiled resources, so the system's catalogues play no part.
        const InstalledTranslators translators =
            InstallTranslators(QString::fromLatin1(name), {GuiTestDirectory() + QStringLiteral("/none"),
                                                           QStringLiteral(":/translations/")});
        // Even an unknown language gets a translator, the English one. It is needed for the
        // plurals: without it "%n day(s) ago" with 1 would read "1 day(s) ago".
        ASSERT_FALSE(translators.empty());
        EXPECT_EQ(Translate("OptionsDialog", "default"), QStringLiteral("default"));
        EXPECT_EQ(Translate("TalvernGUI", "%n day(s) ago", 1), QStringLiteral("1 day ago"));
        EXPECT_EQ(Translate("TalvernGUI", "%n day(s) ago", 4745), QStringLiteral("4745 days ago"));
        EXPECT_EQ(Translate("TransactionDesc", "matures in %n more block(s)", 35),
                  QStringLiteral("matures in 35 more blocks"));
        EXPECT_EQ(Translate("TransactionDesc", ", broadcast through %n node(s)", 1),
                  QStringLiteral(", broadcast through 1 node"));
        // Zero takes the plural form in English.
        EXPECT_EQ(Translate("TalvernGUI", "%n active connection(s) to Solvenar network", 0),
                  QStringLiteral("0 active connections to Solvenar network"));
    }
}

// The inner block sets the translators' lifetime: German inside it, bare source texts after it.
TEST(Translators, DestroyedTranslatorsLeaveTheApplication)
{
    {
        const InstalledTranslators translators = InstallTranslators(
            QStringLiteral("de"), {GuiTestDirectory() + QStringLiteral("/none"), QStringLiteral(":/translations/")});
        ASSERT_EQ(translators.size(), 2u); // English, then German
        EXPECT_EQ(Translate("OptionsDialog", "default"), QStringLiteral("Standard"));
    }
    EXPECT_EQ(Translate("OptionsDialog", "default"), QStringLiteral("default"));
    // With no translator left, Qt still fills in the number but has no plural forms to choose
    // from, so "(s)" remains. This also shows that the English translator has gone, not just the
    // German one.
    EXPECT_EQ(Translate("TalvernGUI", "%n day(s) ago", 2), QStringLiteral("2 day(s) ago"));
}

// For the language "zz_YY", the German and French files copied in as the toolkit's "qt_zz" and as
// the program's "zz" and "zz_YY": whichever of those is the most specific speaks.
TEST(Translators, TheMostSpecificTranslationWins)
{
    // The first three fields name the translation copied in as qt_zz.qm, zz.qm and zz_YY.qm; an
    // empty string leaves that file out. The last is the expected text for "default", which tells
    // German from French.
    struct Case
    {
        const char* pszQtBase;
        const char* pszBase;
        const char* pszFull;
        const char* pszDefault;
    };
    // Each pair of neighbouring ranks is tried both ways round, so neither language can win by
    // accident. In the second row qt_zz is French and zz is German, and "Standard" shows that zz
    // wins; in the fourth, zz_YY in French beats zz in German. The first row shows that a program
    // text is found even when only the toolkit's file holds it.
    const Case cases[] = {
        {"de", "", "", "Standard"},
        {"fr", "de", "", "Standard"},
        {"de", "fr", "", "par défaut"},
        {"", "de", "fr", "par défaut"},
        {"", "fr", "de", "Standard"},
        {"fr", "fr", "de", "Standard"},
    };
    int nCase = 0;
    for (const Case& c : cases) {
        // A directory for each case, case0, case1 and so on, keeps an earlier case's files from
        // being found and gives CopyTranslation unused target names.
        const QString directory = GuiTestDirectory() + QStringLiteral("/case%1").arg(nCase++);
        const TranslationDirectories dirs{directory + QStringLiteral("/qt"), directory + QStringLiteral("/app")};
        // Both directories are created even when a case copies nothing into one of them, so a
        // left-out translation means an empty directory, not a missing one.
        ASSERT_TRUE(QDir().mkpath(dirs.qtDirectory));
        ASSERT_TRUE(QDir().mkpath(dirs.appDirectory));
        if (*c.pszQtBase) CopyTranslation(QString::fromLatin1(c.pszQtBase), dirs.qtDirectory, QStringLiteral("qt_zz.qm"));
        if (*c.pszBase) CopyTranslation(QString::fromLatin1(c.pszBase), dirs.appDirectory, QStringLiteral("zz.qm"));
        if (*c.pszFull) CopyTranslation(QString::fromLatin1(c.pszFull), dirs.appDirectory, QStringLiteral("zz_YY.qm"));

        // Lives until the end of this pass, so the next case starts without these translators.
        const InstalledTranslators translators = InstallTranslators(QStringLiteral("zz_YY"), dirs);
        EXPECT_EQ(Translate("OptionsDialog", "default"), QString::fromUtf8(c.pszDefault))
            << c.pszQtBase << " " << c.pszBase << " " << c.pszFull;
    }
}

} // namespace
