/*
 * Collects payments in a list of rows and sends them together through the wallet model. The Send
 * button checks the rows, asks for confirmation, unlocks the wallet and sends; only success
 * empties the form, so after a refusal the user can correct the rows. The constructor and clear()
 * add a row and the last one cannot be removed, which leaves at least one to fill in.
 * fNewRecipientAllowed is false while a send is under way and keeps payment URIs from adding to
 * the rows meanwhile.
 */
#include "qt/sendcoinsdialog.h"

#include "ui_sendcoinsdialog.h"

#include "qt/guiutil.h"
#include "qt/optionsmodel.h"
#include "qt/paymenturi.h"
#include "qt/sendcoinsentry.h"
#include "qt/talvernunits.h"
#include "qt/walletmodel.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QScrollBar>

SendCoinsDialog::SendCoinsDialog(QWidget* parent) : QDialog(parent), ui(new Ui::SendCoinsDialog)
{
    ui->setupUi(this);
    ui->labelBalance->setFont(GUIUtil::amountFont(ui->labelBalance->font()));
    addEntry();
    connect(ui->addButton, &QPushButton::clicked, this, &SendCoinsDialog::addEntry);
    connect(ui->clearButton, &QPushButton::clicked, this, &SendCoinsDialog::clear);
    fNewRecipientAllowed = true;
}

SendCoinsDialog::~SendCoinsDialog()
{
    delete ui;
}

void SendCoinsDialog::setModel(WalletModel* modelIn)
{
    model = modelIn;
    // Rows made before the model arrived get it here; later ones get it in addEntry.
    for (int i = 0; i < ui->entries->count(); ++i) {
        auto* entry = qobject_cast<SendCoinsEntry*>(ui->entries->itemAt(i)->widget());
        if (entry) entry->setModel(model);
    }
    if (model && model->getOptionsModel()) {
        setBalance(model->getBalance(), model->getUnconfirmedBalance(), model->getImmatureBalance());
        connect(model, &WalletModel::balanceChanged, this, &SendCoinsDialog::setBalance);
        connect(model->getOptionsModel(), &OptionsModel::displayUnitChanged, this,
                &SendCoinsDialog::updateDisplayUnit);
    }
}

