#include "qt/csvmodelwriter.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QTextStream>

namespace {

void WriteValue(QTextStream& out, const QString& value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    out << "\"" << escaped << "\"";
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
            WriteValue(out, data.toString());
        }
        WriteNewline(out);
    }

    out.flush();
    bool fStreamOk = out.status() == QTextStream::Ok;
    file.close();
    return fStreamOk && file.error() == QFile::NoError;
}
