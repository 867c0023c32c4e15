/*
 * Exports small Qt item models through CSVModelWriter and compares the resulting file byte for
 * byte. A test gives the writer a path, usually a model, and columns made of a title, a model
 * column and an optional role; write() then produces the file, which is read back whole. The
 * fixture supplies a three-row model and one path to its tests, while the formula and value tests
 * build models of their own. Failure is tested only through the return value of write() and the
 * absence of a file.
 */
#include "qt/csvmodelwriter.h"

#include "guitestenv.h"

#include <QDateTime>
#include <QFile>
#include <QStandardItemModel>

#include "qtprinters.h"

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened yields a marker instead of an empty array, so a missing export
// cannot pass for an empty one. Text mode is left off, so line ends are compared exactly as
// written.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray("<unreadable>");
    return file.readAll();
}

// Two address-book rows: label and address, with quotes, an empty label and a non-ASCII one.
struct CsvFixture : testing::Test
{
    CsvFixture() : model(0, 2)
    {
        addRow(QStringLiteral("a\"b"), QStringLiteral("DAddr1"));
        addRow(QString(), QStringLiteral("DAddr2"));
        addRow(QString::fromUtf8("Caf\xc3\xa9, \"Ltd\""), QStringLiteral("DAddr3"));
    }
    void addRow(const QString& label, const QString& address)
    {
        QList<QStandardItem*> items{new QStandardItem(label), new QStandardItem(address)};
        // The lower-case copy under UserRole gives one model column two different values, which
        // shows whether the writer honours the role asked for.
        items[1]->setData(address.toLower(), Qt::UserRole);
        model.appendRow(items);
    }

    QStandardItemModel model;
    QString path = GuiTestDirectory() + "/export.csv";
};

} // namespace

TEST_F(CsvFixture, QuotedFieldsWithQuotesDoubled)
{
    CSVModelWriter writer(path);
    writer.setModel(&model);
    writer.addColumn(QStringLiteral("Label"), 0);
    writer.addColumn(QStringLiteral("Address"), 1, Qt::EditRole);
    writer.addColumn(QStringLiteral("Lower \"case\""), 1, Qt::UserRole);
    // No item has a decoration, so data() gives an invalid value. It must still be written as an
    // empty quoted field, or the rows would have fewer fields than the header.
    writer.addColumn(QStringLiteral("Nothing"), 1, Qt::DecorationRole);
    ASSERT_TRUE(writer.write());
    // Inner quotes are doubled in titles and values alike: a"b becomes "a""b". The comma in the
    // third label needs no escape because the field is quoted.
    EXPECT_EQ(ReadFile(path), QByteArray("\"Label\",\"Address\",\"Lower \"\"case\"\"\",\"Nothing\"\n"
                                         "\"a\"\"b\",\"DAddr1\",\"daddr1\",\"\"\n"
                                         "\"\",\"DAddr2\",\"daddr2\",\"\"\n"
                                         "\"Caf\xc3\xa9, \"\"Ltd\"\"\",\"DAddr3\",\"daddr3\",\"\"\n"));
}

TEST_F(CsvFixture, HeaderOnlyWithoutRowsAndEmptyLinesWithoutColumns)
{
    {
        // No model is set at all: write() still succeeds and leaves the header.
        CSVModelWriter writer(path);
        writer.addColumn(QStringLiteral("Label"), 0);
        writer.addColumn(QStringLiteral("Address"), 1);
        ASSERT_TRUE(writer.write());
        EXPECT_EQ(ReadFile(path), QByteArray("\"Label\",\"Address\"\n"));
    }
    {
        QStandardItemModel empty(0, 2);
        CSVModelWriter writer(path);
        writer.setModel(&empty);
        writer.addColumn(QStringLiteral("Label"), 0);
        ASSERT_TRUE(writer.write());
        EXPECT_EQ(ReadFile(path), QByteArray("\"Label\"\n"));
    }
    {
        CSVModelWriter writer(path);
        writer.setModel(&model);
        ASSERT_TRUE(writer.write());
        // One line feed for the header and one for each of the three rows, all without fields.
        EXPECT_EQ(ReadFile(path), QByteArray("\n\n\n\n"));
    }
}

