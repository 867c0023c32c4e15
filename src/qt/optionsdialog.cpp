/*
 * Edits the options through a widget mapper in manual-submit mode, so that edits reach the model
 * only when OK or Apply submits them. The constructor fills the choices and connects the signals;
 * setModel then maps the widgets and loads the values. An edit turns the save buttons on through
 * viewModified. The proxy address is checked when its field loses the focus and, if needed, again
 * before a submit; a failed check turns the buttons off, and fProxyIpValid keeps later edits from
 * turning them on.
 */
#include "qt/optionsdialog.h"

#include "net/lookup.h"
#include "net/netaddress.h"
#include "qt/guiresources.h"
#include "qt/monitoreddatamapper.h"
#include "qt/optionsmodel.h"
#include "qt/talvernunits.h"

#include "ui_optionsdialog.h"

#include <QDir>
#include <QEvent>
#include <QIntValidator>
#include <QLocale>
#include <QMessageBox>

// The comma operator makes InitGuiResources run before the Ui object is created.
OptionsDialog::OptionsDialog(QWidget* parent) : QDialog(parent), ui((InitGuiResources(), new Ui::OptionsDialog))
{
    ui->setupUi(this);

    ui->socksVersion->setEnabled(false);
    ui->socksVersion->addItem(QStringLiteral("5"), 5);
    ui->socksVersion->addItem(QStringLiteral("4"), 4);
    ui->socksVersion->setCurrentIndex(0);
    ui->proxyIp->setEnabled(false);
    ui->proxyPort->setEnabled(false);
    ui->proxyPort->setValidator(new QIntValidator(0, 65535, this));

    // toggled also fires when the mapper loads a stored value, so a proxy that is already on
    // unlocks its three fields.
    connect(ui->connectSocks, &QCheckBox::toggled, ui->socksVersion, &QWidget::setEnabled);
    connect(ui->connectSocks, &QCheckBox::toggled, ui->proxyIp, &QWidget::setEnabled);
    connect(ui->connectSocks, &QCheckBox::toggled, ui->proxyPort, &QWidget::setEnabled);

    ui->proxyIp->installEventFilter(this);

    ui->lang->addItem(QStringLiteral("(") + tr("default") + QStringLiteral(")"), QString());
    const QStringList entries = QDir(QStringLiteral(":translations"))
                                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& entry : entries) {
        // "de_DE.qm" gives the code "de_DE"; an entry without the suffix is taken as it is.
        const QString code = entry.endsWith(QStringLiteral(".qm")) ? entry.chopped(3) : entry;
        QLocale locale(code);
        // A code with a territory shows it by name as well, which tells variants of one language
        // apart.
        if (code.contains(QLatin1Char('_')))
            ui->lang->addItem(locale.nativeLanguageName() + QStringLiteral(" - ") + locale.nativeTerritoryName() +
                                  QStringLiteral(" (") + code + QStringLiteral(")"),
                              code);
        else
            ui->lang->addItem(locale.nativeLanguageName() + QStringLiteral(" (") + code + QStringLiteral(")"), code);
    }

    ui->unit->setModel(new TalvernUnits(this));

    // clicked and activated come only from the user, so loading the stored values does not open
    // the restart warnings.
    connect(ui->connectSocks, &QCheckBox::clicked, this, &OptionsDialog::showRestartWarning_Proxy);
    connect(ui->lang, qOverload<int>(&QComboBox::activated), this, &OptionsDialog::showRestartWarning_Lang);

    mapper = new MonitoredDataMapper(this);
    mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    // Each option is a row of the model: the section passed to addMapping is a row number, and
    // toFirst selects column 0.
    mapper->setOrientation(Qt::Vertical);

    connect(mapper, &MonitoredDataMapper::viewModified, this, &OptionsDialog::enableSaveButtons);
    // A load fills the widgets first, which counts as edits, and reports the index afterwards, so
    // the buttons end up off.
    connect(mapper, &QDataWidgetMapper::currentIndexChanged, this, &OptionsDialog::disableSaveButtons);
    connect(this, &OptionsDialog::proxyIpValid, this, &OptionsDialog::setSaveButtonState);
}

OptionsDialog::~OptionsDialog()
{
    delete ui;
}

void OptionsDialog::setModel(OptionsModel* modelIn)
{
    model = modelIn;
    if (model) {
        connect(model, &OptionsModel::displayUnitChanged, this, &OptionsDialog::updateDisplayUnit);
        mapper->setModel(model);
        // Comes after the mapper has its model, because replacing a model clears the mappings, and
        // before toFirst, which fills the mapped widgets.
        setMapper();
        mapper->toFirst();
    }
    updateDisplayUnit();
}

