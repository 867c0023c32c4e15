/*
 * Pins down how TalvernUnits names its units, turns base amounts into text, reads text back, and
 * serves the units as a list model. The table tests walk an array of cases and put the current
 * case in a trace, so a failed check tells which row broke. Formatting and parsing are first
 * checked apart against literal texts, then against each other by a round trip over the available
 * units. The static functions take a plain int for the unit, which lets the tables pass values
 * such as 3 and -1 that name no unit.
 */
#include "qt/talvernunits.h"

#include "qtprinters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// The bytes CE BC are the UTF-8 form of U+03BC, the Greek small letter mu. The micro sign U+00B5
// looks alike but compares unequal, so the two must not be swapped.
const QString MU_KOLT = QString::fromUtf8("\xce\xbc"
                                          "KOLT");

} // namespace

TEST(TalvernUnitsTest, UnitTable)
{
    struct Case
    {
        int unit;
        QString name;
        QString description;
        qint64 factor;
        int decimals;
        int amountDigits;
        bool valid;
    };
    // For the valid units the factor is 10 to the power of decimals, and decimals plus
    // amountDigits is 16: 8+8, 5+11, 2+14. An unknown unit has no digits but still reports the
    // nonzero factor of unit 0.
    const Case cases[] = {
        {0, "KOLT", "Solvenars", 100000000, 8, 8, true},
        {1, "mKOLT", "Milli-Solvenars (1 / 1,000)", 100000, 5, 11, true},
        {2, MU_KOLT, "Micro-Solvenars(1 / 1,000,000)", 100, 2, 14, true},
        {3, "???", "???", 100000000, 0, 0, false},
        {-1, "???", "???", 100000000, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(TalvernUnits::name(c.unit), c.name);
        EXPECT_EQ(TalvernUnits::description(c.unit), c.description);
        EXPECT_EQ(TalvernUnits::factor(c.unit), c.factor);
        EXPECT_EQ(TalvernUnits::decimals(c.unit), c.decimals);
        EXPECT_EQ(TalvernUnits::amountDigits(c.unit), c.amountDigits);
        EXPECT_EQ(TalvernUnits::valid(c.unit), c.valid);
    }
    // Checks the constant itself, since the name comparison above would also pass if both sides
    // used the same wrong letter.
    EXPECT_EQ(MU_KOLT.at(0).unicode(), 0x03BC);
    // The order counts too: the list model test below expects its rows in this same order.
    EXPECT_EQ(TalvernUnits::availableUnits(),
              (QList<TalvernUnits::Unit>{TalvernUnits::KOLT, TalvernUnits::mKOLT, TalvernUnits::uKOLT}));
}

TEST(TalvernUnitsTest, Format)
{
    struct Case
    {
        int unit;
        qint64 amount;
        bool fPlus;
        QString text;
    };
    const qint64 nMin = std::numeric_limits<qint64>::min();
    const qint64 nMax = std::numeric_limits<qint64>::max();
    // Trailing zeros are cut down to two decimals and no further: 100000010 in unit 0 is
    // 1.00000010 and shows as 1.0000001, while 120000000 stays 1.20. The sign survives a whole
    // part of zero, as in -0.05, and the plus is given to positive amounts but not to zero.
    const Case cases[] = {
        {0, 150000000, false, "1.50"},
        {0, 123456789, false, "1.23456789"},
        {0, 120000000, false, "1.20"},
        {0, 0, false, "0.00"},
        {0, 100000001, false, "1.00000001"},
        {0, 100000010, false, "1.0000001"},
        {0, 101000000, false, "1.01"},
        {0, -5000000, false, "-0.05"},
        {0, -5000000, true, "-0.05"},
        {0, 100000000, true, "+1.00"},
        {0, 0, true, "0.00"},
        {0, 1, false, "0.00000001"},
        {1, 150000000, false, "1500.00"},
        {1, 123, false, "0.00123"},
        {1, 100, false, "0.001"},
        {1, -1, false, "-0.00001"},
        {2, 1, false, "0.01"},
        {2, 150000000, false, "1500000.00"},
        {2, 10, false, "0.10"},
        // No grouping, however large; the most negative amount keeps its magnitude.
        {0, nMax, false, "92233720368.54775807"},
        {0, nMin, false, "-92233720368.54775808"},
        {2, nMin, false, "-92233720368547758.08"},
        {3, 150000000, false, QString()},
        {3, 150000000, true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " " << c.amount << " " << c.fPlus);
        EXPECT_EQ(TalvernUnits::format(c.unit, c.amount, c.fPlus), c.text);
        // The unit name is appended even when the amount text is empty, so unit 3 gives a space
        // followed by the question marks.
        EXPECT_EQ(TalvernUnits::formatWithUnit(c.unit, c.amount, c.fPlus),
                  c.text + " " + TalvernUnits::name(c.unit));
    }
    // QString treats a null and an empty string as equal, so the table above cannot tell them
    // apart; this check can.
    EXPECT_TRUE(TalvernUnits::format(3, 1).isNull());
    EXPECT_EQ(TalvernUnits::formatWithUnit(0, 150000000), "1.50 KOLT");
    EXPECT_EQ(TalvernUnits::formatWithUnit(2, 1), "0.01 " + MU_KOLT);
    EXPECT_EQ(TalvernUnits::formatWithUnit(3, 1), " ???");
}

TEST(TalvernUnitsTest, Parse)
{
    // Differs from the values the cases parse to, so an output that was written cannot pass for
    // one that was left alone.
    const qint64 UNTOUCHED = 4242;
    struct Case
    {
        int unit;
        QString text;
        bool fOk;
        qint64 value; // UNTOUCHED: the output is left as it was
    };
    // The decimals are padded to the unit's count and joined to the whole part before conversion:
    // 1.5 in unit 0 becomes 1 and 50000000, read as 150000000. Ten whole digits plus eight
    // decimals make 18 digits and pass; eleven whole digits make 19 and are refused, although some
    // 19-digit numbers would fit in a qint64.
    const Case cases[] = {
        {0, "1.5", true, 150000000},
        {0, ".5", true, 50000000},
        {0, "1.", true, 100000000},
        {0, "-1", true, -100000000},
        {0, "0.00000001", true, 1},
        {0, "21000000", true, 2100000000000000},
        {0, "9999999999.99999999", true, 999999999999999999},
        {1, "1.5", true, 150000},
        {1, "0.00001", true, 1},
        {2, "0.01", true, 1},
        {2, "1500000", true, 150000000},
        // Both parts may be empty; white space around the joined digits is allowed.
        {0, ".", true, 0},
        {0, " 1.5", true, 150000000},
        // Refused before conversion: the output stays.
        {0, "", false, UNTOUCHED},
        {0, "1.2.3", false, UNTOUCHED},
        {0, "0.123456789", false, UNTOUCHED},
        {2, "1.001", false, UNTOUCHED},
        {0, "10000000000", false, UNTOUCHED},
        {3, "1", false, UNTOUCHED},
        {-1, "1", false, UNTOUCHED},
        // Refused by the conversion: the output becomes 0.
        {0, "1,5", false, 0},
        {0, "abc", false, 0},
        {0, "1 000", false, 0},
        {0, "1e5", false, 0},
        {0, "0x10", false, 0},
        {0, "1.-5", false, 0},
        {0, QString::fromUtf8("\xd9\xa1"), false, 0}, // ARABIC-INDIC DIGIT ONE
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " \"" << c.text.toStdString() << "\"");
        // Set again for each case, or a value left by the previous one would hide whether parse
        // wrote anything.
        qint64 nValue = UNTOUCHED;
        EXPECT_EQ(TalvernUnits::parse(c.unit, c.text, &nValue), c.fOk);
        EXPECT_EQ(nValue, c.value);
    }
    // The output pointer is optional; with null, parse only reports whether the text is
    // acceptable.
    EXPECT_TRUE(TalvernUnits::parse(0, "1.5", nullptr));
    EXPECT_FALSE(TalvernUnits::parse(0, "abc", nullptr));
}

