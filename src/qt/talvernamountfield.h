#ifndef SOLVENAR_QT_TALVERNAMOUNTFIELD_H
#define SOLVENAR_QT_TALVERNAMOUNTFIELD_H

#include <QWidget>

#include <cstdint>

class AmountSpinBox;
class QValueComboBox;

// The widget in which the user types an amount: a number box and a unit box beside it. Amounts go
// in and out as signed 64-bit base units and their text only through TalvernUnits. The number
// box's precision and maximum follow the chosen unit, a typed "," stands for the decimal point,
// and invalid input shows a red background until the box gains the focus or the unit changes.
class TalvernAmountField : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qint64 value READ value WRITE setValue NOTIFY textChanged USER true)

public:
    explicit TalvernAmountField(QWidget* parent = nullptr);

    // The text parsed in the current unit; 0 when it does not parse. *valid, when given, says
    // whether it parsed.
    qint64 value(bool* valid = nullptr) const;
    // Shows the amount formatted in the current unit.
    void setValue(qint64 value);

    void setValid(bool valid);
    // Valid when the box's value is not 0 and its text parses in the current unit; the result is
    // shown and returned.
    bool validate();
    // Empties the box and selects the first unit.
    void clear();
    // Selects the unit by its number.
    void setDisplayUnit(int unit);
    // Puts the number box after prev in the focus order and returns it.
    QWidget* setupTabChain(QWidget* prev);

    // Empty text clears the box; other text is read as a number and shown with the unit's
    // decimals.
    void setText(const QString& text);
    // The box's text; the null text when it is empty.
    QString text() const;

Q_SIGNALS:
    void textChanged();

protected:
    // Focus-in shows the field valid; comma key presses and releases become period keys.
    bool eventFilter(QObject* object, QEvent* event) override;

private Q_SLOTS:
    void unitChanged(int idx);

private:
    AmountSpinBox* amount;
    QValueComboBox* unit;
    int currentUnit = -1;
};

#endif // SOLVENAR_QT_TALVERNAMOUNTFIELD_H