void OptionsDialog::setMapper()
{
    mapper->addMapping(ui->transactionFee, OptionsModel::Fee);
    mapper->addMapping(ui->talvernAtStartup, OptionsModel::StartAtStartup);
    mapper->addMapping(ui->detachDatabases, OptionsModel::DetachDatabases);
    mapper->addMapping(ui->mapPortUpnp, OptionsModel::MapPortUPnP);
    mapper->addMapping(ui->connectSocks, OptionsModel::ProxyUse);
    mapper->addMapping(ui->socksVersion, OptionsModel::ProxySocksVersion);
    mapper->addMapping(ui->proxyIp, OptionsModel::ProxyIP);
    mapper->addMapping(ui->proxyPort, OptionsModel::ProxyPort);
    mapper->addMapping(ui->minimizeToTray, OptionsModel::MinimizeToTray);
    mapper->addMapping(ui->minimizeOnClose, OptionsModel::MinimizeOnClose);
    mapper->addMapping(ui->lang, OptionsModel::Language);
    mapper->addMapping(ui->unit, OptionsModel::DisplayUnit);
    mapper->addMapping(ui->displayAddresses, OptionsModel::DisplayAddresses);
}

void OptionsDialog::enableSaveButtons()
{
    // While the last address check has failed, an edit in another field must not make saving
    // possible.
    if (fProxyIpValid) setSaveButtonState(true);
}

void OptionsDialog::disableSaveButtons()
{
    setSaveButtonState(false);
}

void OptionsDialog::setSaveButtonState(bool fState)
{
    ui->applyButton->setEnabled(fState);
    ui->okButton->setEnabled(fState);
}

bool OptionsDialog::proxyAddressMayBeWritten()
{
    // The field may still hold the focus (Enter pressed at once), so it is checked again before
    // anything is written; a stored address left as it is passes without a check.
    if (!ui->connectSocks->isChecked() && model &&
        ui->proxyIp->text() == model->data(model->index(OptionsModel::ProxyIP, 0), Qt::EditRole).toString())
        return true;
    // Reached when the proxy is on or the text differs from the stored one, so a changed address
    // must pass even with the proxy off.
    return checkProxyAddress();
}

void OptionsDialog::on_okButton_clicked()
{
    // On failure the dialog stays open with the error in its status label.
    if (!proxyAddressMayBeWritten()) return;
    mapper->submit();
    accept();
}

void OptionsDialog::on_cancelButton_clicked()
{
    reject();
}

void OptionsDialog::on_applyButton_clicked()
{
    if (!proxyAddressMayBeWritten()) return;
    mapper->submit();
    // Must come last, since a passed address check turns the button on again.
    ui->applyButton->setEnabled(false);
}

void OptionsDialog::showRestartWarning_Proxy()
{
    // Warns once in the life of the dialog; the language has a flag of its own, so each setting
    // gets its warning.
    if (fRestartWarningDisplayed_Proxy) return;
    QMessageBox::warning(this, tr("Warning"), tr("This setting will take effect after restarting Solvenar."),
                         QMessageBox::Ok);
    fRestartWarningDisplayed_Proxy = true;
}

void OptionsDialog::showRestartWarning_Lang()
{
    if (fRestartWarningDisplayed_Lang) return;
    QMessageBox::warning(this, tr("Warning"), tr("This setting will take effect after restarting Solvenar."),
                         QMessageBox::Ok);
    fRestartWarningDisplayed_Lang = true;
}

void OptionsDialog::updateDisplayUnit()
{
    if (model) ui->transactionFee->setDisplayUnit(model->getDisplayUnit());
}

// Tests the text of the address field alone, without the port field, and passes the result on
// three ways: the flag for enableSaveButtons, the label for the user and the signal for the
// buttons.
bool OptionsDialog::checkProxyAddress()
{
    CService addr;
    if (LookupServiceNumeric(ui->proxyIp->text().toStdString().c_str(), addr)) {
        fProxyIpValid = true;
        ui->statusLabel->clear();
        emit proxyIpValid(true);
        return true;
    }
    ui->proxyIp->setValid(false);
    fProxyIpValid = false;
    ui->statusLabel->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    ui->statusLabel->setText(tr("The supplied proxy address is invalid."));
    emit proxyIpValid(false);
    return false;
}

bool OptionsDialog::eventFilter(QObject* object, QEvent* event)
{
    if (object == ui->proxyIp && event->type() == QEvent::FocusOut) checkProxyAddress();
    // The filter only watches: the event goes on, so the field still handles its own loss of
    // focus.
    return QDialog::eventFilter(object, event);
}
