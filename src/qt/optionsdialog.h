#ifndef SOLVENAR_QT_OPTIONSDIALOG_H
#define SOLVENAR_QT_OPTIONSDIALOG_H

// The modal options window: the thirteen rows of the options model bound to their widgets by a
// mapper that writes back only on OK or Apply. The proxy address is checked numerically when its
// field loses the focus and again before anything is written, so a host name never replaces a
// working proxy; the proxy and language settings warn once per opened dialog that they need a
// restart.

#include <QDialog>

namespace Ui {
class OptionsDialog;
}
class MonitoredDataMapper;
class OptionsModel;

class OptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OptionsDialog(QWidget* parent = nullptr);
    ~OptionsDialog() override;
    OptionsDialog(const OptionsDialog&) = delete;
    OptionsDialog& operator=(const OptionsDialog&) = delete;

    // Not owned. Loads every widget from the model and disables OK and Apply until an edit.
    void setModel(OptionsModel* model);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

signals:
    void proxyIpValid(bool fValid);

private slots:
    void enableSaveButtons();
    void disableSaveButtons();
    void setSaveButtonState(bool fState);
    void on_okButton_clicked();
    void on_cancelButton_clicked();
    void on_applyButton_clicked();
    void showRestartWarning_Proxy();
    void showRestartWarning_Lang();
    void updateDisplayUnit();

private:
    void setMapper();
    // Checks the proxy field; on failure marks it, shows the status and disables the buttons.
    bool checkProxyAddress();
    // Whether OK or Apply may write: the proxy field passes the check, or it is unused and holds
    // the stored address unchanged.
    bool proxyAddressMayBeWritten();

    Ui::OptionsDialog* ui;
    OptionsModel* model = nullptr;
    MonitoredDataMapper* mapper;
    bool fRestartWarningDisplayed_Proxy = false;
    bool fRestartWarningDisplayed_Lang = false;
    bool fProxyIpValid = true;
};

#endif // SOLVENAR_QT_OPTIONSDIALOG_H
