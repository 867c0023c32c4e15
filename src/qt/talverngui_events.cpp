// The main window's reactions: page switching with the export action bound to the current page,
// the dialogs, hiding to and restoring from the tray, closing, dropped and handed-off payment URIs,
// the fee question, error display, transaction notices and the wallet's encryption and backup.

#include "qt/talverngui.h"

#include "qt/aboutdialog.h"
#include "qt/addressbookpage.h"
#include "qt/askpassphrasedialog.h"
#include "qt/clientmodel.h"
#include "qt/guiutil.h"
#include "qt/miningpage.h"
#include "qt/notificator.h"
#include "qt/optionsdialog.h"
#include "qt/optionsmodel.h"
#include "qt/overviewpage.h"
#include "qt/savefiledialog.h"
#include "qt/sendcoinsdialog.h"
#include "qt/signverifymessagedialog.h"
#include "qt/talvernunits.h"
#include "qt/transactiontablemodel.h"
#include "qt/transactionview.h"
#include "qt/walletmodel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

// The export action is shared by the pages, so it is rewired on each switch. A null exporter means
// the page has nothing to export: the action is greyed out and left without a receiver.
void TalvernGUI::showPage(QAction* action, QWidget* page, QObject* exporter)
{
    action->setChecked(true);
    pageStack->setCurrentWidget(page);
    actExport->setEnabled(exporter != nullptr);
    // The null receiver and slot drop each connection of triggered, wherever it was made. Without
    // this step a click would also export pages visited earlier, and coming back to a page would
    // connect it a second time and export twice.
    disconnect(actExport, &QAction::triggered, nullptr, nullptr);
    // The string form of connect finds exportClicked() at run time, which lets exporter be a plain
    // QObject pointer. An object without that slot still compiles; the connection then fails with
    // a run-time warning and the click does nothing.
    if (exporter) connect(actExport, SIGNAL(triggered()), exporter, SLOT(exportClicked()));
}

void TalvernGUI::gotoOverviewPage()
{
    showPage(actShowOverview, pageOverview, nullptr);
}

void TalvernGUI::gotoMiningPage()
{
    showPage(actShowMining, pageMining, nullptr);
}

void TalvernGUI::gotoHistoryPage()
{
    // The exporter here is historyView, not the page itself, while the address book and receive
    // pages export themselves.
    showPage(actShowHistory, pageHistory, historyView);
}

void TalvernGUI::gotoAddressBookPage()
{
    showPage(actShowAddressBook, pageAddressBook, pageAddressBook);
}

void TalvernGUI::gotoReceiveCoinsPage()
{
    showPage(actShowReceive, pageReceive, pageReceive);
}

void TalvernGUI::gotoSendCoinsPage()
{
    showPage(actShowSend, pageSend, nullptr);
}

// An empty addr opens the tab without calling setAddress_SM, so this method then changes no
// address in the window.
void TalvernGUI::gotoSignMessageTab(QString addr)
{
    messageSigningWindow->showTab_SM(true);
    if (!addr.isEmpty()) messageSigningWindow->setAddress_SM(addr);
}

void TalvernGUI::gotoVerifyMessageTab(QString addr)
{
    messageSigningWindow->showTab_VM(true);
    if (!addr.isEmpty()) messageSigningWindow->setAddress_VM(addr);
}

void TalvernGUI::optionsClicked()
{
    // The options model is reached through the client model and either may be missing. The click
    // then does nothing.
    if (!boundClientModel || !boundClientModel->getOptionsModel()) return;
    OptionsDialog dlg;
    dlg.setModel(boundClientModel->getOptionsModel());
    // exec() runs its own event loop and returns when the dialog closes, so a dialog on the stack
    // lives long enough.
    dlg.exec();
}

void TalvernGUI::aboutClicked()
{
    AboutDialog dlg;
    dlg.setModel(boundClientModel);
    dlg.exec();
}

// Brings the window to the front, whatever state it is in. The tests are a chain and the first
// match wins, so the toggle is reached only by a window that is shown, not minimized and not
// covered. A tray click on a window behind others therefore raises it, and a second click hides
// it.
void TalvernGUI::showNormalIfMinimized(bool fToggleHidden)
{
    if (isHidden()) {
        show();
        activateWindow();
    } else if (isMinimized()) {
        showNormal();
        activateWindow();
    } else if (GUIUtil::isWindowCovered(this)) {
        raise();
        activateWindow();
    } else if (fToggleHidden) {
        hide();
    }
}

