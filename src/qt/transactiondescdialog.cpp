/*
 * Shows the details HTML that the table model builds when asked for its long-description role, and
 * owns the generated form until destruction.
 */
#include "qt/transactiondescdialog.h"
#include "ui_transactiondescdialog.h"

#include "qt/transactiontablemodel.h"

#include <QModelIndex>

TransactionDescDialog::TransactionDescDialog(const QModelIndex& idx, QWidget* parent)
    : QDialog(parent), ui(new Ui::TransactionDescDialog)
{
    ui->setupUi(this);
    QString desc = idx.data(TransactionTableModel::LongDescriptionRole).toString();
    ui->detailText->setHtml(desc);
}

TransactionDescDialog::~TransactionDescDialog()
{
    delete ui;
}
