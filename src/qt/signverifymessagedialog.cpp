/*
 * Drives a dialog with two tabs, one that signs a message and one that checks a signature. Both
 * first turn the entered address into a key id and stop with a red status if that fails. Signing
 * passes the key id and the text to the wallet model, while verifying needs no wallet: it recovers
 * a public key from the signature and message and compares its id with the entered one. An event
 * filter on the input fields removes a status once the user returns to them.
 */
#include "qt/signverifymessagedialog.h"

#include "chain/chainparams.h"
#include "crypto/hash.h"
#include "key/key.h"
#include "qt/guiresources.h"
#include "qt/guiutil.h"
#include "qt/walletmodel.h"
#include "rpc/messagesign.h"
#include "script/base58.h"
#include "script/standard.h"
#include "serialize/serialize.h"
#include "util/strencodings.h"

#include "ui_signverifymessagedialog.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>

#include <variant>
#include <vector>

namespace {

const char* const kRed = "QLabel { color: red; }";
const char* const kGreen = "QLabel { color: green; }";

// An address of the current network that belongs to nobody we know: the hash of a fixed text.
// Shown as the example in the address fields, so it is valid wherever the dialog runs.
QString ExampleAddress()
{
    const std::string seed = "Solvenar example address";
    // Built anew on each call, since the same key hash gives a different address text once another
    // network is selected.
    return QString::fromStdString(CBase58Address(CKeyID(Hash160(std::vector<unsigned char>(seed.begin(), seed.end())))).ToString());
}

// NoKey is a valid address whose destination is something other than a key id, so there is no
// single key to sign or verify with.
enum class AddressCheck { Invalid, NoKey, Key };

// Parses the text as an address of the current network; a key address gives its key id.
AddressCheck CheckAddress(const QString& text, CKeyID& keyID)
{
    CBase58Address address(text.toUtf8().toStdString());
    if (!address.IsValid()) return AddressCheck::Invalid;
    CDestination dest = address.GetDestination();
    // get_if gives null when the destination holds another alternative. keyID is written only on
    // the way to Key, so callers must look at the result before using it.
    const CKeyID* pkeyID = std::get_if<CKeyID>(&dest);
    if (!pkeyID) return AddressCheck::NoKey;
    keyID = *pkeyID;
    return AddressCheck::Key;
}

QString TwoPart(const QString& first, const QString& second)
{
    return first + QStringLiteral(" ") + second;
}

QString Framed(const QString& sentence)
{
    // The tags keep the sentence on one line when the label shows it as rich text.
    return QStringLiteral("<nobr>") + sentence + QStringLiteral("</nobr>");
}

void SetStatus(QLabel* label, bool fSuccess, const QString& text)
{
    label->setStyleSheet(QLatin1String(fSuccess ? kGreen : kRed));
    label->setText(text);
}

// The failure texts of the address check, or an empty text for a key address.
QString AddressFailure(AddressCheck check)
{
    const QString again = SignVerifyMessageDialog::tr("Please check the address and try again.");
    if (check == AddressCheck::Invalid)
        return TwoPart(SignVerifyMessageDialog::tr("The entered address is invalid."), again);
    if (check == AddressCheck::NoKey)
        return TwoPart(SignVerifyMessageDialog::tr("The entered address does not refer to a key."), again);
    return QString();
}

} // namespace

// The comma expression runs InitGuiResources before the form object is created, and so before
// setupUi builds the widgets.
SignVerifyMessageDialog::SignVerifyMessageDialog(QWidget* parent)
    : QDialog(parent), ui((InitGuiResources(), new Ui::SignVerifyMessageDialog))
{
    ui->setupUi(this);

    showExampleAddress();
    ui->signatureOut_SM->setPlaceholderText(tr("Click \"Sign Message\" to generate signature"));
    ui->signatureIn_VM->setPlaceholderText(tr("Enter Solvenar signature"));

    GUIUtil::setupAddressWidget(ui->addressIn_SM, this);
    GUIUtil::setupAddressWidget(ui->addressIn_VM, this);

    // eventFilter sees only the events of widgets registered here; an input left out would not
    // clear the status when clicked or focused.
    ui->addressIn_SM->installEventFilter(this);
    ui->messageIn_SM->installEventFilter(this);
    ui->signatureOut_SM->installEventFilter(this);
    ui->addressIn_VM->installEventFilter(this);
    ui->messageIn_VM->installEventFilter(this);
    ui->signatureIn_VM->installEventFilter(this);

    ui->signatureOut_SM->setFont(GUIUtil::addressFont());
    ui->signatureIn_VM->setFont(GUIUtil::addressFont());
}

