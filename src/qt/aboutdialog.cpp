/*
 * Builds the about form once the GUI resources are initialised, fills in the version when setModel
 * gets a model, and closes on acceptance.
 */
#include "qt/aboutdialog.h"

#include "qt/clientmodel.h"
#include "qt/guiresources.h"
#include "ui_aboutdialog.h"

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent), ui((InitGuiResources(), new Ui::AboutDialog))
{
    ui->setupUi(this);
}

AboutDialog::~AboutDialog()
{
    delete ui;
}

void AboutDialog::setModel(ClientModel* model)
{
    if (model) ui->versionLabel->setText(model->formatFullVersion());
}

void AboutDialog::on_buttonBox_accepted()
{
    close();
}
