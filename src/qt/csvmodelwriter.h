#ifndef SOLVENAR_QT_CSVMODELWRITER_H
#define SOLVENAR_QT_CSVMODELWRITER_H

#include <QList>
#include <QObject>
#include <QString>

class QAbstractItemModel;

// Writes chosen columns of an item model to a file as comma-separated values: a line of titles,
// then a line per row under the model's root. Every field is quoted, with quotes inside doubled;
// every line ends with "\n". One writer serves one export.
class CSVModelWriter : public QObject
{
    Q_OBJECT

public:
    explicit CSVModelWriter(const QString& filename, QObject* parent = nullptr);

    // The model must outlive the call to write.
    void setModel(const QAbstractItemModel* model);
    void addColumn(const QString& title, int column, int role = Qt::EditRole);

    // False when the file cannot be opened (nothing written) or reports an error after writing.
    bool write();

private:
    struct Column
    {
        QString title;
        int column;
        int role;
    };

    QString filename;
    const QAbstractItemModel* model = nullptr;
    QList<Column> columns;
};

#endif // SOLVENAR_QT_CSVMODELWRITER_H