SignVerifyMessageDialog::~SignVerifyMessageDialog()
{
    delete ui;
}

void SignVerifyMessageDialog::showExampleAddress()
{
    const QString example = ExampleAddress();
    ui->addressIn_SM->setToolTip(tr("The address to sign the message with") + QStringLiteral(" ") +
                                 tr("(e.g. %1)").arg(example));
    ui->addressIn_VM->setToolTip(tr("The address the message was signed with") + QStringLiteral(" ") +
                                 tr("(e.g. %1)").arg(example));
    ui->addressIn_SM->setPlaceholderText(tr("Enter a Solvenar address (e.g. %1)").arg(example));
    ui->addressIn_VM->setPlaceholderText(tr("Enter a Solvenar address (e.g. %1)").arg(example));
}

void SignVerifyMessageDialog::setModel(WalletModel* modelIn)
{
    model = modelIn;
    // The window builds the dialog before start-up has chosen the network; by the time the
    // wallet is bound it has.
    showExampleAddress();
}

void SignVerifyMessageDialog::setAddress_SM(const QString& address)
{
    GUIUtil::setAddressText(ui->addressIn_SM, address);
    // Moving the focus also sends the message box a FocusIn event, through which eventFilter
    // clears an old status of the current tab.
    ui->messageIn_SM->setFocus();
}

void SignVerifyMessageDialog::setAddress_VM(const QString& address)
{
    GUIUtil::setAddressText(ui->addressIn_VM, address);
    ui->messageIn_VM->setFocus();
}

void SignVerifyMessageDialog::showTab_SM(bool fShow)
{
    // Index 0 is the signing tab and 1 the verifying tab. eventFilter relies on the same numbers,
    // so reordering the tabs in the form means changing both places.
    ui->tabWidget->setCurrentIndex(0);
    if (fShow) show();
}

void SignVerifyMessageDialog::showTab_VM(bool fShow)
{
    ui->tabWidget->setCurrentIndex(1);
    if (fShow) show();
}

void SignVerifyMessageDialog::on_addressBookButton_SM_clicked()
{
    if (!model || !model->getAddressTableModel() || !addressPicker) return;
    // The picker is modal, so the call returns after the user has chosen. Signing needs a key of
    // the wallet, hence the receiving list; verifying uses the sending list.
    QString address = addressPicker(this, model->getAddressTableModel(), PickerTab::ReceivingTab);
    if (!address.isEmpty()) setAddress_SM(address);
}

void SignVerifyMessageDialog::on_pasteButton_SM_clicked()
{
    setAddress_SM(QApplication::clipboard()->text(QClipboard::Clipboard));
}

void SignVerifyMessageDialog::on_copySignatureButton_SM_clicked()
{
    QApplication::clipboard()->setText(ui->signatureOut_SM->text(), QClipboard::Clipboard);
}

void SignVerifyMessageDialog::on_signMessageButton_SM_clicked()
{
    // Cleared before any check, so that a failed attempt does not leave the previous signature
    // beside the new error.
    ui->signatureOut_SM->clear();

    CKeyID keyID;
    AddressCheck check = CheckAddress(ui->addressIn_SM->text(), keyID);
    if (check != AddressCheck::Key) {
        ui->addressIn_SM->setValid(false);
        SetStatus(ui->statusLabel_SM, false, AddressFailure(check));
        return;
    }

    // No wallet to sign with is reported like a wallet that stays locked.
    if (!model) {
        SetStatus(ui->statusLabel_SM, false, tr("Wallet unlock was canceled."));
        return;
    }
    const WalletModel::SignMessageReturn result =
        model->signMessage(keyID, ui->messageIn_SM->document()->toPlainText());
    // Only SignOK goes on past the switch; each failure returns after its status. A status added
    // to the model needs its own case here, or it would reach the success lines below.
    switch (result.status) {
    case WalletModel::SignOK:
        break;
    case WalletModel::SignUnlockCanceled:
        SetStatus(ui->statusLabel_SM, false, tr("Wallet unlock was canceled."));
        return;
    case WalletModel::SignKeyNotAvailable:
        SetStatus(ui->statusLabel_SM, false, tr("Private key for the entered address is not available."));
        return;
    case WalletModel::SignFailed:
        SetStatus(ui->statusLabel_SM, false, Framed(tr("Message signing failed.")));
        return;
    }

    SetStatus(ui->statusLabel_SM, true, Framed(tr("Message signed.")));
    ui->signatureOut_SM->setText(result.signature);
}

