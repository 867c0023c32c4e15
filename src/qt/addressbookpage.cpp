/*
 * Shows one type of row from the address table through a sorting and filtering proxy, and lets the
 * user act on the selected row. setModel builds the proxy and wires the selection signals; until
 * then the view has no selection model, and the slots that ask for it return early. Rows seen in
 * the view are proxy rows, so they are mapped before they reach a dialog that works on the source
 * model. A newly created address comes back as an inserted row, which selectNewAddress then
 * selects.
 */
#include "qt/addressbookpage.h"

#include "ui_addressbookpage.h"

#include "qt/addresstablemodel.h"
#include "qt/csvmodelwriter.h"
#include "qt/editaddressdialog.h"
#include "qt/guiresources.h"
#include "qt/guiutil.h"
#include "qt/optionsmodel.h"
#include "qt/qrcodedialog.h"
#include "qt/savefiledialog.h"

#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QSortFilterProxyModel>

AddressBookPage::AddressBookPage(Mode modeIn, Tabs tabIn, QWidget* parent)
    : QDialog(parent), ui(new Ui::AddressBookPage), mode(modeIn), tab(tabIn)
{
    InitGuiResources();
    // setupUi also connects the on_<widget>_clicked slots by name, so renaming a widget or a slot
    // unhooks its button without a compile error.
    ui->setupUi(this);

    switch (mode) {
    case ForSending:
        connect(ui->tableView, &QTableView::doubleClicked, this, &QDialog::accept);
        // A double click chooses the row here, so it must not open the cell editor as well.
        ui->tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        ui->tableView->setFocus();
        break;
    case ForEditing:
        ui->buttonBox->setVisible(false);
        break;
    }
    switch (tab) {
    case SendingTab:
        ui->labelExplanation->setVisible(false);
        ui->deleteButton->setVisible(true);
        ui->signMessage->setVisible(false);
        break;
    case ReceivingTab:
        ui->deleteButton->setVisible(false);
        ui->signMessage->setVisible(true);
        break;
    }

    QAction* copyAddressAction = new QAction(ui->copyToClipboard->text(), this);
    QAction* copyLabelAction = new QAction(tr("Copy &Label"), this);
    QAction* editAction = new QAction(tr("&Edit"), this);
    QAction* showQRCodeAction = new QAction(ui->showQRCode->text(), this);
    QAction* signMessageAction = new QAction(ui->signMessage->text(), this);
    QAction* verifyMessageAction = new QAction(ui->verifyMessage->text(), this);
    // Kept as a member because selectionChanged enables and disables it; in the receiving tab it
    // exists but is not put in the menu.
    deleteAction = new QAction(ui->deleteButton->text(), this);

    contextMenu = new QMenu(this);
    contextMenu->addAction(copyAddressAction);
    contextMenu->addAction(copyLabelAction);
    contextMenu->addAction(editAction);
    if (tab == SendingTab) contextMenu->addAction(deleteAction);
    contextMenu->addSeparator();
    contextMenu->addAction(showQRCodeAction);
    if (tab == ReceivingTab) contextMenu->addAction(signMessageAction);
    else if (tab == SendingTab) contextMenu->addAction(verifyMessageAction);

    connect(copyAddressAction, &QAction::triggered, this, &AddressBookPage::on_copyToClipboard_clicked);
    connect(copyLabelAction, &QAction::triggered, this, &AddressBookPage::onCopyLabelAction);
    connect(editAction, &QAction::triggered, this, &AddressBookPage::onEditAction);
    connect(deleteAction, &QAction::triggered, this, &AddressBookPage::on_deleteButton_clicked);
    connect(showQRCodeAction, &QAction::triggered, this, &AddressBookPage::on_showQRCode_clicked);
    connect(signMessageAction, &QAction::triggered, this, &AddressBookPage::on_signMessage_clicked);
    connect(verifyMessageAction, &QAction::triggered, this, &AddressBookPage::on_verifyMessage_clicked);

    connect(ui->tableView, &QWidget::customContextMenuRequested, this, &AddressBookPage::contextualMenu);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

AddressBookPage::~AddressBookPage()
{
    delete ui;
}

// The order counts: the view creates its selection model when it is given the proxy, so the
// selectionChanged connection can only follow that. A null model is stored and leaves the view
// untouched.
void AddressBookPage::setModel(AddressTableModel* modelIn)
{
    model = modelIn;
    if (!model) return;

    proxyModel = new QSortFilterProxyModel(this);
    proxyModel->setSourceModel(model);
    proxyModel->setDynamicSortFilter(true);
    proxyModel->setSortCaseSensitivity(Qt::CaseInsensitive);
    proxyModel->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // TypeRole gives the same "S" or "R" for every column, so the proxy's default filter column 0
    // will do.
    proxyModel->setFilterRole(AddressTableModel::TypeRole);
    proxyModel->setFilterFixedString(tab == ReceivingTab ? AddressTableModel::Receive : AddressTableModel::Send);

    ui->tableView->setModel(proxyModel);
    ui->tableView->sortByColumn(AddressTableModel::Label, Qt::AscendingOrder);
    ui->tableView->horizontalHeader()->resizeSection(AddressTableModel::Address, 320);
    ui->tableView->horizontalHeader()->setSectionResizeMode(AddressTableModel::Label, QHeaderView::Stretch);

    connect(ui->tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AddressBookPage::selectionChanged);
    // After the proxy's own connection: the proxy already holds the new row.
    connect(model, &QAbstractItemModel::rowsInserted, this, &AddressBookPage::selectNewAddress);

    selectionChanged();
}

void AddressBookPage::setOptionsModel(OptionsModel* optionsModelIn)
{
    optionsModel = optionsModelIn;
}

void AddressBookPage::on_copyToClipboard_clicked()
{
    GUIUtil::copyEntryData(ui->tableView, AddressTableModel::Address);
}

void AddressBookPage::onCopyLabelAction()
{
    GUIUtil::copyEntryData(ui->tableView, AddressTableModel::Label);
}

void AddressBookPage::onEditAction()
{
    if (!ui->tableView->selectionModel()) return;
    const QModelIndexList indexes = ui->tableView->selectionModel()->selectedRows();
    if (indexes.isEmpty()) return;

    EditAddressDialog dlg(tab == SendingTab ? EditAddressDialog::EditSendingAddress
                                            : EditAddressDialog::EditReceivingAddress);
    dlg.setModel(model);
    // The view's row number counts only this tab's sorted rows; the dialog needs the row in the
    // whole table. If the tab shows source rows 1 and 4 in that order, view row 1 is source row 4.
    dlg.loadRow(proxyModel->mapToSource(indexes.at(0)).row());
    dlg.exec();
}

void AddressBookPage::on_newAddressButton_clicked()
{
    if (!model) return;
    EditAddressDialog dlg(tab == SendingTab ? EditAddressDialog::NewSendingAddress
                                            : EditAddressDialog::NewReceivingAddress,
                          this);
    dlg.setModel(model);
    // Remembered for selectNewAddress, which compares it with the row the model inserts once the
    // wallet's notification arrives. A cancelled dialog leaves the earlier value.
    if (dlg.exec()) newAddressToSelect = dlg.getAddress();
}

void AddressBookPage::on_deleteButton_clicked()
{
    QTableView* table = ui->tableView;
    if (!table->selectionModel()) return;
    const QModelIndexList indexes = table->selectionModel()->selectedRows();
    // The row number belongs to the proxy, which translates it and forwards the removal to the
    // source model's removeRows.
    if (!indexes.isEmpty()) table->model()->removeRow(indexes.at(0).row());
}

QString AddressBookPage::selectedAddress() const
{
    QString addr;
    if (!ui->tableView->selectionModel()) return addr;
    const QModelIndexList indexes = ui->tableView->selectionModel()->selectedRows(AddressTableModel::Address);
    for (const QModelIndex& index : indexes) addr = index.data().toString();
    return addr;
}

void AddressBookPage::on_signMessage_clicked()
{
    Q_EMIT signMessage(selectedAddress());
}

void AddressBookPage::on_verifyMessage_clicked()
{
    Q_EMIT verifyMessage(selectedAddress());
}

// Matches the buttons to the tab and to whether a row is selected. Signing needs one of the
// wallet's own addresses and so belongs to the receiving tab; verifying and deleting belong to the
// sending tab.
void AddressBookPage::selectionChanged()
{
    QTableView* table = ui->tableView;
    if (!table->selectionModel()) return;

    if (table->selectionModel()->hasSelection()) {
        switch (tab) {
        case SendingTab:
            ui->deleteButton->setEnabled(true);
            ui->deleteButton->setVisible(true);
            deleteAction->setEnabled(true);
            ui->signMessage->setEnabled(false);
            ui->signMessage->setVisible(false);
            ui->verifyMessage->setEnabled(true);
            ui->verifyMessage->setVisible(true);
            break;
        case ReceivingTab:
            ui->deleteButton->setEnabled(false);
            ui->deleteButton->setVisible(false);
            deleteAction->setEnabled(false);
            ui->signMessage->setEnabled(true);
            ui->signMessage->setVisible(true);
            ui->verifyMessage->setEnabled(false);
            ui->verifyMessage->setVisible(false);
            break;
        }
        ui->copyToClipboard->setEnabled(true);
        ui->showQRCode->setEnabled(true);
    } else {
        ui->deleteButton->setEnabled(false);
        ui->showQRCode->setEnabled(false);
        ui->copyToClipboard->setEnabled(false);
        ui->signMessage->setEnabled(false);
        ui->verifyMessage->setEnabled(false);
    }
}

// In QDialog, accept, reject and the Escape key all end here. Returning early for ForEditing keeps
// Escape from hiding the page inside the main window.
void AddressBookPage::done(int retval)
{
    QTableView* table = ui->tableView;
    if (!table->selectionModel() || !table->model() || mode == ForEditing) return;

    const QModelIndexList indexes = table->selectionModel()->selectedRows(AddressTableModel::Address);
    for (const QModelIndex& index : indexes) returnValue = table->model()->data(index).toString();

    // Without a chosen address even OK counts as rejected. A cancel with a row selected fills
    // returnValue too, so a caller has to look at the result code.
    QDialog::done(returnValue.isEmpty() ? QDialog::Rejected : retval);
}

void AddressBookPage::exportClicked()
{
    const QString filename = GUIUtil::getSaveFileName(this, tr("Export Address Book Data"), QString(),
                                                      tr("Comma separated file (*.csv)"));
    if (filename.isNull()) return;

    CSVModelWriter writer(filename);
    // The proxy limits the export to this tab's rows, in the order shown.
    writer.setModel(proxyModel);
    // EditRole gives an unnamed row an empty label; DisplayRole would write the "(no label)"
    // placeholder.
    writer.addColumn("Label", AddressTableModel::Label, Qt::EditRole);
    writer.addColumn("Address", AddressTableModel::Address, Qt::EditRole);
    if (!writer.write())
        QMessageBox::critical(this, tr("Error exporting"), tr("Could not write to file %1.").arg(filename),
                              QMessageBox::Abort, QMessageBox::Abort);
}

void AddressBookPage::on_showQRCode_clicked()
{
    QTableView* table = ui->tableView;
    if (!table->selectionModel()) return;
    const QModelIndexList indexes = table->selectionModel()->selectedRows(AddressTableModel::Address);
    // One window per selected row. show() returns at once, so the dialogs live on the heap and
    // WA_DeleteOnClose frees each when it closes.
    for (const QModelIndex& index : indexes) {
        const QString address = index.data().toString();
        const QString label = index.sibling(index.row(), AddressTableModel::Label).data(Qt::EditRole).toString();
        auto* dialog = new QRCodeDialog(address, label, tab == ReceivingTab, this);
        if (optionsModel) dialog->setModel(optionsModel);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    }
}

void AddressBookPage::contextualMenu(const QPoint& point)
{
    const QModelIndex index = ui->tableView->indexAt(point);
    // indexAt works in viewport coordinates, while exec needs a screen position, hence the cursor.
    // A click below the last row opens no menu.
    if (index.isValid()) contextMenu->exec(QCursor::pos());
}

// Looking at begin alone is enough because the model inserts one row at a time.
void AddressBookPage::selectNewAddress(const QModelIndex& parent, int begin, int /*end*/)
{
    if (!proxyModel) return;
    const QModelIndex idx = proxyModel->mapFromSource(model->index(begin, AddressTableModel::Address, parent));
    // A row of the other type is filtered out by the proxy and maps to an invalid index.
    if (idx.isValid() && idx.data(Qt::EditRole).toString() == newAddressToSelect) {
        ui->tableView->setFocus();
        ui->tableView->selectRow(idx.row());
        newAddressToSelect.clear();
    }
}
