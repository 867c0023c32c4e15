/*
 * Drives the amount field with real key and focus events and compares the text in its box with
 * value(), which counts base units: 1.5 coins are 150000000. The fixture places the field in an
 * active window and finds the number box and the unit box by their types. Some tests type or set
 * an amount and then change the unit, which must rewrite the text without changing the value.
 * Others watch the key events behind the field's own event filter, for which they have to reorder
 * the filters.
 */
#include "qt/qvaluecombobox.h"
#include "qt/talvernamountfield.h"
#include "qt/talvernunits.h"

#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "qtprinters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The amount field with its two boxes, shown and focused as a user would find it.
struct AmountFieldFixture : testing::Test
{
    AmountFieldFixture()
    {
        box = field.findChild<QDoubleSpinBox*>();
        units = field.findChild<QValueComboBox*>();
        window.show();
        window.activateWindow();
        // Key clicks and focus changes need an active window. A constructor cannot use the fatal
        // ASSERT, so a failure is only recorded here.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
    }

    QWidget window;
    // Declared after window, because members are initialised in that order and the field takes the
    // window as its parent. The parent deletes the field, so the fixture holds just a reference.
    TalvernAmountField& field = *new TalvernAmountField(&window);
    QDoubleSpinBox* box = nullptr;
    QValueComboBox* units = nullptr;
};

// Records the keys that reach the box past the field's filter.
class KeyRecorder : public QObject
{
public:
    // Returning false lets the event travel on to the box, so recording does not change what is
    // typed.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const QKeyEvent* key = static_cast<QKeyEvent*>(event);
            keys.push_back({event->type(), key->key(), key->text()});
        }
        return false;
    }

    struct Key
    {
        QEvent::Type type;
        int key;
        QString text;
        bool operator==(const Key& o) const { return type == o.type && key == o.key && text == o.text; }
    };
    std::vector<Key> keys;
};

} // namespace

TEST_F(AmountFieldFixture, StartsEmptyInTheFirstUnit)
{
    ASSERT_NE(box, nullptr);
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(units->currentIndex(), 0);
    EXPECT_EQ(units->toolTip(), "Solvenars");
    EXPECT_EQ(box->decimals(), 8);
    // Starts as true, so that the field has to clear it. An empty box reads as 0, and this flag
    // alone tells it from an entered zero.
    bool fValid = true;
    EXPECT_EQ(field.value(&fValid), 0);
    EXPECT_FALSE(fValid);
}

TEST_F(AmountFieldFixture, CommaKeyTypesTheDecimalPointOnPressAndRelease)
{
    // The recorder is put after the field's filter, so it sees only what the field lets through.
    KeyRecorder recorder;
    // Qt calls the filter installed last first. Taking the field's filter off and putting it back
    // after the recorder makes the field run first, so the recorder sees the replaced key.
    box->removeEventFilter(&field);
    box->installEventFilter(&recorder);
    box->installEventFilter(&field);

    QTest::keyClicks(box, "1,5");
    EXPECT_EQ(box->text(), "1.5");
    EXPECT_EQ(field.value(), 150000000);

    using K = KeyRecorder::Key;
    // Each click sends a press and a release. The comma must be replaced in both, or the box would
    // get the release of a key that was not pressed.
    const std::vector<K> expected = {
        {QEvent::KeyPress, Qt::Key_1, "1"},      {QEvent::KeyRelease, Qt::Key_1, "1"},
        {QEvent::KeyPress, Qt::Key_Period, "."}, {QEvent::KeyRelease, Qt::Key_Period, "."},
        {QEvent::KeyPress, Qt::Key_5, "5"},      {QEvent::KeyRelease, Qt::Key_5, "5"},
    };
    EXPECT_EQ(recorder.keys, expected);
}