void SignVerifyMessageDialog::on_clearButton_SM_clicked()
{
    ui->addressIn_SM->clear();
    ui->messageIn_SM->clear();
    ui->signatureOut_SM->clear();
    ui->statusLabel_SM->clear();
    ui->addressIn_SM->setFocus();
}

void SignVerifyMessageDialog::on_addressBookButton_VM_clicked()
{
    if (!model || !model->getAddressTableModel() || !addressPicker) return;
    // The signer is usually someone else, so the list of other people's addresses is offered.
    QString address = addressPicker(this, model->getAddressTableModel(), PickerTab::SendingTab);
    if (!address.isEmpty()) setAddress_VM(address);
}

void SignVerifyMessageDialog::on_verifyMessageButton_VM_clicked()
{
    CKeyID keyID;
    AddressCheck check = CheckAddress(ui->addressIn_VM->text(), keyID);
    if (check != AddressCheck::Key) {
        ui->addressIn_VM->setValid(false);
        SetStatus(ui->statusLabel_VM, false, AddressFailure(check));
        return;
    }

    const std::string strSignature = ui->signatureIn_VM->text().toUtf8().toStdString();
    bool fInvalid = false;
    // Decoding reports malformed text through fInvalid, which keeps a typing error in the Base64
    // apart from a signature that does not fit.
    std::vector<unsigned char> vchSig = Base64ToBytes(strSignature.c_str(), &fInvalid);
    if (fInvalid) {
        ui->signatureIn_VM->setValid(false);
        SetStatus(ui->statusLabel_VM, false,
                  TwoPart(tr("The signature could not be decoded."), tr("Please check the signature and try again.")));
        return;
    }

    CKey key;
    // The compact signature carries enough to compute a public key from it and the message hash. A
    // changed message therefore often passes this step with a different key, and is caught by the
    // key id comparison below. The text is hashed as UTF-8, so even an added space or line break
    // changes the outcome.
    if (!key.RecoverCompact(SignedMessageHash(ui->messageIn_VM->document()->toPlainText().toUtf8().toStdString()), vchSig)) {
        ui->signatureIn_VM->setValid(false);
        SetStatus(ui->statusLabel_VM, false,
                  TwoPart(tr("The signature did not match the message digest."),
                          tr("Please check the signature and try again.")));
        return;
    }

    // The entered address is a key address of this network, so equal key ids mean equal version
    // bytes and equal data.
    if (GetKeyID(key.GetPubKey()) != keyID) {
        // The signature was readable but leads to another key. Either the address, the message or
        // the signature may be the wrong one, so no field is marked invalid.
        SetStatus(ui->statusLabel_VM, false, Framed(tr("Message verification failed.")));
        return;
    }
    SetStatus(ui->statusLabel_VM, true, Framed(tr("Message verified.")));
}

void SignVerifyMessageDialog::on_clearButton_VM_clicked()
{
    ui->addressIn_VM->clear();
    ui->signatureIn_VM->clear();
    ui->messageIn_VM->clear();
    ui->statusLabel_VM->clear();
    ui->addressIn_VM->setFocus();
}

bool SignVerifyMessageDialog::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
        // The status to clear is chosen by the current tab, not by the object that received the
        // event.
        if (ui->tabWidget->currentIndex() == 0) {
            ui->statusLabel_SM->clear();
            if (object == ui->signatureOut_SM) {
                ui->signatureOut_SM->selectAll();
                // Returning true withholds the event from the field, whose own handling of a mouse
                // press would move the cursor and drop the selection just made.
                return true;
            }
        } else if (ui->tabWidget->currentIndex() == 1) {
            ui->statusLabel_VM->clear();
        }
    }
    return QDialog::eventFilter(object, event);
}
