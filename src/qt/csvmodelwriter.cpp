#include "qt/csvmodelwriter.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QFile>
#include <QTextStream>

namespace {

void WriteValue(QTextStream& out, const QString& value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    out << "\"" << escaped << "\"";
}

// A text cell that a spreadsheet would take for a formula (it may come from outside, as labels do)
// is written with a leading single quote, so that it opens as the text it is. Numbers, also signed
// ones such as the amounts, stay as they are.
QString GuardFormula(const QVariant& data)
{
    QString text = data.toString();
    if (data.metaType().id() != QMetaType::QString || text.isEmpty()) return text;
    const QChar first = text.at(0);
    if (first != QLatin1Char('=') && first != QLatin1Char('+') && first != QLatin1Char('-') &&
        first != QLatin1Char('@'))
        return text;
    bool fNumber = false;
    text.toDouble(&fNumber);
    return fNumber ? text : QLatin1Char('\'') + text;
}

// The text of a cell. Date-times are written to the second, as 2012-05-31T14:03:09 (the
// variant's own text would add milliseconds).
QString CellText(const QVariant& data)
{
    if (data.metaType().id() == QMetaType::QDateTime) return data.toDateTime().toString(Qt::ISODate);
    return GuardFormula(data);
}

void WriteSeparator(QTextStream& out)
{
    out << ",";
}

void WriteNewline(QTextStream& out)
{
    out << "\n";
}

} // namespace

CSVModelWriter::CSVModelWriter(const QString& filenameIn, QObject* parent)
    : QObject(parent), filename(filenameIn)
{
}

void CSVModelWriter::setModel(const QAbstractItemModel* modelIn)
{
    model = modelIn;
}

void CSVModelWriter::addColumn(const QString& title, int column, int role)
{
    columns.append(Column{title, column, role});
}

bool CSVModelWriter::write()
{
    QFile file(filename);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    QTextStream out(&file);

    int numRows = model ? model->rowCount() : 0;

    for (int i = 0; i < columns.size(); ++i) {
        if (i != 0) WriteSeparator(out);
        WriteValue(out, columns[i].title);
    }
    WriteNewline(out);

    for (int j = 0; j < numRows; ++j) {
        for (int i = 0; i < columns.size(); ++i) {
            if (i != 0) WriteSeparator(out);
            QVariant data = model->index(j, columns[i].column).data(columns[i].role);
            WriteValue(out, CellText(data));
        }
        WriteNewline(out);
    }

    out.flush();
    bool fStreamOk = out.status() == QTextStream::Ok;
    file.close();
    return fStreamOk && file.error() == QFile::NoError;
}