void TalvernGUI::toggleHidden()
{
    showNormalIfMinimized(true);
}

// Only a plain click counts; double click, middle click and the context-menu request are ignored.
// The click goes through the action, so tray and menu share whatever the action is bound to.
void TalvernGUI::trayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger) actShowHide->trigger();
}

// The icon may not exist at all, hence the null test first. changeEvent and closeEvent ask this
// before they let the window disappear.
bool TalvernGUI::trayIconShown() const
{
    return systemTrayIcon && systemTrayIcon->isVisible();
}

void TalvernGUI::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange) return;
    if (!boundClientModel || !boundClientModel->getOptionsModel()) return;
    // Without a tray icon a hidden window could never be brought back.
    if (!boundClientModel->getOptionsModel()->getMinimizeToTray() || !trayIconShown()) return;
    // The cast is valid because other event types have returned above.
    QWindowStateChangeEvent* stateEvent = static_cast<QWindowStateChangeEvent*>(e);
    // Only the step into the minimized state counts. Going from maximized to minimized hides the
    // window; restoring it, or a further state change while it is already minimized, does not.
    if (!(stateEvent->oldState() & Qt::WindowMinimized) && isMinimized()) {
        // Hiding inside the state change would leave the window half minimised.
        QTimer::singleShot(0, this, SLOT(hide()));
        e->ignore();
    }
}

// Either tray option keeps the program running, but only while the tray icon is visible. With no
// options model the quit decision is skipped and just the base class handles the event.
void TalvernGUI::closeEvent(QCloseEvent* event)
{
    if (boundClientModel && boundClientModel->getOptionsModel()) {
        OptionsModel* options = boundClientModel->getOptionsModel();
        // Without a tray icon, closing only to hide would leave a program nobody can reach.
        const bool fKeepRunning =
            trayIconShown() && (options->getMinimizeToTray() || options->getMinimizeOnClose());
        // quit() returns here, so the base class still gets the event afterwards.
        if (!fKeepRunning) QApplication::quit();
    }
    QMainWindow::closeEvent(event);
}

void TalvernGUI::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt delivers the drop only when the drag was accepted, so this is what lets dropEvent run for
    // links and keeps out other data.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// A drop may carry several links and each is offered to the send page. One good link is enough: of
// three with one valid, the send page opens and the other two are passed over silently. The
// warning appears only when the count stays at zero.
void TalvernGUI::dropEvent(QDropEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        int nValidUrisFound = 0;
        for (const QUrl& uri : event->mimeData()->urls()) {
            if (pageSend->handleURI(uri.toString())) nValidUrisFound++;
        }
        if (nValidUrisFound)
            gotoSendCoinsPage();
        else
            noticeSender->notify(
                Notificator::Warning, tr("URI handling"),
                tr("URI can not be parsed! This can be caused by an invalid Solvenar address or "
                   "malformed URI parameters."));
    }
    event->acceptProposedAction();
}

void TalvernGUI::handleURI(QString strURI)
{
    // The window is brought up only for a URI the send page accepted; a bad one leaves the window
    // as it is and raises a notice.
    if (pageSend->handleURI(strURI)) {
        showNormalIfMinimized();
        gotoSendCoinsPage();
    } else {
        noticeSender->notify(Notificator::Warning, tr("URI handling"),
                             tr("URI can not be parsed! This can be caused by an invalid Solvenar address or "
                                "malformed URI parameters."));
    }
}

void TalvernGUI::error(const QString& title, const QString& message, bool modal)
{
    // The modal form blocks until the user confirms it; the other form goes out as a notice.
    if (modal)
        QMessageBox::critical(this, title, message, QMessageBox::Ok, QMessageBox::Ok);
    else
        noticeSender->notify(Notificator::Critical, title, message);
}

