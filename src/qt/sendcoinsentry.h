#ifndef SOLVENAR_QT_SENDCOINSENTRY_H
#define SOLVENAR_QT_SENDCOINSENTRY_H

#include "qt/sendcoinsrecipient.h"

#include <QFrame>

class WalletModel;

namespace Ui {
class SendCoinsEntry;
}

// One recipient row of the send page: address (typed, pasted or picked from the address book),
// label and amount. It fills the label of a known address, checks its own fields before a send
// and shows the bad ones as invalid.
class SendCoinsEntry : public QFrame
{
    Q_OBJECT

public:
    explicit SendCoinsEntry(QWidget* parent = nullptr);
    ~SendCoinsEntry() override;

    // Clears the row and follows the options' display unit.
    void setModel(WalletModel* model);
    // Both checks run: an amount that is not more than 0 or not in the money range, and an
    // address that the validator or the network refuses, are each shown invalid.
    bool checkFields();
    SendCoinsRecipient recipient() const;
    void setRecipient(const SendCoinsRecipient& value);
    // Only the address counts.
    bool isEmpty() const;
    void focusAddress();
    QWidget* chainTabOrder(QWidget* prev);

public Q_SLOTS:
    void setRemoveEnabled(bool enabled);
    void clear();

Q_SIGNALS:
    void removeEntry(SendCoinsEntry* entry);

private Q_SLOTS:
    void on_deleteButton_clicked();
    void on_payTo_textChanged(const QString& address);
    void on_addressBookButton_clicked();
    void on_pasteButton_clicked();
    void updateDisplayUnit();

private:
    // The address field's placeholder, for the network the program runs on.
    void showAddressPlaceholder();

    Ui::SendCoinsEntry* ui;
    WalletModel* model = nullptr;
};

#endif // SOLVENAR_QT_SENDCOINSENTRY_H
