#ifndef SOLVENAR_QT_QVALUECOMBOBOX_H
#define SOLVENAR_QT_QVALUECOMBOBOX_H

#include <QComboBox>
#include <QVariant>

// A combo box whose user property "value" is the current item's data under one role
// (Qt::UserRole), so that item-data mappers read and write the box through it.
class QValueComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged USER true)

public:
    explicit QValueComboBox(QWidget* parent = nullptr);

    // The current item's data under the value role; the invalid value without a current item.
    QVariant value() const;
    // Makes current the first item whose data equals the value exactly; no current item (index
    // -1) when none does.
    void setValue(const QVariant& value);

Q_SIGNALS:
    void valueChanged();

private Q_SLOTS:
    void handleSelectionChanged(int idx);

private:
    const int role = Qt::UserRole;
};

#endif // SOLVENAR_QT_QVALUECOMBOBOX_H
