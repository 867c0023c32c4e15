#ifndef SOLVENAR_QT_ABOUTDIALOG_H
#define SOLVENAR_QT_ABOUTDIALOG_H

// The modal about box: a picture, the product name with the client's full version, and a fixed
// notice. Built on the stack for one question and run with exec().

#include <QDialog>

namespace Ui {
class AboutDialog;
}
class ClientModel;

class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;
    AboutDialog(const AboutDialog&) = delete;
    AboutDialog& operator=(const AboutDialog&) = delete;

    // Shows the model's full version; a null model leaves the form's version text.
    void setModel(ClientModel* model);

private slots:
    void on_buttonBox_accepted();

private:
    Ui::AboutDialog* ui;
};

#endif // SOLVENAR_QT_ABOUTDIALOG_H
