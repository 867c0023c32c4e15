/*
 * Drives three input helpers directly and checks what they leave behind: the style sheet of a line
 * edit marked invalid, the index and value of a combo box, and the text and verdict of an address
 * validator. The line edit tests switch the mark on with setValid(false) and then look for what
 * clears it. The combo box tests go from value to item and back, including values that match
 * nothing. The validator is first called on its own with a table of inputs, then through a
 * QLineEdit, where its verdict decides whether a key is taken.
 */
#include "qt/qvalidatedlineedit.h"
#include "qt/qvaluecombobox.h"
#include "qt/talvernaddressvalidator.h"
#include "qt/talvernunits.h"

#include <QSignalSpy>
#include <QTest>

#include "qtprinters.h"

#include <gtest/gtest.h>

namespace {

// Compared as an exact string with the widget's style sheet; a valid edit has an empty one.
const QString INVALID = QStringLiteral("background:#FF8080");

// Counts the style-sheet changes of a widget.
struct StyleChangeCounter : QObject
{
    // Returning false lets the event go on to the widget, so counting does not disturb the
    // styling.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::StyleChange) ++nChanges;
        return false;
    }
    int nChanges = 0;
};

} // namespace

TEST(QValidatedLineEditTest, EveryEditOrFocusMakesItValidAgain)
{
    QWidget window;
    // Both edits belong to the window, which deletes them when the test ends.
    QValidatedLineEdit& edit = *new QValidatedLineEdit(&window);
    QLineEdit& other = *new QLineEdit(&window);
    window.show();
    window.activateWindow();
    // Widgets get focus events only in an active window, so the focus step below depends on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other.setFocus();

    edit.setValid(false);
    EXPECT_EQ(edit.styleSheet(), INVALID);
    // The key event is sent straight to the edit, which does not have the focus here, so it is the
    // typing that clears the mark.
    QTest::keyClicks(&edit, "a");
    EXPECT_EQ(edit.styleSheet(), "");

    edit.setValid(false);
    edit.setText(QStringLiteral("from the program"));
    EXPECT_EQ(edit.styleSheet(), "");

    edit.setValid(false);
    // Takes the focus away first: setFocus on a widget that already has it sends no focus event.
    other.setFocus();
    edit.setFocus();
    ASSERT_TRUE(edit.hasFocus());
    EXPECT_EQ(edit.styleSheet(), "");

    edit.setValid(false);
    edit.clear();
    EXPECT_EQ(edit.styleSheet(), "");
    EXPECT_EQ(edit.text(), "");
}

TEST(QValidatedLineEditTest, SameStateTwiceSetsTheStyleOnce)
{
    QValidatedLineEdit edit;
    StyleChangeCounter counter;
    edit.installEventFilter(&counter);
    // A new edit already counts as valid, so this must not touch the style.
    edit.setValid(true);
    EXPECT_EQ(counter.nChanges, 0);
    edit.setValid(false);
    // How many events one style change sends is left open; the test needs at least one, and then
    // no more for the repeated call.
    int nAfterFirst = counter.nChanges;
    EXPECT_GT(nAfterFirst, 0);
    edit.setValid(false);
    EXPECT_EQ(counter.nChanges, nAfterFirst);
}

TEST(QValueComboBoxTest, ValueSelectsTheMatchingItem)
{
    QValueComboBox box;
    box.setModel(new TalvernUnits(&box));
    // Created after setModel, so signals sent while the model is being set are not counted.
    QSignalSpy changed(&box, &QValueComboBox::valueChanged);

    box.setValue(1);
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(box.currentText(), "mKOLT");
    EXPECT_EQ(box.value(), QVariant(1));
    EXPECT_EQ(changed.count(), 1);

    // No unit has the value 7, so the selection is cleared: index -1 and an invalid QVariant. That
    // counts as a change and brings the signal count to 2.
    box.setValue(7);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_FALSE(box.value().isValid());
    EXPECT_EQ(changed.count(), 2);

    // The user property, as data mappers use it.
    box.setProperty("value", 2);
    EXPECT_EQ(box.currentIndex(), 2);
    EXPECT_EQ(box.metaObject()->userProperty().name(), QByteArray("value"));
}

TEST(QValueComboBoxTest, TextValuesMatchCaseSensitively)
{
    QValueComboBox box;
    box.addItem(QStringLiteral("English"), QStringLiteral("en"));
    box.addItem(QStringLiteral("Deutsch"), QStringLiteral("de_DE"));
    box.setValue(QStringLiteral("de_DE"));
    EXPECT_EQ(box.currentIndex(), 1);
    // Differs from the stored "de_DE" only in case, and must clear the selection rather than keep
    // item 1.
    box.setValue(QStringLiteral("DE_de"));
    EXPECT_EQ(box.currentIndex(), -1);
    // The beginning of a stored value is not a match either.
    box.setValue(QStringLiteral("de"));
    EXPECT_EQ(box.currentIndex(), -1);
}

TEST(TalvernAddressValidatorTest, CleansAndJudges)
{
    struct Case
    {
        QString input;
        QString cleaned;
        QValidator::State state;
    };
    const QString addr = QStringLiteral("DBiZ1fyAVmmx4GHbqjTT3fZd4hGdKhCqHG");
    const Case cases[] = {
        {" " + addr.left(10) + QChar(0x200B) + addr.mid(10) + "\n", addr, QValidator::Acceptable},
        {QChar(0xFEFF) + addr + "\t\r", addr, QValidator::Acceptable},
        {QChar(0x200B) + QString(QChar(0x200B)), "", QValidator::Intermediate},
        {"", "", QValidator::Intermediate},
        {"   ", "", QValidator::Intermediate},
        {QString(QChar(0x00A0)), "", QValidator::Intermediate}, // no-break space is white space
        {"123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz",
         "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz", QValidator::Acceptable},
        {"D0x", "D0x", QValidator::Invalid},
        {"DOx", "DOx", QValidator::Invalid},
        {"DIx", "DIx", QValidator::Invalid},
        {"Dlx", "Dlx", QValidator::Invalid},
        {"D+x", "D+x", QValidator::Invalid},
        {QString::fromUtf8("D\xc3\xa9x"), QString::fromUtf8("D\xc3\xa9x"), QValidator::Invalid},
        {QString::fromUtf8("D\xd9\xa1x"), QString::fromUtf8("D\xd9\xa1x"), QValidator::Invalid},
    };
    TalvernAddressValidator validator(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        // validate changes the text it is given, so it works on a copy.
        QString text = c.input;
        int pos = 3;
        EXPECT_EQ(validator.validate(text, pos), c.state);
        EXPECT_EQ(text, c.cleaned);
        // The cursor position is left alone even when cleaning makes the text shorter than 3.
        EXPECT_EQ(pos, 3);
    }
}

TEST(TalvernAddressValidatorTest, PastedAddressArrivesClean)
{
    QLineEdit edit;
    edit.setValidator(new TalvernAddressValidator(&edit));
    edit.show();
    edit.setFocus();
    const QString addr = QStringLiteral("DBiZ1fyAVmmx4GHbqjTT3fZd4hGdKhCqHG");
    // insert runs the validator, and the line edit takes over the cleaned text.
    edit.insert(" " + addr + QChar(0x200B) + "\n");
    EXPECT_EQ(edit.text(), addr);
    EXPECT_TRUE(edit.hasAcceptableInput());
    // A "0" makes the text Invalid, so the line edit refuses the key and keeps the address.
    QTest::keyClicks(&edit, "0");
    EXPECT_EQ(edit.text(), addr);
}
