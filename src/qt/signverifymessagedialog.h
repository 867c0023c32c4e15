#ifndef SOLVENAR_QT_SIGNVERIFYMESSAGEDIALOG_H
#define SOLVENAR_QT_SIGNVERIFYMESSAGEDIALOG_H

// Signing a free text with the key of one of the wallet's addresses, and checking such a
// signature: a 65-byte compact signature in Base64 over the double SHA-256 of the signed-message
// prefix and the message (each with its compact-size length), interchangeable with the JSON-RPC
// commands "signmessage" and "verifymessage". Every outcome is a status text on the tab; nothing
// is logged and no message box is shown.

#include <QDialog>
#include <QString>

#include <functional>

namespace Ui {
class SignVerifyMessageDialog;
}
class AddressTableModel;
class WalletModel;

class SignVerifyMessageDialog : public QDialog
{
    Q_OBJECT

public:
    // Which list the address-book picker shows: other people's addresses, or the wallet's own.
    enum class PickerTab { SendingTab, ReceivingTab };
    // Runs the address book as a modal picker in sending mode on the tab, over the table; returns
    // the address the user picked, or an empty text when the user cancelled. The main window
    // installs one that opens the address book page.
    using AddressPicker = std::function<QString(QWidget* parent, AddressTableModel* table, PickerTab tab)>;

    explicit SignVerifyMessageDialog(QWidget* parent = nullptr);
    ~SignVerifyMessageDialog() override;
    SignVerifyMessageDialog(const SignVerifyMessageDialog&) = delete;
    SignVerifyMessageDialog& operator=(const SignVerifyMessageDialog&) = delete;

    // The wallet model is not owned. Signing needs one; without one it reports the wallet as
    // unavailable.
    void setModel(WalletModel* model);
    void setAddressPicker(AddressPicker picker) { addressPicker = std::move(picker); }

    // Puts the address in the tab's address field and focuses its message box.
    void setAddress_SM(const QString& address);
    void setAddress_VM(const QString& address);

    // Makes the tab current; with fShow, shows the dialog as well.
    void showTab_SM(bool fShow);
    void showTab_VM(bool fShow);

protected:
    // A click into, or the focus moving to, an input of the current tab clears its status; the
    // signature field then selects the whole signature.
    bool eventFilter(QObject* object, QEvent* event) override;

private slots:
    void on_addressBookButton_SM_clicked();
    void on_pasteButton_SM_clicked();
    void on_copySignatureButton_SM_clicked();
    void on_signMessageButton_SM_clicked();
    void on_clearButton_SM_clicked();
    void on_addressBookButton_VM_clicked();
    void on_verifyMessageButton_VM_clicked();
    void on_clearButton_VM_clicked();

private:
    // The example address of the address fields' tool tips and placeholders, of the network the
    // program runs on.
    void showExampleAddress();

    Ui::SignVerifyMessageDialog* ui;
    WalletModel* model = nullptr;
    AddressPicker addressPicker;
};

#endif // SOLVENAR_QT_SIGNVERIFYMESSAGEDIALOG_H
