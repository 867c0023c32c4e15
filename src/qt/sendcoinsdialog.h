#ifndef SOLVENAR_QT_SENDCOINSDIALOG_H
#define SOLVENAR_QT_SENDCOINSDIALOG_H

#include "qt/sendcoinsrecipient.h"

#include <QDialog>

class SendCoinsEntry;
class WalletModel;

namespace Ui {
class SendCoinsDialog;
}

// The page on which the user pays one or more recipients in one transaction: the rows are checked,
// one question lists every payment, a locked wallet is unlocked for the send, and each refusal of
// the wallet model is reported. A successful send leaves one empty row.
class SendCoinsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SendCoinsDialog(QWidget* parent = nullptr);
    ~SendCoinsDialog() override;

    void setModel(WalletModel* model);
    // Sets the focus order through the rows from prev, then Add and Send; returns the Send button.
    QWidget* chainTabOrder(QWidget* prev);
    // Places the recipient of a payment URI; false when the text does not parse.
    bool handleURI(const QString& uri);
    // Fills the only row when it is empty, else a new row; dropped while a send is under way.
    void placeRecipient(const SendCoinsRecipient& rv);

public Q_SLOTS:
    void clear();
    void reject() override;
    void accept() override;
    SendCoinsEntry* addEntry();
    void updateRemoveEnabled();
    void setBalance(qint64 balance, qint64 unconfirmedBalance, qint64 immatureBalance);

private Q_SLOTS:
    void on_sendButton_clicked();
    void removeEntry(SendCoinsEntry* entry);
    void updateDisplayUnit();

private:
    Ui::SendCoinsDialog* ui;
    WalletModel* model = nullptr;
    bool fNewRecipientAllowed = true;
};

#endif // SOLVENAR_QT_SENDCOINSDIALOG_H
