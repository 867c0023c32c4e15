// GoogleTest prints these Qt values as their text instead of their bytes.
#ifndef SOLVENAR_TESTS_QT_HARNESS_QTPRINTERS_H
#define SOLVENAR_TESTS_QT_HARNESS_QTPRINTERS_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

// GoogleTest finds these overloads by argument-dependent lookup, so they belong in the global
// namespace, beside the Qt types.
inline void PrintTo(const QString& str, std::ostream* os)
{
    *os << '"' << str.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '(' << list.join(QStringLiteral("|")).toStdString() << ')';
}

// The type name tells apart values with equal text: an int prints as QVariant(int, "1"), a string
// as QVariant(QString, "1").
inline void PrintTo(const QVariant& value, std::ostream* os)
{
    *os << "QVariant(" << value.typeName() << ", \"" << value.toString().toStdString() << "\")";
}

#endif // SOLVENAR_TESTS_QT_HARNESS_QTPRINTERS_H
