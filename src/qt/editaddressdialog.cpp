/*
 * Takes a label and an address from the user and passes both to the address table model when the
 * dialog is accepted. The constructor sets up the fields for the mode; setModel must come before
 * loadRow, since the mapper reads its rows from that model. accept then runs saveRow, which adds a
 * row or submits the mapped fields, and on failure picks a message box by the model's edit status.
 */
#include "qt/editaddressdialog.h"

#include "ui_editaddressdialog.h"

#include "qt/addresstablemodel.h"
#include "qt/guiutil.h"

#include <QDataWidgetMapper>
#include <QMessageBox>

EditAddressDialog::EditAddressDialog(Mode modeIn, QWidget* parent)
    : QDialog(parent), ui(new Ui::EditAddressDialog), mapper(nullptr), mode(modeIn)
{
    // setupUi creates addressEdit, so it has to run before any line that touches the fields.
    ui->setupUi(this);
    GUIUtil::setupAddressWidget(ui->addressEdit, this);

    switch (mode) {
    case NewReceivingAddress:
        setWindowTitle(tr("New receiving address"));
        ui->addressEdit->setEnabled(false);
        break;
    case NewSendingAddress:
        setWindowTitle(tr("New sending address"));
        break;
    case EditReceivingAddress:
        setWindowTitle(tr("Edit receiving address"));
        ui->addressEdit->setEnabled(false);
        break;
    case EditSendingAddress:
        setWindowTitle(tr("Edit sending address"));
        break;
    }

    mapper = new QDataWidgetMapper(this);
    // Under the automatic policy a field would write to the model on losing focus; here only the
    // submit in saveRow does.
    mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
}

EditAddressDialog::~EditAddressDialog()
{
    delete ui;
}

void EditAddressDialog::setModel(AddressTableModel* modelIn)
{
    model = modelIn;
    // Setting a different model clears the mapper's mappings, so they are added after it.
    mapper->setModel(model);
    mapper->addMapping(ui->labelEdit, AddressTableModel::Label);
    mapper->addMapping(ui->addressEdit, AddressTableModel::Address);
}

void EditAddressDialog::loadRow(int row)
{
    mapper->setCurrentIndex(row);
}

void EditAddressDialog::setAddress(const QString& addressIn)
{
    address = addressIn;
    ui->addressEdit->setText(addressIn);
}

bool EditAddressDialog::saveRow()
{
    if (!model) return false;
    switch (mode) {
    case NewReceivingAddress:
    case NewSendingAddress:
        // The result replaces any preset address; an empty one makes saveRow return false.
        address = model->addRow(mode == NewSendingAddress ? AddressTableModel::Send : AddressTableModel::Receive,
                                ui->labelEdit->text(), ui->addressEdit->text());
        break;
    case EditReceivingAddress:
    case EditSendingAddress:
        // submit commits both mapped fields, the disabled address field included.
        if (mapper->submit()) address = ui->addressEdit->text();
        break;
    }
    return !address.isEmpty();
}

void EditAddressDialog::accept()
{
    if (!model) return;
    if (saveRow()) {
        QDialog::accept();
        return;
    }
    switch (model->getEditStatus()) {
    case AddressTableModel::InvalidAddress:
        QMessageBox::warning(this, windowTitle(),
                             tr("The entered address \"%1\" is not a valid Solvenar address.").arg(ui->addressEdit->text()),
                             QMessageBox::Ok, QMessageBox::Ok);
        break;
    case AddressTableModel::DuplicateAddress:
        QMessageBox::warning(this, windowTitle(),
                             tr("The entered address \"%1\" is already in the address book.").arg(ui->addressEdit->text()),
                             QMessageBox::Ok, QMessageBox::Ok);
        break;
    case AddressTableModel::WalletUnlockFailure:
        QMessageBox::critical(this, windowTitle(), tr("Could not unlock wallet."), QMessageBox::Ok, QMessageBox::Ok);
        break;
    case AddressTableModel::KeyGenerationFailure:
        QMessageBox::critical(this, windowTitle(), tr("New key generation failed."), QMessageBox::Ok, QMessageBox::Ok);
        break;
    // Without a message the dialog simply stays open.
    case AddressTableModel::OK:
        break;
    }
}
