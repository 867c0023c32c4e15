/*
 * Converts signed 64-bit amounts of base units to text in one of three display units and back,
 * using integers only. Both directions rest on one rule: for a known unit, factor() is ten to the
 * power of decimals(). format() splits by the factor and pads to the decimals; parse() pads to the
 * decimals and joins the digits. The conversions are static and need no object, while an instance
 * serves the same units as rows of a list model.
 */
#include "qt/talvernunits.h"

#include <QStringList>

TalvernUnits::TalvernUnits(QObject* parent) : QAbstractListModel(parent), unitlist(availableUnits()) {}

QList<TalvernUnits::Unit> TalvernUnits::availableUnits()
{
    return {KOLT, mKOLT, uKOLT};
}

bool TalvernUnits::valid(int unit)
{
    return unit == KOLT || unit == mKOLT || unit == uKOLT;
}

QString TalvernUnits::name(int unit)
{
    switch (unit) {
    case KOLT:
        return QStringLiteral("KOLT");
    case mKOLT:
        return QStringLiteral("mKOLT");
    case uKOLT:
        return QString::fromUtf8("\xce\xbc"
                                 "KOLT");
    default:
        return QStringLiteral("???");
    }
}

QString TalvernUnits::description(int unit)
{
    switch (unit) {
    case KOLT:
        return QStringLiteral("Solvenars");
    case mKOLT:
        return QStringLiteral("Milli-Solvenars (1 / 1,000)");
    case uKOLT:
        return QStringLiteral("Micro-Solvenars(1 / 1,000,000)");
    default:
        return QStringLiteral("???");
    }
}

qint64 TalvernUnits::factor(int unit)
{
    switch (unit) {
    case mKOLT:
        return 100000;
    case uKOLT:
        return 100;
    default:
        return 100000000;
    }
}

int TalvernUnits::decimals(int unit)
{
    switch (unit) {
    case KOLT:
        return 8;
    case mKOLT:
        return 5;
    case uKOLT:
        return 2;
    default:
        return 0;
    }
}

// Together with decimals() this makes 16 digits in each known unit: 8 + 8, 11 + 5 and 14 + 2.
int TalvernUnits::amountDigits(int unit)
{
    switch (unit) {
    case KOLT:
        return 8;
    case mKOLT:
        return 11;
    case uKOLT:
        return 14;
    default:
        return 0;
    }
}

QString TalvernUnits::format(int unit, qint64 amount, bool fPlus)
{
    if (!valid(unit)) return QString();
    // Unsigned arithmetic, so that the most negative amount has an absolute value too.
    quint64 nAbs = amount < 0 ? -static_cast<quint64>(amount) : static_cast<quint64>(amount);
    quint64 nFactor = static_cast<quint64>(factor(unit));
    QString strWhole = QString::number(nAbs / nFactor);
    // The padding keeps the place value: 5 base units in KOLT leave the remainder "5", which
    // becomes "00000005" and not a plain 5 after the point.
    QString strFraction = QString::number(nAbs % nFactor).rightJustified(decimals(unit), QLatin1Char('0'));

    int nTrim = 0;
    // -123450000 in KOLT has the fraction "23450000"; four zeros go and the result is "-1.2345". A
    // whole amount keeps two zeros, as in "1.00".
    while (strFraction.size() - nTrim > 2 &&
           strFraction.at(strFraction.size() - 1 - nTrim) == QLatin1Char('0'))
        ++nTrim;
    strFraction.chop(nTrim);

    if (amount < 0)
        strWhole.prepend(QLatin1Char('-'));
    else if (fPlus && amount > 0)
        strWhole.prepend(QLatin1Char('+'));
    return strWhole + QLatin1Char('.') + strFraction;
}

QString TalvernUnits::formatWithUnit(int unit, qint64 amount, bool fPlus)
{
    return format(unit, amount, fPlus) + QLatin1Char(' ') + name(unit);
}

bool TalvernUnits::parse(int unit, const QString& value, qint64* valOut)
{
    if (!valid(unit) || value.isEmpty()) return false;
    // Either side of the point may be empty, so ".5" is accepted and "." alone reads as zero.
    QStringList parts = value.split(QLatin1Char('.'));
    if (parts.size() > 2) return false;
    QString strWhole = parts[0];
    QString strFraction = parts.size() > 1 ? parts[1] : QString();
    if (strFraction.size() > decimals(unit)) return false;
    // Filling up to the unit's decimals turns the text into base units: "1.5" in KOLT joins to
    // "150000000".
    QString strJoined = strWhole + strFraction.leftJustified(decimals(unit), QLatin1Char('0'));
    // Eighteen digits stay below the 64-bit limit of about 9.22e18, so the conversion cannot
    // overflow. A sign takes up one of the 18 places.
    if (strJoined.size() > 18) return false;

    bool fOk = false;
    qlonglong nValue = strJoined.toLongLong(&fOk, 10);
    if (valOut) *valOut = nValue;
    return fOk;
}

int TalvernUnits::rowCount(const QModelIndex&) const
{
    return unitlist.size();
}

QVariant TalvernUnits::data(const QModelIndex& index, int role) const
{
    int row = index.row();
    // An invalid index has row -1 and ends here too.
    if (row < 0 || row >= unitlist.size()) return QVariant();
    Unit unit = unitlist.at(row);
    switch (role) {
    case Qt::EditRole:
    case Qt::DisplayRole:
        return name(unit);
    case Qt::ToolTipRole:
        return description(unit);
    case UnitRole:
        return static_cast<int>(unit);
    default:
        return QVariant();
    }
}
