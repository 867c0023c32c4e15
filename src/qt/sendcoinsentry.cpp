/*
 * Runs one recipient row of the send page: the form's widgets hold the data, and the model is
 * consulted only when one is bound. Text reaches the address field by typing, pasting, the address
 * book or setRecipient, and each change looks up a label. checkFields has to pass before the row
 * is read for a payment, because recipient takes the fields as they stand. Deletion is only
 * requested by signal; the row does not remove itself.
 */
#include "qt/sendcoinsentry.h"

#include "ui_sendcoinsentry.h"

#include "qt/addressbookpage.h"
#include "qt/addresstablemodel.h"
#include "qt/guiutil.h"
#include "qt/optionsmodel.h"
#include "qt/walletmodel.h"
#include "script/transaction.h"
#include "util/network.h"

#include <QApplication>
#include <QClipboard>

SendCoinsEntry::SendCoinsEntry(QWidget* parent) : QFrame(parent), ui(new Ui::SendCoinsEntry)
{
    ui->setupUi(this);
    ui->addAsLabel->setPlaceholderText(tr("Enter a label for this address to add it to your address book"));
    showAddressPlaceholder();
    setFocusPolicy(Qt::TabFocus);
    // Focus given to the row as a whole lands in the address field.
    setFocusProxy(ui->payTo);
    GUIUtil::setupAddressWidget(ui->payTo, this);
}

SendCoinsEntry::~SendCoinsEntry()
{
    delete ui;
}

void SendCoinsEntry::on_pasteButton_clicked()
{
    GUIUtil::setAddressText(ui->payTo, QApplication::clipboard()->text());
}

void SendCoinsEntry::on_addressBookButton_clicked()
{
    if (!model) return;
    AddressBookPage dlg(AddressBookPage::ForSending, AddressBookPage::SendingTab, this);
    dlg.setModel(model->getAddressTableModel());
    if (dlg.exec()) {
        // Setting the text fires on_payTo_textChanged, which fills in a known label, so the amount
        // is the next thing to enter.
        ui->payTo->setText(dlg.getReturnValue());
        ui->payAmount->setFocus();
    }
}

void SendCoinsEntry::on_payTo_textChanged(const QString& address)
{
    if (!model) return;
    const QString associatedLabel = model->getAddressTableModel()->labelForAddress(address);
    // An address without a label leaves this field alone, so a label typed by hand survives
    // further edits of the address.
    if (!associatedLabel.isEmpty()) ui->addAsLabel->setText(associatedLabel);
}

void SendCoinsEntry::showAddressPlaceholder()
{
    // Addresses of the test network start with "n".
    ui->payTo->setPlaceholderText(fTestNetwork ? tr("Enter a Solvenar address (starts with n)")
                                               : tr("Enter a Solvenar address (starts with D)"));
}

void SendCoinsEntry::setModel(WalletModel* modelIn)
{
    model = modelIn;
    // The first row is built with the window, before start-up has chosen the network.
    showAddressPlaceholder();
    if (model && model->getOptionsModel())
        connect(model->getOptionsModel(), &OptionsModel::displayUnitChanged, this, &SendCoinsEntry::updateDisplayUnit);
    clear();
}

void SendCoinsEntry::setRemoveEnabled(bool enabled)
{
    ui->deleteButton->setEnabled(enabled);
}

void SendCoinsEntry::clear()
{
    ui->payTo->clear();
    ui->addAsLabel->clear();
    ui->payAmount->clear();
    ui->payTo->setFocus();
    updateDisplayUnit();
}

void SendCoinsEntry::on_deleteButton_clicked()
{
    Q_EMIT removeEntry(this);
}

bool SendCoinsEntry::checkFields()
{
    bool retval = true;

    // More than 0 and within the money range, whatever put the text there (a payment URI too).
    bool fParsed = false;
    const qint64 nAmount = ui->payAmount->value(&fParsed);
    // validate() is asked first; the second branch catches what it lets through, so an amount of 0
    // is still marked invalid.
    if (!ui->payAmount->validate()) {
        retval = false;
    } else if (!fParsed || nAmount <= 0 || !MoneyRange(nAmount)) {
        ui->payAmount->setValid(false);
        retval = false;
    }

    // Without a model only the field's own validator decides.
    if (!ui->payTo->hasAcceptableInput() || (model && !model->validateAddress(ui->payTo->text()))) {
        ui->payTo->setValid(false);
        retval = false;
    }
    return retval;
}

SendCoinsRecipient SendCoinsEntry::recipient() const
{
    SendCoinsRecipient rv;
    rv.address = ui->payTo->text();
    rv.label = ui->addAsLabel->text();
    rv.amount = ui->payAmount->value();
    return rv;
}

QWidget* SendCoinsEntry::chainTabOrder(QWidget* prev)
{
    QWidget::setTabOrder(prev, ui->payTo);
    QWidget::setTabOrder(ui->payTo, ui->addressBookButton);
    QWidget::setTabOrder(ui->addressBookButton, ui->pasteButton);
    QWidget::setTabOrder(ui->pasteButton, ui->deleteButton);
    QWidget::setTabOrder(ui->deleteButton, ui->addAsLabel);
    // The amount field's result goes back to the caller, to serve as prev for whatever follows
    // this row.
    return ui->payAmount->setupTabChain(ui->addAsLabel);
}

void SendCoinsEntry::setRecipient(const SendCoinsRecipient& value)
{
    ui->payTo->setText(value.address);
    // The address must be set first: its change may write the address book's label, which this
    // line then replaces with the recipient's own, even an empty one.
    ui->addAsLabel->setText(value.label);
    ui->payAmount->setValue(value.amount);
}

bool SendCoinsEntry::isEmpty() const
{
    return ui->payTo->text().isEmpty();
}

void SendCoinsEntry::focusAddress()
{
    ui->payTo->setFocus();
}

void SendCoinsEntry::updateDisplayUnit()
{
    if (model && model->getOptionsModel()) ui->payAmount->setDisplayUnit(model->getOptionsModel()->getDisplayUnit());
}
