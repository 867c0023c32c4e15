#ifndef SOLVENAR_QT_ADDRESSBOOKPAGE_H
#define SOLVENAR_QT_ADDRESSBOOKPAGE_H

#include <QDialog>

class AddressTableModel;
class OptionsModel;
class QAction;
class QItemSelection;
class QMenu;
class QModelIndex;
class QSortFilterProxyModel;

namespace Ui {
class AddressBookPage;
}

// One half of the address table: the sending addresses the user keeps, or the wallet's own
// receiving addresses. As a page of the main window it creates, edits, deletes, copies, shows as
// QR code and exports them; as a modal picker it returns the address the user chose.
class AddressBookPage : public QDialog
{
    Q_OBJECT

public:
    enum Mode {
        ForSending = 0, // modal picker: a double click or OK returns the selected address
        ForEditing = 1, // page inside the main window
    };
    enum Tabs {
        SendingTab = 0,   // rows of type "S"
        ReceivingTab = 1, // rows of type "R"
    };

    AddressBookPage(Mode mode, Tabs tab, QWidget* parent = nullptr);
    ~AddressBookPage() override;

    void setModel(AddressTableModel* model);
    // Handed on to the QR code dialogs only.
    void setOptionsModel(OptionsModel* optionsModel);
    // The address the picker chose; null until then.
    const QString& getReturnValue() const { return returnValue; }

Q_SIGNALS:
    void signMessage(QString addr);
    void verifyMessage(QString addr);

public Q_SLOTS:
    // The picker closes with the selected address (rejected without one); a page never closes.
    void done(int retval) override;
    void exportClicked();

private Q_SLOTS:
    void on_deleteButton_clicked();
    void on_newAddressButton_clicked();
    void on_copyToClipboard_clicked();
    void on_signMessage_clicked();
    void on_verifyMessage_clicked();
    void selectionChanged();
    void on_showQRCode_clicked();
    void contextualMenu(const QPoint& point);
    void onCopyLabelAction();
    void onEditAction();
    void selectNewAddress(const QModelIndex& parent, int begin, int end);

private:
    // Display-role text of the last selected address cell; empty without a selection.
    QString selectedAddress() const;

    Ui::AddressBookPage* ui;
    AddressTableModel* model = nullptr;
    OptionsModel* optionsModel = nullptr;
    Mode mode;
    Tabs tab;
    QString returnValue;
    QSortFilterProxyModel* proxyModel = nullptr;
    QMenu* contextMenu;
    QAction* deleteAction;
    QString newAddressToSelect;
};

#endif // SOLVENAR_QT_ADDRESSBOOKPAGE_H
