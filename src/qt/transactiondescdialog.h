#ifndef SOLVENAR_QT_TRANSACTIONDESCDIALOG_H
#define SOLVENAR_QT_TRANSACTIONDESCDIALOG_H

// The modal window with the HTML details page of one transaction, fetched once from the row's
// long-description role when the dialog is built.

#include <QDialog>

namespace Ui {
class TransactionDescDialog;
}

class QModelIndex;

class TransactionDescDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TransactionDescDialog(const QModelIndex& idx, QWidget* parent = nullptr);
    ~TransactionDescDialog() override;

private:
    Ui::TransactionDescDialog* ui;
};

#endif // SOLVENAR_QT_TRANSACTIONDESCDIALOG_H
