#ifndef SOLVENAR_QT_EDITADDRESSDIALOG_H
#define SOLVENAR_QT_EDITADDRESSDIALOG_H

#include <QDialog>

class AddressTableModel;
class QDataWidgetMapper;

namespace Ui {
class EditAddressDialog;
}

// The form in which the user adds an address-book row or changes one. Every check and all wallet
// work happen in the address table model; the dialog turns its edit status into a message and
// stays open until the row is saved or the user cancels. Nothing reaches the model before OK.
class EditAddressDialog : public QDialog
{
    Q_OBJECT

public:
    enum Mode {
        NewReceivingAddress = 0,  // the model generates the address
        NewSendingAddress = 1,
        EditReceivingAddress = 2, // only the label can change
        EditSendingAddress = 3,
    };

    explicit EditAddressDialog(Mode mode, QWidget* parent = nullptr);
    ~EditAddressDialog() override;

    // Maps the label field to the model's Label column and the address field to its Address column.
    void setModel(AddressTableModel* model);
    // Fills the fields from the model's row (edit modes).
    void loadRow(int row);

    // The address of the saved row, or the preset one.
    QString getAddress() const { return address; }
    void setAddress(const QString& address);

    void accept() override;

private:
    bool saveRow();

    Ui::EditAddressDialog* ui;
    QDataWidgetMapper* mapper;
    Mode mode;
    AddressTableModel* model = nullptr;
    QString address;
};

#endif // SOLVENAR_QT_EDITADDRESSDIALOG_H