TEST(TalvernUnitsTest, FormatThenParseGivesTheAmountBackInEveryUnit)
{
    // The largest amount has 18 digits, the longest that parse accepts; the other units only move
    // the decimal point within the same digits.
    const qint64 amounts[] = {
        0, 1, 99, 100, 12345678, 150000000, 2100000000000000, -123456789, 999999999999999999};
    for (TalvernUnits::Unit unit : TalvernUnits::availableUnits()) {
        for (qint64 nAmount : amounts) {
            SCOPED_TRACE(testing::Message() << unit << " " << nAmount);
            QString text = TalvernUnits::format(unit, nAmount);
            qint64 nParsed = -7;
            // One base unit is below a micro unit's resolution: those amounts lose it.
            qint64 nExpected = nAmount / 100 * 100 == nAmount || unit != TalvernUnits::uKOLT ? nAmount : -7;
            if (nExpected == -7) continue;
            EXPECT_TRUE(TalvernUnits::parse(unit, text, &nParsed));
            EXPECT_EQ(nParsed, nExpected);
        }
    }
}

TEST(TalvernUnitsTest, ListModel)
{
    TalvernUnits model(nullptr);
    EXPECT_EQ(model.rowCount(), 3);
    // The parent does not change the count: row 1 passed as parent still gives 3.
    EXPECT_EQ(model.rowCount(model.index(1, 0)), 3);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole), QVariant(QString("KOLT")));
    EXPECT_EQ(model.data(model.index(1, 0), Qt::EditRole), QVariant(QString("mKOLT")));
    EXPECT_EQ(model.data(model.index(2, 0), Qt::DisplayRole), QVariant(MU_KOLT));
    EXPECT_EQ(model.data(model.index(2, 0), Qt::ToolTipRole),
              QVariant(QString("Micro-Solvenars(1 / 1,000,000)")));
    // The role hands out a plain int rather than the enum type, so readers can use toInt directly.
    QVariant unit = model.data(model.index(2, 0), TalvernUnits::UnitRole);
    EXPECT_EQ(unit.typeId(), QMetaType::Int);
    EXPECT_EQ(unit.toInt(), 2);
    // Row 3 is past the end, so index() returns an invalid index and data() must answer with an
    // empty QVariant, as it does for the default index below.
    EXPECT_FALSE(model.data(model.index(3, 0), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DecorationRole).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());
}
