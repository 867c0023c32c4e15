#ifndef SOLVENAR_QT_AMOUNTSPINBOX_H
#define SOLVENAR_QT_AMOUNTSPINBOX_H

#include <QDoubleSpinBox>
#include <QString>

// The number box of the amount field. Its value is a double, which cannot hold every amount with
// all the decimals of a unit once the whole part passes 2^26 (some 67 million coins): shown
// through the double, such an amount would read one base unit off. So the box remembers the
// exact digits of the last amount it was given or read, and shows those whenever its value is
// still the one they gave.
class AmountSpinBox : public QDoubleSpinBox
{
public:
    explicit AmountSpinBox(QWidget* parent);

    // The display unit whose digits the box shows; forgets the remembered digits.
    void setUnit(int unit);
    // Shows the text's amount in the unit, digit for digit: the value becomes the text read as
    // a double, and the text is that amount with all of the unit's decimals.
    void setExactText(const QString& text);

protected:
    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;

private:
    // Remembers the digits of an amount in base units, for the value they read as.
    void remember(qint64 amount) const;

    int unit = -1;
    mutable bool fExact = false;
    mutable QString exactText;
    mutable double exactValue = 0;
};

#endif // SOLVENAR_QT_AMOUNTSPINBOX_H
