/*
 * Carries an amount beside the box's double as exact digits: text that parses in the unit goes
 * through remember, and textFromValue shows those digits while the box still has the value they
 * read as, else the double's own text.
 */
#include "qt/amountspinbox.h"

#include "qt/talvernunits.h"

AmountSpinBox::AmountSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {}

void AmountSpinBox::setUnit(int unitIn)
{
    unit = unitIn;
    fExact = false;
}

void AmountSpinBox::remember(qint64 amount) const
{
    // Negating after the cast to unsigned holds for the lowest qint64 too. The sign goes on last:
    // -5 with a factor of 100 and 2 decimals splits into 0 and 05, giving -0.05.
    const quint64 nAbs = amount < 0 ? -static_cast<quint64>(amount) : static_cast<quint64>(amount);
    const quint64 nFactor = static_cast<quint64>(TalvernUnits::factor(unit));
    exactText =
        QString::number(nAbs / nFactor) + QLatin1Char('.') +
        QString::number(nAbs % nFactor).rightJustified(TalvernUnits::decimals(unit), QLatin1Char('0'));
    if (amount < 0) exactText.prepend(QLatin1Char('-'));
    // The box keeps its value rounded to its decimals; compare with that.
    exactValue = QString::number(exactText.toDouble(), 'f', decimals()).toDouble();
    fExact = true;
}

void AmountSpinBox::setExactText(const QString& text)
{
    qint64 nAmount = 0;
    if (decimals() == TalvernUnits::decimals(unit) && TalvernUnits::parse(unit, text, &nAmount))
        remember(nAmount);
    else
        fExact = false;
    // Comes after remember, because setting the value makes the box ask textFromValue for its
    // text.
    setValue(text.toDouble());
}

QString AmountSpinBox::textFromValue(double value) const
{
    if (fExact && value == exactValue && decimals() == TalvernUnits::decimals(unit)) return exactText;
    return QDoubleSpinBox::textFromValue(value);
}

double AmountSpinBox::valueFromText(const QString& text) const
{
    qint64 nAmount = 0;
    if (decimals() == TalvernUnits::decimals(unit) && TalvernUnits::parse(unit, text, &nAmount))
        remember(nAmount);
    return QDoubleSpinBox::valueFromText(text);
}