// The answer goes back through payFee, which is written only after the user has replied. The
// pointer must stay valid until then, so a caller on another thread has to wait for this slot to
// finish.
void TalvernGUI::askFee(qint64 nFeeRequired, bool* payFee)
{
    const QString strMessage =
        tr("This transaction is over the size limit.  You can still send it for a fee of %1, which goes to "
           "the nodes "
           "that process your transaction and helps to support the network.  Do you want to pay the fee?")
            .arg(TalvernUnits::formatWithUnit(TalvernUnits::KOLT, nFeeRequired));
    // Yes is the default button, so the Enter key agrees to the fee. Escape or closing the box
    // counts as Cancel and yields false.
    QMessageBox::StandardButton retval =
        QMessageBox::question(this, tr("Confirm transaction fee"), strMessage,
                              QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes);
    if (payFee) *payFee = (retval == QMessageBox::Yes);
}

// Only the first inserted row is read. A batch of several rows gives one notice, for the row at
// start.
void TalvernGUI::incomingTransaction(const QModelIndex& parent, int start, int /*end*/)
{
    if (!boundWalletModel || !boundClientModel) return;
    TransactionTableModel* ttm = boundWalletModel->getTransactionTableModel();
    // The edit role supplies a number instead of display text. Its sign picks the title below,
    // where zero counts as incoming.
    const qint64 amount =
        ttm->index(start, TransactionTableModel::Amount, parent).data(Qt::EditRole).toLongLong();
    // While the chain is first being downloaded, old transactions arrive in bulk and would flood
    // the user with notices.
    if (boundClientModel->isInitialSync()) return;

    const QString date = ttm->index(start, TransactionTableModel::Date, parent).data().toString();
    const QString type = ttm->index(start, TransactionTableModel::Type, parent).data().toString();
    const QModelIndex addressIndex = ttm->index(start, TransactionTableModel::ToAddress, parent);
    const QString address = addressIndex.data().toString();
    const QIcon icon = qvariant_cast<QIcon>(addressIndex.data(Qt::DecorationRole));
    const int unit = boundWalletModel->getOptionsModel()->getDisplayUnit();

    noticeSender->notify(Notificator::Information,
                         amount < 0 ? tr("Sent transaction") : tr("Incoming transaction"),
                         tr("Date: %1\n"
                            "Amount: %2\n"
                            "Type: %3\n"
                            "Address: %4\n")
                             .arg(date)
                             .arg(TalvernUnits::formatWithUnit(unit, amount, true))
                             .arg(type)
                             .arg(address),
                         icon, 10000);
}

void TalvernGUI::encryptWallet(bool status)
{
    if (!boundWalletModel) return;
    // status picks the direction: true asks for a new passphrase to encrypt, false to decrypt.
    AskPassphraseDialog dlg(status ? AskPassphraseDialog::Encrypt : AskPassphraseDialog::Decrypt, this);
    dlg.setModel(boundWalletModel);
    dlg.exec();
    // Also clears the action's check mark when the user cancelled.
    setEncryptionStatus(boundWalletModel->getEncryptionStatus());
}

void TalvernGUI::changePassphrase()
{
    if (!boundWalletModel) return;
    AskPassphraseDialog dlg(AskPassphraseDialog::ChangePass, this);
    dlg.setModel(boundWalletModel);
    dlg.exec();
}

void TalvernGUI::unlockWallet()
{
    // Only a locked wallet needs the dialog; an unencrypted or already unlocked one returns at
    // once.
    if (!boundWalletModel || boundWalletModel->getEncryptionStatus() != WalletModel::Locked) return;
    AskPassphraseDialog dlg(AskPassphraseDialog::Unlock, this);
    dlg.setModel(boundWalletModel);
    dlg.exec();
}

void TalvernGUI::backupWallet()
{
    const QString filename =
        GUIUtil::getSaveFileName(this, tr("Backup Wallet"), GUIUtil::defaultSaveFolder(), tr("Wallet Data (*.dat)"));
    // An empty name means the user cancelled, which is no error and gets no message.
    if (filename.isEmpty()) return;
    // A missing wallet counts as a failed backup, so the user is told instead of believing that a
    // file was written.
    if (!boundWalletModel || !boundWalletModel->backupWallet(filename)) {
        QMessageBox::warning(this, tr("Backup Failed"),
                             tr("There was an error trying to save the wallet data to the new location."),
                             QMessageBox::Ok, QMessageBox::NoButton);
    }
}
