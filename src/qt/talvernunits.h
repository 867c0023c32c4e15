#ifndef SOLVENAR_QT_TALVERNUNITS_H
#define SOLVENAR_QT_TALVERNUNITS_H

#include <QAbstractListModel>
#include <QList>
#include <QString>

// The display units of the currency, and the one place where amounts become text and text becomes
// amounts. Amounts are signed 64-bit base units. The text never depends on the locale: "." is the
// decimal point, digits are ASCII, nothing groups thousands.
//
// As a list model its rows are the units in the order of availableUnits: display and edit role
// give the name, the tool-tip role the description, UnitRole the unit number.
class TalvernUnits : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Unit { KOLT = 0, mKOLT = 1, uKOLT = 2 };
    enum RoleIndex { UnitRole = Qt::UserRole };

    explicit TalvernUnits(QObject* parent);

    static QList<Unit> availableUnits();
    // True for 0, 1 and 2 only.
    static bool valid(int unit);
    // "KOLT", "mKOLT", "μKOLT"; "???" for an unknown unit.
    static QString name(int unit);
    static QString description(int unit);
    // Base units per unit; 100000000 for an unknown unit.
    static qint64 factor(int unit);
    // Fraction digits of the unit (0 for an unknown one).
    static int decimals(int unit);
    // Integer digits the amount field allows in the unit (0 for an unknown one).
    static int amountDigits(int unit);

    // Integer part, ".", then the fraction with trailing zeros cut while more than two remain.
    // "-" before a negative amount; "+" before a positive one when fPlus is set. Null text for an
    // unknown unit.
    static QString format(int unit, qint64 amount, bool fPlus = false);
    // format, " " and the unit's name.
    static QString formatWithUnit(int unit, qint64 amount, bool fPlus = false);
    // Reads a decimal amount in the unit, exactly (never through floating point). False for an
    // unknown unit, an empty text, more than one ".", too many fraction digits or more than 18
    // digits once joined; then *valOut is untouched. Otherwise the joined digits are converted as
    // a base-10 integer: *valOut gets the value, or 0 when the conversion failed (a "," or a
    // letter), and the result says whether it succeeded. No range check against the money supply.
    static bool parse(int unit, const QString& value, qint64* valOut);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<Unit> unitlist;
};

#endif // SOLVENAR_QT_TALVERNUNITS_H
