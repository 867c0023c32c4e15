/*
 * Drives one form with three passphrase fields through four modes. The constructor hides the
 * fields a mode does not ask for, textChanged turns the OK button on once the others hold text,
 * and accept copies all three into locked buffers and makes the wallet model call of the mode.
 * setModel has to come before accept, which does nothing without a model. Key presses reach the
 * dialog through eventFilter from the fields and through event from the dialog itself, and both
 * keep the one Caps Lock flag behind the warning label.
 */
#include "qt/askpassphrasedialog.h"

#include "ui_askpassphrasedialog.h"

#include "qt/walletmodel.h"
#include "util/lockedmemory.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace {

// A UTF-16 code unit becomes at most 3 UTF-8 bytes (a surrogate pair, two units, becomes 4).
constexpr size_t PASSPHRASE_BUFFER_BYTES = 3 * AskPassphraseDialog::MAX_PASSPHRASE_CHARS;

// Copies the field's text as UTF-8 into the locked buffer and wipes the temporary at once. False,
// with the buffer left empty, when the text holds the character U+0000, which would cut the
// passphrase short where the wallet reads it as a C string.
bool CopyPassphrase(const QLineEdit* edit, LockedString& out)
{
    // Emptied first, so that a refused text does not leave an earlier passphrase in the buffer.
    out.clear();
    QByteArray bytes = edit->text().toUtf8();
    const bool fHasZero = bytes.contains('\0');
    if (!fHasZero) out.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    WipeMemory(bytes.data(), static_cast<size_t>(bytes.size()));
    return !fHasZero;
}

// Only marks the text for the translation tools; showCapsWarning looks the translation up through
// tr when it shows the warning.
const char* CAPS_WARNING = QT_TRANSLATE_NOOP("AskPassphraseDialog", "Warning: The Caps Lock key is on.");

} // namespace

AskPassphraseDialog::AskPassphraseDialog(Mode modeIn, QWidget* parent)
    : QDialog(parent), ui(new Ui::AskPassphraseDialog), mode(modeIn)
{
    ui->setupUi(this);
    // The limit counts UTF-16 units, as PASSPHRASE_BUFFER_BYTES does: 1024 of them give at most
    // 3072 bytes, so a full field still fits the space accept reserves.
    ui->passEdit1->setMaxLength(MAX_PASSPHRASE_CHARS);
    ui->passEdit2->setMaxLength(MAX_PASSPHRASE_CHARS);
    ui->passEdit3->setMaxLength(MAX_PASSPHRASE_CHARS);

    // A key press goes to the field that has the focus, so the dialog sees typed letters only by
    // filtering the fields' events.
    ui->passEdit1->installEventFilter(this);
    ui->passEdit2->installEventFilter(this);
    ui->passEdit3->installEventFilter(this);

    // Field 1 takes the current passphrase, fields 2 and 3 the new one and its repetition. A
    // hidden field stays empty, and accept reads it as an empty string.
    switch (mode) {
    case Encrypt:
        ui->warningLabel->setText(
            tr("Enter the new passphrase to the wallet.<br/>Please use a passphrase of <b>10 or more random "
               "characters</b>, or <b>eight or more words</b>."));
        ui->passLabel1->hide();
        ui->passEdit1->hide();
        setWindowTitle(tr("Encrypt wallet"));
        break;
    case Unlock:
        ui->warningLabel->setText(tr("This operation needs your wallet passphrase to unlock the wallet."));
        ui->passLabel2->hide();
        ui->passEdit2->hide();
        ui->passLabel3->hide();
        ui->passEdit3->hide();
        setWindowTitle(tr("Unlock wallet"));
        break;
    case Decrypt:
        ui->warningLabel->setText(tr("This operation needs your wallet passphrase to decrypt the wallet."));
        ui->passLabel2->hide();
        ui->passEdit2->hide();
        ui->passLabel3->hide();
        ui->passEdit3->hide();
        setWindowTitle(tr("Decrypt wallet"));
        break;
    case ChangePass:
        setWindowTitle(tr("Change passphrase"));
        ui->warningLabel->setText(tr("Enter the old and new passphrase to the wallet."));
        break;
    }

    // Called once by hand, since no field has changed yet and the OK button has to start out
    // disabled.
    textChanged();
    connect(ui->passEdit1, &QLineEdit::textChanged, this, &AskPassphraseDialog::textChanged);
    connect(ui->passEdit2, &QLineEdit::textChanged, this, &AskPassphraseDialog::textChanged);
    connect(ui->passEdit3, &QLineEdit::textChanged, this, &AskPassphraseDialog::textChanged);
}