TEST_F(AmountFieldFixture, CommaReplacementKeepsModifiersAndRepeat)
{
    struct Seen : QObject
    {
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress) {
                const QKeyEvent* key = static_cast<QKeyEvent*>(event);
                modifiers = key->modifiers();
                fRepeat = key->isAutoRepeat();
                nCount = key->count();
            }
            return false;
        }
        Qt::KeyboardModifiers modifiers;
        bool fRepeat = false;
        int nCount = 0;
    } seen;
    // Same reordering as in the test before: the field's filter must run ahead of the one that
    // looks.
    box->removeEventFilter(&field);
    box->installEventFilter(&seen);
    box->installEventFilter(&field);

    // A hand-made event is needed to set the keypad modifier, the repeat flag and a count of 3
    // together; the replacement has to carry over all three.
    QKeyEvent comma(QEvent::KeyPress, Qt::Key_Comma, Qt::KeypadModifier, QStringLiteral(","), true, 3);
    QApplication::sendEvent(box, &comma);
    EXPECT_EQ(seen.modifiers, Qt::KeypadModifier);
    EXPECT_TRUE(seen.fRepeat);
    EXPECT_EQ(seen.nCount, 3);
}

TEST_F(AmountFieldFixture, UnitChangeKeepsTheValue)
{
    QTest::keyClicks(box, "1.5");
    EXPECT_EQ(field.value(), 150000000);

    field.setDisplayUnit(TalvernUnits::mKOLT);
    // A milli unit is 100000 base units: 150000000 / 100000 = 1500, shown with the 5 decimals that
    // remain of 8.
    EXPECT_EQ(box->text(), "1500.00000");
    EXPECT_EQ(box->decimals(), 5);
    EXPECT_EQ(units->toolTip(), "Milli-Solvenars (1 / 1,000)");
    EXPECT_EQ(field.value(), 150000000);

    field.setDisplayUnit(TalvernUnits::uKOLT);
    EXPECT_EQ(box->text(), "1500000.00");
    EXPECT_EQ(box->decimals(), 2);
    EXPECT_EQ(field.value(), 150000000);

    // Picking the unit in the box itself does the same.
    units->setCurrentIndex(0);
    // The "1.5" typed at the start comes back with 8 decimals, because the text is rebuilt from
    // the value.
    EXPECT_EQ(box->text(), "1.50000000");
    EXPECT_EQ(field.value(), 150000000);
}

TEST_F(AmountFieldFixture, MaximumFollowsTheUnit)
{
    // The limit is 9999999999999999 base units in each unit. Only the point moves: 8 digits before
    // it and 8 after, then 11 and 5, then 14 and 2.
    EXPECT_DOUBLE_EQ(box->maximum(), 99999999.99999999);
    field.setDisplayUnit(TalvernUnits::mKOLT);
    EXPECT_DOUBLE_EQ(box->maximum(), 99999999999.99999);
    field.setDisplayUnit(TalvernUnits::uKOLT);
    EXPECT_DOUBLE_EQ(box->maximum(), 99999999999999.99);
}

TEST_F(AmountFieldFixture, UnitChangeOfAnEmptyOrUnreadableBoxLeavesItEmpty)
{
    field.setDisplayUnit(TalvernUnits::mKOLT);
    EXPECT_EQ(box->text(), "");
    // The box lets no letter in; an unreadable text is a bare "." here.
    box->findChild<QLineEdit*>()->setText(QStringLiteral(".."));
    field.setDisplayUnit(TalvernUnits::KOLT);
    EXPECT_EQ(box->text(), "");
}

TEST_F(AmountFieldFixture, SetValueShowsEveryDecimalOfTheUnit)
{
    QSignalSpy changed(&field, &TalvernAmountField::textChanged);
    field.setValue(150000000);
    EXPECT_EQ(box->text(), "1.50000000");
    EXPECT_EQ(field.value(), 150000000);
    // At least one signal is required; how many a change sends is left open.
    EXPECT_GE(changed.count(), 1);
    // The user property is the value in base units.
    EXPECT_EQ(field.property("value").toLongLong(), 150000000);
    // The property is also writable: one base unit is the eighth decimal.
    field.setProperty("value", qint64(1));
    EXPECT_EQ(box->text(), "0.00000001");

    // A whole supply's worth comes back to the base unit.
    field.setValue(2099999999999999);
    EXPECT_EQ(field.value(), 2099999999999999);
}