void SendCoinsDialog::on_sendButton_clicked()
{
    if (!model) return;

    QList<SendCoinsRecipient> recipients;
    bool valid = true;
    // The loop goes on after a row that fails, so every row is checked in one press of the button.
    for (int i = 0; i < ui->entries->count(); ++i) {
        auto* entry = qobject_cast<SendCoinsEntry*>(ui->entries->itemAt(i)->widget());
        if (!entry) continue;
        if (entry->checkFields())
            recipients.append(entry->recipient());
        else
            valid = false;
    }
    if (!valid || recipients.isEmpty()) return;

    QStringList formatted;
    for (const SendCoinsRecipient& rcp : recipients) {
        // The label is escaped because the question is shown as rich text. The three values go
        // into a single arg call, so a "%2" inside a label is not taken for a placeholder.
        formatted.append(tr("<b>%1</b> to %2 (%3)")
                             .arg(TalvernUnits::formatWithUnit(TalvernUnits::KOLT, rcp.amount),
                                  GUIUtil::htmlEscape(rcp.label), rcp.address));
    }

    // The message boxes run an event loop of their own, in which a payment URI can arrive. The
    // recipients are already copied, so a row added now would not be paid, yet would be wiped by
    // the clearing after success. Each way out below must set the flag back to true.
    fNewRecipientAllowed = false;
    const QMessageBox::StandardButton retval =
        QMessageBox::question(this, tr("Confirm send coins"),
                              tr("Are you sure you want to send %1?").arg(formatted.join(tr(" and "))),
                              QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
    if (retval != QMessageBox::Yes) {
        fNewRecipientAllowed = true;
        return;
    }

    // ctx has to stay in scope until sendCoins has returned, because the unlocking is meant to
    // cover the whole send.
    WalletModel::UnlockContext ctx(model->requestUnlock());
    if (!ctx.isValid()) {
        fNewRecipientAllowed = true;
        return;
    }

    const WalletModel::SendCoinsReturn sendstatus = model->sendCoins(recipients);
    auto warn = [this](const QString& text) {
        QMessageBox::warning(this, tr("Send Coins"), text, QMessageBox::Ok, QMessageBox::Ok);
    };
    switch (sendstatus.status) {
    case WalletModel::InvalidAddress:
        warn(tr("The recepient address is not valid, please recheck."));
        break;
    case WalletModel::InvalidAmount:
        warn(tr("The amount to pay must be larger than 0."));
        break;
    case WalletModel::AmountExceedsBalance:
        warn(tr("The amount exceeds your balance."));
        break;
    case WalletModel::AmountWithFeeExceedsBalance:
        warn(tr("The total exceeds your balance when the %1 transaction fee is included.")
                 .arg(TalvernUnits::formatWithUnit(TalvernUnits::KOLT, sendstatus.fee)));
        break;
    case WalletModel::DuplicateAddress:
        warn(tr("Duplicate address found, can only send to each address once per send operation."));
        break;
    case WalletModel::TransactionCreationFailed:
        warn(tr("Error: Transaction creation failed."));
        break;
    case WalletModel::TransactionTooLarge:
        // The node's own text, which the window's translations already hold.
        warn(QCoreApplication::translate("talvern-core", "Error: This transaction is too large. Try sending a "
                                                         "smaller amount or sending it in several parts.  ")
                 .trimmed());
        break;
    case WalletModel::TransactionCommitFailed:
        warn(tr("Error: The transaction was rejected. This might happen if some of the coins in your wallet were "
                "already spent, such as if you used a copy of wallet.dat and coins were spent in the copy but not "
                "marked as spent here."));
        break;
    case WalletModel::Aborted:
        break;
    case WalletModel::OK:
        accept();
        break;
    }
    fNewRecipientAllowed = true;
}

void SendCoinsDialog::clear()
{
    while (ui->entries->count()) {
        QLayoutItem* item = ui->entries->takeAt(0);
        // takeAt has already detached the item from the layout, which leaves both the widget and
        // the item to be deleted here.
        delete item->widget();
        delete item;
    }
    addEntry();
    updateRemoveEnabled();
    ui->sendButton->setDefault(true);
}

// Does not call the base class: Escape, which QDialog turns into reject(), empties the form and
// leaves the page open. accept() does the same after a successful send.
void SendCoinsDialog::reject()
{
    clear();
}

void SendCoinsDialog::accept()
{
    clear();
}

SendCoinsEntry* SendCoinsDialog::addEntry()
{
    auto* entry = new SendCoinsEntry(this);
    entry->setModel(model);
    ui->entries->addWidget(entry);
    connect(entry, &SendCoinsEntry::removeEntry, this, &SendCoinsDialog::removeEntry);

    // Counts the rows, so the new one must be in the layout by now.
    updateRemoveEnabled();

    entry->clear();
    entry->focusAddress();
    // Resizing the contents and running the pending events brings the scroll bar's maximum up to
    // date with the new row; otherwise the slider could stop above it. Other slots may run during
    // processEvents.
    ui->scrollAreaWidgetContents->resize(ui->scrollAreaWidgetContents->sizeHint());
    QCoreApplication::processEvents();
    QScrollBar* bar = ui->scrollArea->verticalScrollBar();
    if (bar) bar->setSliderPosition(bar->maximum());
    return entry;
}

void SendCoinsDialog::updateRemoveEnabled()
{
    // With a single row its remove button is disabled; a second row enables both.
    const bool enabled = ui->entries->count() > 1;
    for (int i = 0; i < ui->entries->count(); ++i) {
        auto* entry = qobject_cast<SendCoinsEntry*>(ui->entries->itemAt(i)->widget());
        if (entry) entry->setRemoveEnabled(enabled);
    }
    chainTabOrder(nullptr);
}

void SendCoinsDialog::removeEntry(SendCoinsEntry* entry)
{
    // Out of the layout before the rows are counted again; the widget goes once its signal returns.
    ui->entries->removeWidget(entry);
    // deleteLater acts only back in the event loop, and a widget taken out of the layout would
    // stay visible until then.
    entry->hide();
    entry->deleteLater();
    updateRemoveEnabled();
}

QWidget* SendCoinsDialog::chainTabOrder(QWidget* prev)
{
    for (int i = 0; i < ui->entries->count(); ++i) {
        auto* entry = qobject_cast<SendCoinsEntry*>(ui->entries->itemAt(i)->widget());
        // Each row returns the widget the next one continues from, so two rows give: first row,
        // second row, Add, Send.
        if (entry) prev = entry->chainTabOrder(prev);
    }
    QWidget::setTabOrder(prev, ui->addButton);
    QWidget::setTabOrder(ui->addButton, ui->sendButton);
    return ui->sendButton;
}

void SendCoinsDialog::placeRecipient(const SendCoinsRecipient& rv)
{
    if (!fNewRecipientAllowed) return;

    SendCoinsEntry* entry = nullptr;
    // A lone blank row is filled in place. With two rows, even if both are blank, the recipient
    // gets a third.
    if (ui->entries->count() == 1) {
        auto* first = qobject_cast<SendCoinsEntry*>(ui->entries->itemAt(0)->widget());
        if (first && first->isEmpty()) entry = first;
    }
    if (!entry) entry = addEntry();
    entry->setRecipient(rv);
}

bool SendCoinsDialog::handleURI(const QString& uri)
{
    SendCoinsRecipient rv;
    // A true result means that the text parsed; placeRecipient may still drop the recipient during
    // a send.
    if (!GUIUtil::parsePaymentURI(uri, &rv)) return false;
    placeRecipient(rv);
    return true;
}

// Only the spendable balance is shown, which is why updateDisplayUnit can pass 0 for the other
// two.
void SendCoinsDialog::setBalance(qint64 balance, qint64 /*unconfirmedBalance*/, qint64 /*immatureBalance*/)
{
    if (!model || !model->getOptionsModel()) return;
    ui->labelBalance->setText(TalvernUnits::formatWithUnit(model->getOptionsModel()->getDisplayUnit(), balance));
}

void SendCoinsDialog::updateDisplayUnit()
{
    if (model && model->getOptionsModel()) setBalance(model->getBalance(), 0, 0);
}
