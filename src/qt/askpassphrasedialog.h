#ifndef SOLVENAR_QT_ASKPASSPHRASEDIALOG_H
#define SOLVENAR_QT_ASKPASSPHRASEDIALOG_H

#include <QDialog>

class QLineEdit;
class WalletModel;

namespace Ui {
class AskPassphraseDialog;
}

// Asks for the wallet passphrase to encrypt the wallet, unlock it, change the passphrase or
// (refused) decrypt it. The passphrases leave the fields only into locked memory, are handed to
// the wallet model and wiped; the fields are cleared right after the wallet call. While typed
// letters suggest that Caps Lock is on, a warning shows under the fields.
class AskPassphraseDialog : public QDialog
{
    Q_OBJECT

public:
    enum Mode {
        Encrypt = 0,    // ask a new passphrase twice
        Unlock = 1,     // ask the passphrase
        ChangePass = 2, // ask the old passphrase and the new one twice
        Decrypt = 3,    // ask the passphrase (the wallet model refuses every decryption)
    };

    // Longest passphrase, in characters, that a field takes.
    static constexpr int MAX_PASSPHRASE_CHARS = 1024;

    explicit AskPassphraseDialog(Mode mode, QWidget* parent = nullptr);
    ~AskPassphraseDialog() override;

    void setModel(WalletModel* model);

    // Runs the mode's wallet operation; stays open on a wrong or mismatching passphrase.
    void accept() override;

private Q_SLOTS:
    void textChanged();
    bool event(QEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // Empties the field after overwriting its text with as many spaces.
    static void wipeField(QLineEdit* edit);
    void wipeFields();
    void showCapsWarning();

    Ui::AskPassphraseDialog* ui;
    Mode mode;
    WalletModel* model = nullptr;
    bool fCapsLock = false;
};

#endif // SOLVENAR_QT_ASKPASSPHRASEDIALOG_H
