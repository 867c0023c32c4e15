/*
 * Joins a number box and a unit box into one amount editor whose state is the box's text and the
 * current unit; the integer amount is worked out anew on each read. value parses the text through
 * TalvernUnits and setValue formats an amount back into it. A change of unit runs unitChanged,
 * which reads the amount in the old unit, adapts the box and then shows the amount in the new one.
 * The event filter on the number box handles commas and takes away the invalid mark.
 */
#include "qt/talvernamountfield.h"

#include "qt/amountspinbox.h"
#include "qt/guiconstants.h"
#include "qt/guiutil.h"
#include "qt/qvaluecombobox.h"
#include "qt/talvernunits.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include <cmath>

TalvernAmountField::TalvernAmountField(QWidget* parent) : QWidget(parent)
{
    amount = new AmountSpinBox(this);
    amount->setLocale(QLocale::c());
    // Figures whose decimal point cannot be missed (the window's family draws it against the digit).
    amount->setFont(GUIUtil::amountFont());
    amount->setDecimals(8);
    amount->installEventFilter(this);
    amount->setMaximumWidth(170);
    amount->setSingleStep(0.001);

    QHBoxLayout* layout = new QHBoxLayout(this);
    layout->addWidget(amount);
    unit = new QValueComboBox(this);
    unit->setModel(new TalvernUnits(this));
    layout->addWidget(unit);
    layout->addStretch(1);
    layout->setContentsMargins(0, 0, 0, 0);
    setLayout(layout);

    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(amount);

    connect(amount, &QDoubleSpinBox::textChanged, this, &TalvernAmountField::textChanged);
    connect(unit, &QComboBox::currentIndexChanged, this, &TalvernAmountField::unitChanged);

    // The model was set before the signal was connected, so the setup for the unit selected at the
    // start is run by hand.
    unitChanged(unit->currentIndex());
}

void TalvernAmountField::setText(const QString& text)
{
    if (text.isEmpty())
        amount->clear();
    else
        amount->setExactText(text);
}

QString TalvernAmountField::text() const
{
    if (amount->text().isEmpty()) return QString();
    return amount->text();
}

qint64 TalvernAmountField::value(bool* valid) const
{
    qint64 nValue = 0;
    bool fValid = TalvernUnits::parse(currentUnit, text(), &nValue);
    if (valid) *valid = fValid;
    return fValid ? nValue : 0;
}

void TalvernAmountField::setValue(qint64 value)
{
    setText(TalvernUnits::format(currentUnit, value));
}

void TalvernAmountField::setValid(bool valid)
{
    amount->setStyleSheet(valid ? QString() : QString::fromLatin1(STYLE_INVALID));
}

bool TalvernAmountField::validate()
{
    // Zero is refused even when its text parses; the null result pointer asks only whether the
    // text parses.
    bool fValid = amount->value() != 0 && TalvernUnits::parse(currentUnit, text(), nullptr);
    setValid(fValid);
    return fValid;
}

void TalvernAmountField::clear()
{
    amount->clear();
    unit->setCurrentIndex(0);
}

void TalvernAmountField::setDisplayUnit(int newUnit)
{
    unit->setValue(newUnit);
}

QWidget* TalvernAmountField::setupTabChain(QWidget* prev)
{
    QWidget::setTabOrder(prev, amount);
    return amount;
}

bool TalvernAmountField::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        setValid(true);
    } else if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        QKeyEvent* keyEvent = static_cast<QKeyEvent*>(event);
        if (keyEvent->key() == Qt::Key_Comma) {
            QKeyEvent periodKeyEvent(event->type(), Qt::Key_Period, keyEvent->modifiers(),
                                     QStringLiteral("."), keyEvent->isAutoRepeat(), keyEvent->count());
            // The substitute passes through this filter again, where its key is no longer a comma,
            // and so goes on to the box; returning true drops the original.
            QApplication::sendEvent(object, &periodKeyEvent);
            return true;
        }
    }
    return QWidget::eventFilter(object, event);
}

void TalvernAmountField::unitChanged(int idx)
{
    unit->setToolTip(unit->itemData(idx, Qt::ToolTipRole).toString());
    int newUnit = unit->itemData(idx, TalvernUnits::UnitRole).toInt();

    bool fValid = false;
    // Must come before currentUnit changes, because the text is still written in the old unit.
    qint64 nCurrent = value(&fValid);

    currentUnit = newUnit;
    amount->setUnit(currentUnit);
    amount->setDecimals(TalvernUnits::decimals(currentUnit));
    // The largest number that fits the unit: with 3 amount digits and 2 decimals, 1000 - 0.01 =
    // 999.99. It reads back the decimals set just before.
    amount->setMaximum(std::pow(10.0, TalvernUnits::amountDigits(currentUnit)) -
                       std::pow(10.0, -amount->decimals()));

    if (fValid)
        setValue(nCurrent);
    else
        setText(QString());
    setValid(true);
}