TEST_F(CsvFixture, ExistingFileIsTruncated)
{
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Far longer than the new content, so any bytes left over would show in the comparison.
    old.write(QByteArray(1000, 'x'));
    old.close();
    CSVModelWriter writer(path);
    writer.addColumn(QStringLiteral("Label"), 0);
    ASSERT_TRUE(writer.write());
    EXPECT_EQ(ReadFile(path), QByteArray("\"Label\"\n"));
}

TEST_F(CsvFixture, UnwritablePlacesFail)
{
    CSVModelWriter missingFolder(GuiTestDirectory() + "/no/such/folder/export.csv");
    missingFolder.setModel(&model);
    missingFolder.addColumn(QStringLiteral("Label"), 0);
    EXPECT_FALSE(missingFolder.write());
    EXPECT_FALSE(QFile::exists(GuiTestDirectory() + "/no/such/folder/export.csv"));

    // On Linux this device opens normally but refuses written data for lack of space, so success
    // has to be judged after the data is flushed, not after opening.
    if (QFile::exists(QStringLiteral("/dev/full"))) {
        CSVModelWriter full(QStringLiteral("/dev/full"));
        full.setModel(&model);
        full.addColumn(QStringLiteral("Label"), 0);
        EXPECT_FALSE(full.write());
    }
}

TEST(CsvFormulaTest, TextThatStartsLikeAFormulaIsQuotedAsTextButNumbersStay)
{
    struct Case
    {
        QVariant value;
        QString written;
    };
    const Case cases[] = {
        {QStringLiteral("=HYPERLINK(\"x\")"), QStringLiteral("'=HYPERLINK(\"\"x\"\")")},
        {QStringLiteral("+1+1"), QStringLiteral("'+1+1")},
        {QStringLiteral("-cmd"), QStringLiteral("'-cmd")},
        {QStringLiteral("@SUM(A1)"), QStringLiteral("'@SUM(A1)")},
        {QStringLiteral("-1.50"), QStringLiteral("-1.50")},
        {QStringLiteral("+0.00000001"), QStringLiteral("+0.00000001")},
        {QStringLiteral("a=b"), QStringLiteral("a=b")},
        {qlonglong(-150), QStringLiteral("-150")},
    };
    QStandardItemModel model(0, 1);
    for (const Case& c : cases) {
        auto* item = new QStandardItem;
        item->setData(c.value, Qt::EditRole);
        model.appendRow(item);
    }
    const QString path = GuiTestDirectory() + "/formula.csv";
    CSVModelWriter writer(path);
    writer.setModel(&model);
    // The title starts with an equals sign too, yet is expected without an apostrophe: the guard
    // applies to values, not to headers.
    writer.addColumn(QStringLiteral("=Title"), 0);
    ASSERT_TRUE(writer.write());
    QString expected = "\"=Title\"\n";
    // The written texts already have their inner quotes doubled, so only the enclosing pair is
    // added here.
    for (const Case& c : cases) expected += "\"" + c.written + "\"\n";
    EXPECT_EQ(QString::fromUtf8(ReadFile(path)), expected);
}

TEST(CsvValueTest, DatesToTheSecondAndFlagsAsWords)
{
    QStandardItemModel model(0, 2);
    auto* date = new QStandardItem;
    date->setData(QDateTime::fromSecsSinceEpoch(1388322292), Qt::EditRole); // local time is UTC here
    auto* flag = new QStandardItem;
    flag->setData(false, Qt::EditRole);
    model.appendRow({date, flag});
    const QString path = GuiTestDirectory() + "/values.csv";
    CSVModelWriter writer(path);
    writer.setModel(&model);
    writer.addColumn(QStringLiteral("Date"), 0);
    writer.addColumn(QStringLiteral("Confirmed"), 1);
    ASSERT_TRUE(writer.write());
    EXPECT_EQ(ReadFile(path), QByteArray("\"Date\",\"Confirmed\"\n\"2013-12-29T13:04:52\",\"false\"\n"));
}