AskPassphraseDialog::~AskPassphraseDialog()
{
    // Overwrite what the fields still hold before the form goes.
    ui->passEdit1->setText(QString(ui->passEdit1->text().size(), QLatin1Char(' ')));
    ui->passEdit2->setText(QString(ui->passEdit2->text().size(), QLatin1Char(' ')));
    ui->passEdit3->setText(QString(ui->passEdit3->text().size(), QLatin1Char(' ')));
    // Has to come last: changing a field's text above runs the textChanged slot, which still reads
    // the fields and the button through ui.
    delete ui;
}

void AskPassphraseDialog::setModel(WalletModel* modelIn)
{
    // Only borrowed: the dialog does not delete the model, which has to outlive any call of
    // accept.
    model = modelIn;
}

void AskPassphraseDialog::wipeField(QLineEdit* edit)
{
    edit->setText(QString(edit->text().size(), QLatin1Char(' ')));
    edit->clear();
}

// Emptying the fields also runs textChanged, so a dialog that stays open after a failed wallet
// call has its OK button off until a passphrase is typed again.
void AskPassphraseDialog::wipeFields()
{
    wipeField(ui->passEdit1);
    wipeField(ui->passEdit2);
    wipeField(ui->passEdit3);
}

void AskPassphraseDialog::accept()
{
    if (!model) return;

    LockedString oldpass, newpass1, newpass2;
    // The whole space is taken before any text arrives, so that filling a buffer does not make it
    // grow and move.
    oldpass.reserve(PASSPHRASE_BUFFER_BYTES);
    newpass1.reserve(PASSPHRASE_BUFFER_BYTES);
    newpass2.reserve(PASSPHRASE_BUFFER_BYTES);
    const bool fCopied = CopyPassphrase(ui->passEdit1, oldpass) && CopyPassphrase(ui->passEdit2, newpass1) &&
                         CopyPassphrase(ui->passEdit3, newpass2);
    // Nothing has reached the wallet yet, and the fields keep their text so that the user can
    // correct it.
    if (!fCopied) {
        QMessageBox::critical(this, windowTitle(),
                              tr("The passphrase contains the character U+0000, which cannot be used in a "
                                 "passphrase."));
        return;
    }

    switch (mode) {
    case Encrypt: {
        // Repeats the button's condition, because accept is public and can be called without the
        // OK button.
        if (newpass1.empty() || newpass2.empty()) return;
        QMessageBox::StandardButton retval = QMessageBox::question(
            this, tr("Confirm wallet encryption"),
            // The box shows the text as rich text, where a line feed is only a space.
            tr("WARNING: If you encrypt your wallet and lose your passphrase, you will <b>LOSE ALL OF YOUR "
               "SOLVENARS</b>!\nAre you sure you wish to encrypt your wallet?")
                .replace(QLatin1Char('\n'), QLatin1String("<br>")),
            QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
        // Anything but Yes, closing the box included, ends the whole dialog as rejected with the
        // wallet unchanged. A mismatch below leaves the dialog open instead.
        if (retval != QMessageBox::Yes) {
            QDialog::reject();
            return;
        }
        if (newpass1 != newpass2) {
            QMessageBox::critical(this, tr("Wallet encryption failed"), tr("The supplied passphrases do not match."));
            return;
        }
        const bool fOk = model->setWalletEncrypted(true, newpass1);
        // Wiped before the message boxes below, which block until they are dismissed; the fields
        // would otherwise hold the passphrase all that time.
        wipeFields();
        if (fOk) {
            QMessageBox::warning(this, tr("Wallet encrypted"),
                                 tr("Solvenar will close now to finish the encryption process. Remember that "
                                    "encrypting your wallet cannot fully protect your solvenars from being stolen "
                                    "by malware infecting your computer."));
            // quit only tells the event loop to end and then returns, so the dialog is still
            // closed below, as it is after a failed encryption.
            QCoreApplication::quit();
        } else {
            QMessageBox::critical(this, tr("Wallet encryption failed"),
                                  tr("Wallet encryption failed due to an internal error. Your wallet was not "
                                     "encrypted."));
        }
        QDialog::accept();
        return;
    }
    case Unlock: {
        const bool fOk = model->setWalletLocked(false, oldpass);
        wipeFields();
        // The dialog's result becomes Accepted only once the wallet is unlocked, so the code that
        // opened it can rely on that result.
        if (fOk) {
            QDialog::accept();
        } else {
            QMessageBox::critical(this, tr("Wallet unlock failed"),
                                  tr("The passphrase entered for the wallet decryption was incorrect."));
        }
        return;
    }
    case Decrypt: {
        const bool fOk = model->setWalletEncrypted(false, oldpass);
        wipeFields();
        if (fOk) {
            QDialog::accept();
        } else {
            // The wallet refuses every decryption: say so instead of blaming the passphrase.
            QMessageBox::critical(this, tr("Wallet decryption failed"), tr("Wallet decryption is not supported."));
        }
        return;
    }
    case ChangePass: {
        // Compared before the wallet is asked, so a typing slip changes nothing and leaves all
        // three fields filled.
        if (newpass1 != newpass2) {
            QMessageBox::critical(this, tr("Wallet encryption failed"), tr("The supplied passphrases do not match."));
            return;
        }
        const bool fOk = model->changePassphrase(oldpass, newpass1);
        wipeFields();
        if (fOk) {
            QMessageBox::information(this, tr("Wallet encrypted"), tr("Wallet passphrase was successfully changed."));
            QDialog::accept();
        } else {
            QMessageBox::critical(this, tr("Wallet encryption failed"),
                                  tr("The passphrase entered for the wallet decryption was incorrect."));
        }
        return;
    }
    }
}

void AskPassphraseDialog::textChanged()
{
    // Looks only at whether the fields hold text. Whether the two new passphrases agree is left to
    // accept, so the button may be on while they differ.
    bool fEnable = false;
    switch (mode) {
    case Encrypt:
        fEnable = !ui->passEdit2->text().isEmpty() && !ui->passEdit3->text().isEmpty();
        break;
    case Unlock:
    case Decrypt:
        fEnable = !ui->passEdit1->text().isEmpty();
        break;
    case ChangePass:
        fEnable = !ui->passEdit1->text().isEmpty() && !ui->passEdit2->text().isEmpty() &&
                  !ui->passEdit3->text().isEmpty();
        break;
    }
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(fEnable);
}

void AskPassphraseDialog::showCapsWarning()
{
    ui->capsLabel->setText(fCapsLock ? tr(CAPS_WARNING) : QString());
}

bool AskPassphraseDialog::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // A line edit passes a key it has no use for on to its parent, which is how Caps Lock
        // pressed in a field arrives here. The flag starts as false whatever the keyboard's state,
        // so flipping it is a guess until eventFilter sees a letter.
        if (ke->key() == Qt::Key_CapsLock) fCapsLock = !fCapsLock;
        showCapsWarning();
    }
    return QDialog::event(event);
}

bool AskPassphraseDialog::eventFilter(QObject* object, QEvent* event)
{
    // A letter whose case disagrees with Shift suggests Caps Lock; one whose case agrees says it is
    // off. The field gets every key.
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        const QString str = ke->text();
        // Keys such as the arrows carry no text and tell nothing about Caps Lock.
        if (!str.isEmpty()) {
            const QChar ch = str.at(0);
            const bool fShift = (ke->modifiers() & Qt::ShiftModifier) != 0;
            // With Shift, "a" means on and "A" means off; without Shift it is the other way round.
            // A digit such as "1" is no letter and leaves the flag as it was, while a letter from
            // a script without case counts as off.
            if ((fShift && ch.isLower()) || (!fShift && ch.isUpper())) {
                fCapsLock = true;
                showCapsWarning();
            } else if (ch.isLetter()) {
                fCapsLock = false;
                showCapsWarning();
            }
        }
    }
    return QDialog::eventFilter(object, event);
}