TEST_F(AmountFieldFixture, ValidateColoursUntilFocused)
{
    EXPECT_FALSE(field.validate());
    EXPECT_EQ(box->styleSheet(), "background:#FF8080");

    field.setValue(0);
    // Zero can be read but is not an amount to send, so it is marked just like the empty box.
    EXPECT_FALSE(field.validate());
    EXPECT_EQ(box->styleSheet(), "background:#FF8080");

    // Focus leaves and comes back, as a click elsewhere and back would do.
    QLineEdit* other = new QLineEdit(&window);
    other->show();
    other->setFocus();
    // Without a real change of focus the check below would not test what clears the colour.
    ASSERT_TRUE(other->hasFocus());
    box->setFocus();
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(box->styleSheet(), "");

    field.setValue(1);
    EXPECT_TRUE(field.validate());
    EXPECT_EQ(box->styleSheet(), "");
    field.setValid(false);
    // A unit change also clears the mark that setValid(false) has set.
    field.setDisplayUnit(TalvernUnits::mKOLT);
    EXPECT_EQ(box->styleSheet(), "");
}

TEST_F(AmountFieldFixture, ClearSelectsTheFirstUnit)
{
    field.setDisplayUnit(TalvernUnits::uKOLT);
    field.setValue(100);
    field.clear();
    // Clearing resets the unit too, so the decimals go back from 2 to 8.
    EXPECT_EQ(units->currentIndex(), 0);
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(box->decimals(), 8);
}

TEST_F(AmountFieldFixture, TabChainPutsTheAmountBoxAfterThePreviousWidget)
{
    // A window of its own, hiding the fixture's, so that the chain holds just these three widgets.
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    TalvernAmountField* inner = new TalvernAmountField(&window);
    QLineEdit* after = new QLineEdit(&window);
    QWidget* amountBox = inner->setupTabChain(before);
    EXPECT_EQ(amountBox, inner->findChild<QDoubleSpinBox*>());
    // The returned box is what the next widget is chained to, so a form can link several fields
    // one after another.
    QWidget::setTabOrder(amountBox, after);
    EXPECT_EQ(before->nextInFocusChain(), amountBox);
}

TEST_F(AmountFieldFixture, LargeAmountsKeepEveryBaseUnit)
{
    // Past 2^26 coins a double cannot hold every eighth decimal; the box must not round through it.
    const qint64 amounts[] = {9999999999999999, 9000000000000001, 9000000000000006, 7000000000000001,
                              6710886400000001, 8888888888888888, 2099999999999999, 1};
    for (qint64 nAmount : amounts) {
        SCOPED_TRACE(nAmount);
        field.setValue(nAmount);
        // format may give fewer than 8 decimals, so zeros are added up to the position of the
        // point plus 9: "1.50" has its point at 1 and is filled to 10 characters, "1.50000000".
        EXPECT_EQ(
            box->text(),
            TalvernUnits::format(TalvernUnits::KOLT, nAmount)
                .leftJustified(TalvernUnits::format(TalvernUnits::KOLT, nAmount).indexOf('.') + 9, '0'));
        EXPECT_EQ(field.value(), nAmount);
        // Every unit resolves one base unit.
        field.setDisplayUnit(TalvernUnits::mKOLT);
        EXPECT_EQ(field.value(), nAmount);
        field.setDisplayUnit(TalvernUnits::uKOLT);
        EXPECT_EQ(field.value(), nAmount);
        field.setDisplayUnit(TalvernUnits::KOLT);
        EXPECT_EQ(field.value(), nAmount);
    }

    // Typed by the user, and kept when the box gives the focus away.
    QLineEdit* other = new QLineEdit(&window);
    other->show();
    field.clear();
    box->setFocus();
    QTest::keyClicks(box, "90000000.00000001");
    // A spin box reads its text again when it loses the focus, which is where a detour through a
    // double would change the last digit.
    other->setFocus();
    ASSERT_TRUE(other->hasFocus());
    EXPECT_EQ(box->text(), "90000000.00000001");
    EXPECT_EQ(field.value(), 9000000000000001);
}
