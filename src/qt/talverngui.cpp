/*
 * Builds the main window and binds it to the two models. The constructor first makes the actions,
 * then the menus, tool bars and tray menu that share them, then the pages, the status bar and the
 * connections between them. Because an action is one object wherever it appears, a change to its
 * icon or state shows in every place at once. The window starts without data: setClientModel and
 * then setWalletModel hand the models to the pages, show the current state and connect the signals
 * that keep it up to date.
 */
#include "qt/talverngui.h"

#include "qt/addressbookpage.h"
#include "qt/addresstablemodel.h"
#include "qt/clientmodel.h"
#include "qt/guiresources.h"
#include "qt/guiutil.h"
#include "qt/miningpage.h"
#include "qt/notificator.h"
#include "qt/optionsmodel.h"
#include "qt/overviewpage.h"
#include "qt/rpcconsole.h"
#include "qt/sendcoinsdialog.h"
#include "qt/signverifymessagedialog.h"
#include "qt/transactiontablemodel.h"
#include "qt/transactionview.h"
#include "qt/walletmodel.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The picker the message dialog opens for its address-book buttons: the address book as a modal
// picker on the tab.
QString PickAddress(QWidget* parent, AddressTableModel* table, SignVerifyMessageDialog::PickerTab tab)
{
    // Lives only for this call: exec runs its own event loop until the user chooses or cancels,
    // and the choice is read before the dialog is destroyed.
    AddressBookPage dlg(AddressBookPage::ForSending,
                        tab == SignVerifyMessageDialog::PickerTab::SendingTab ? AddressBookPage::SendingTab
                                                                              : AddressBookPage::ReceivingTab,
                        parent);
    dlg.setModel(table);
    // A cancelled picker gives the null string, which the caller can tell from a chosen address.
    if (dlg.exec() != QDialog::Accepted) return QString();
    return dlg.getReturnValue();
}

// The window's first size, widened where the tool bars need more.
constexpr int DEFAULT_WIDTH = 850;
constexpr int DEFAULT_HEIGHT = 550;
// Room beside each tool bar: the main window's layout puts a gap between bars in a row.
constexpr int TOOLBAR_SLACK = 8;

} // namespace

// The order of the steps matters: the menus, bars and tray menu take the action pointers that
// setUpActions fills in, and the later connections need the pages, the status bar and the console
// to exist.
TalvernGUI::TalvernGUI(QWidget* parent) : QMainWindow(parent)
{
    // Runs before the first icon is asked for by a path starting with ":", which Qt looks up among
    // the program's built-in resources.
    InitGuiResources();
    resize(DEFAULT_WIDTH, DEFAULT_HEIGHT);
    setWindowTitle(tr("Solvenar") + " - " + tr("Wallet"));
    QApplication::setWindowIcon(QIcon(":icons/talvern"));
    setWindowIcon(QIcon(":icons/talvern"));
    // Set before the bars and pages are made, so that the size hints summed up at the end are
    // measured in this font.
    QApplication::setFont(GUIUtil::windowFont());
    // Without this the window would get no drag and drop events, and dragEnterEvent and dropEvent
    // would not be called.
    setAcceptDrops(true);

    setUpActions();
    setUpMenus();
    setUpToolBars();
    setUpTrayIcon();

    pageOverview = new OverviewPage();
    pageMining = new MiningPage(this);
    pageHistory = new QWidget(this);
    QVBoxLayout* historyLayout = new QVBoxLayout();
    historyView = new TransactionView(this);
    historyLayout->addWidget(historyView);
    // Setting the layout also makes pageHistory the parent of historyView, which was created as a
    // child of the window.
    pageHistory->setLayout(historyLayout);
    // The address book and the receiving page are two objects of one class, told apart by the tab
    // given here; both later get the same address table.
    pageAddressBook = new AddressBookPage(AddressBookPage::ForEditing, AddressBookPage::SendingTab);
    pageReceive = new AddressBookPage(AddressBookPage::ForEditing, AddressBookPage::ReceivingTab);
    pageSend = new SendCoinsDialog(this);
    // A dialog of its own: it belongs to the window but is not put into the page stack.
    messageSigningWindow = new SignVerifyMessageDialog(this);
    messageSigningWindow->setAddressPicker(PickAddress);

    pageOverview->setObjectName("pageOverview");
    pageMining->setObjectName("pageMining");
    pageHistory->setObjectName("pageHistory");
    historyView->setObjectName("historyView");
    pageAddressBook->setObjectName("pageAddressBook");
    pageReceive->setObjectName("pageReceive");
    pageSend->setObjectName("pageSend");
    messageSigningWindow->setObjectName("messageSigningWindow");

    // The stack takes the pages made without a parent.
    pageStack = new QStackedWidget(this);
    pageStack->setObjectName("pageStack");
    pageStack->addWidget(pageOverview);
    pageStack->addWidget(pageMining);
    pageStack->addWidget(pageHistory);
    pageStack->addWidget(pageAddressBook);
    pageStack->addWidget(pageReceive);
    pageStack->addWidget(pageSend);
    setCentralWidget(pageStack);

    // Needed before a model is bound, since binding shows the connection, block, mining and
    // encryption state in the status bar.
    setUpStatusBar();

    connect(pageOverview, SIGNAL(transactionClicked(QModelIndex)), this, SLOT(gotoHistoryPage()));
    // Slots run in the order in which they were connected, so the history page is already in front
    // when the clicked transaction is given the focus there.
    connect(pageOverview, SIGNAL(transactionClicked(QModelIndex)), historyView,
            SLOT(focusTransaction(QModelIndex)));
    connect(historyView, SIGNAL(doubleClicked(QModelIndex)), historyView, SLOT(showDetails()));

    debugWindow = new RPCConsole(this);
    debugWindow->setObjectName("debugWindow");
    // Connected here and not with the other actions, because the console does not exist yet when
    // setUpActions runs.
    connect(actDebugWindow, SIGNAL(triggered()), debugWindow, SLOT(show()));

    // Signing needs an address of one's own and verifying usually concerns somebody else's, so the
    // sending page leads to the verify tab and the receiving page to the sign tab.
    connect(pageAddressBook, SIGNAL(verifyMessage(QString)), this, SLOT(gotoVerifyMessageTab(QString)));
    connect(pageReceive, SIGNAL(signMessage(QString)), this, SLOT(gotoSignMessageTab(QString)));

    // Selects the starting page only now that the stack holds the pages and the page actions
    // exist.
    gotoOverviewPage();

    // Wide enough that no tool bar button hides behind the bar's extension arrow in the language
    // of the texts (the French and Spanish names are longer than the English ones).
    int nToolBarsWidth = 0;
    // Adds up the bars as if they stood side by side in one row. The search is recursive, so a
    // tool bar inside a child widget would count too.
    for (QToolBar* bar : findChildren<QToolBar*>())
        nToolBarsWidth += bar->sizeHint().width() + TOOLBAR_SLACK;
    // Replaces the size set at the start. Bars of 600 and 300 pixels need 608 + 308 = 916, so the
    // window becomes 916 wide; bars that need 700 leave it at 850.
    resize(std::max(DEFAULT_WIDTH, nToolBarsWidth), DEFAULT_HEIGHT);
}

TalvernGUI::~TalvernGUI()
{
    // Runs while the icon still exists: as a child of the window it is deleted only later, by the
    // base class destructor.
    if (systemTrayIcon) systemTrayIcon->hide();
}

// Creates the actions as children of the window and connects them. It must run before the other
// set-up steps, which add these pointers to their menus and bars.
void TalvernGUI::setUpActions()
{
    pageActionGroup = new QActionGroup(this);
    // Checking one page action unchecks the one checked before, so the tool bar marks a single
    // current page.
    pageActionGroup->setExclusive(true);

    // One action with its texts and icon; every one is named after its member for lookups.
    auto make = [this](const char* name, const QString& text, const char* icon, const QString& toolTip) {
        // A null icon path gives an action with text only, as for the toolkit's about box.
        QAction* action = icon ? new QAction(QIcon(icon), text, this) : new QAction(text, this);
        action->setObjectName(name);
        action->setToolTip(toolTip);
        return action;
    };
    auto makePage = [&](const char* name, const QString& text, const char* icon, const QString& toolTip,
                        const QKeySequence& shortcut, bool checkable) {
        QAction* action = make(name, text, icon, toolTip);
        // An empty sequence means no shortcut, as for mining and the two message actions.
        if (!shortcut.isEmpty()) action->setShortcut(shortcut);
        action->setCheckable(checkable);
        pageActionGroup->addAction(action);
        return action;
    };

    // The shortcuts count along the tabs tool bar and not in the order of creation here: overview
    // is Alt+1, send Alt+2, receive Alt+3, history Alt+4 and the address book Alt+5.
    actShowOverview =
        makePage("actShowOverview", tr("&Tolemar"), ":/icons/overview", tr("Show general overview of wallet"),
                 QKeySequence(Qt::ALT | Qt::Key_1), true);
    actShowMining =
        makePage("actShowMining", tr("&Mining"), ":/icons/mining", tr("Mining config"), QKeySequence(), true);
    actShowHistory = makePage("actShowHistory", tr("&Transactions"), ":/icons/history",
                              tr("Browse transaction history"), QKeySequence(Qt::ALT | Qt::Key_4), true);
    actShowAddressBook =
        makePage("actShowAddressBook", tr("&Kolt Book"), ":/icons/address-book",
                 tr("Edit the list of stored addresses and labels"), QKeySequence(Qt::ALT | Qt::Key_5), true);
    actShowReceive = makePage("actShowReceive", tr("&Your Addresses"), ":/icons/receiving_addresses",
                              tr("Show the list of addresses for receiving payments"),
                              QKeySequence(Qt::ALT | Qt::Key_3), true);
    actShowSend = makePage("actShowSend", tr("&Send KOLT"), ":/icons/send",
                           tr("Send coins to a Solvenar address"), QKeySequence(Qt::ALT | Qt::Key_2), true);
    // In the group although they are not checkable.
    actSignMessage = makePage("actSignMessage", tr("Sign &message..."), ":/icons/edit",
                              tr("Sign a message to prove you own a Talvern address"), QKeySequence(), false);
    actVerifyMessage =
        makePage("actVerifyMessage", tr("&Verify message..."), ":/icons/transaction_0",
                 tr("Verify a message to ensure it was signed with a specified Solvenar address"),
                 QKeySequence(), false);

    // A page action first restores the window, then switches; the mining action only switches.
    connect(actShowOverview, SIGNAL(triggered()), this, SLOT(showNormalIfMinimized()));
    connect(actShowOverview, SIGNAL(triggered()), this, SLOT(gotoOverviewPage()));
    connect(actShowMining, SIGNAL(triggered()), this, SLOT(gotoMiningPage()));
    // The signal is named without its checked argument, so the slot runs with its default false
    // and only brings the window forward. Passing the checked state on would turn it into
    // fToggleHidden and could hide the window.
    connect(actShowHistory, SIGNAL(triggered()), this, SLOT(showNormalIfMinimized()));
    connect(actShowHistory, SIGNAL(triggered()), this, SLOT(gotoHistoryPage()));
    connect(actShowAddressBook, SIGNAL(triggered()), this, SLOT(showNormalIfMinimized()));
    connect(actShowAddressBook, SIGNAL(triggered()), this, SLOT(gotoAddressBookPage()));
    connect(actShowReceive, SIGNAL(triggered()), this, SLOT(showNormalIfMinimized()));
    connect(actShowReceive, SIGNAL(triggered()), this, SLOT(gotoReceiveCoinsPage()));
    connect(actShowSend, SIGNAL(triggered()), this, SLOT(showNormalIfMinimized()));
    connect(actShowSend, SIGNAL(triggered()), this, SLOT(gotoSendCoinsPage()));
    connect(actSignMessage, SIGNAL(triggered()), this, SLOT(showNormalIfMinimized()));
    // The form without an argument uses the default empty address, so the tab opens with none
    // filled in; the address pages use the other form and pass one.
    connect(actSignMessage, SIGNAL(triggered()), this, SLOT(gotoSignMessageTab()));
    connect(actVerifyMessage, SIGNAL(triggered()), this, SLOT(showNormalIfMinimized()));
    connect(actVerifyMessage, SIGNAL(triggered()), this, SLOT(gotoVerifyMessageTab()));

    actQuit = make("actQuit", tr("E&xit"), ":/icons/quit", tr("Quit application"));
    actQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // The menu roles matter on macOS, where Qt moves such entries into the application menu;
    // elsewhere they stay in the menu they were added to.
    actQuit->setMenuRole(QAction::QuitRole);
    actAbout =
        make("actAbout", tr("&About Solvenar"), ":/icons/talvern", tr("Show information about Solvenar"));
    actAbout->setMenuRole(QAction::AboutRole);
    actAboutToolkit = make("actAboutToolkit", tr("About &Qt"), nullptr, tr("Show information about Qt"));
    actAboutToolkit->setMenuRole(QAction::AboutQtRole);
    actOptions = make("actOptions", tr("&Options..."), ":/icons/options",
                      tr("Modify configuration options for Solvenar"));
    actOptions->setMenuRole(QAction::PreferencesRole);
    actShowHide = make("actShowHide", tr("Show/Hide &Solvenar"), ":/icons/talvern",
                       tr("Show or hide the Solvenar window"));
    actExport = make("actExport", tr("&Export..."), ":/icons/export",
                     tr("Export the data in the current tab to a file"));
    actEncryptWallet = make("actEncryptWallet", tr("&Encrypt Wallet..."), ":/icons/lock_closed",
                            tr("Encrypt or decrypt wallet"));
    // The check mark stands for an encrypted wallet, so this entry both shows a state and starts
    // an operation.
    actEncryptWallet->setCheckable(true);
    actBackupWallet = make("actBackupWallet", tr("&Backup Wallet..."), ":/icons/filesave",
                           tr("Backup wallet to another location"));
    actChangePassphrase = make("actChangePassphrase", tr("&Change Passphrase..."), ":/icons/key",
                               tr("Change the passphrase used for wallet encryption"));
    actDebugWindow = make("actDebugWindow", tr("&Debug window"), ":/icons/debugwindow",
                          tr("Open debugging and diagnostic console"));

    connect(actQuit, SIGNAL(triggered()), qApp, SLOT(quit()));
    connect(actOptions, SIGNAL(triggered()), this, SLOT(optionsClicked()));
    connect(actAbout, SIGNAL(triggered()), this, SLOT(aboutClicked()));
    connect(actAboutToolkit, SIGNAL(triggered()), qApp, SLOT(aboutQt()));
    connect(actShowHide, SIGNAL(triggered()), this, SLOT(toggleHidden()));
    // The one action here that passes its state: Qt flips the check mark first and then sends the
    // new value, so ticking the entry calls the slot with true and unticking it with false.
    connect(actEncryptWallet, SIGNAL(triggered(bool)), this, SLOT(encryptWallet(bool)));
    connect(actBackupWallet, SIGNAL(triggered()), this, SLOT(backupWallet()));
    connect(actChangePassphrase, SIGNAL(triggered()), this, SLOT(changePassphrase()));
}

// Only arranges actions that exist already; the menus belong to the menu bar and do not own the
// actions.
void TalvernGUI::setUpMenus()
{
    windowMenuBar = menuBar();

    QMenu* file = windowMenuBar->addMenu(tr("&File"));
    file->addAction(actBackupWallet);
    file->addAction(actExport);
    file->addAction(actSignMessage);
    file->addAction(actVerifyMessage);
    file->addSeparator();
    file->addAction(actQuit);

    QMenu* settings = windowMenuBar->addMenu(tr("&Settings"));
    settings->addAction(actEncryptWallet);
    settings->addAction(actChangePassphrase);
    settings->addSeparator();
    settings->addAction(actOptions);

    QMenu* help = windowMenuBar->addMenu(tr("&Help"));
    help->addAction(actDebugWindow);
    help->addSeparator();
    help->addAction(actAbout);
    help->addAction(actAboutToolkit);
}

// The constructor finds these bars again by their type to work out the window's width, so a bar
// added here is counted without further change.
void TalvernGUI::setUpToolBars()
{
    QToolBar* tabs = addToolBar(tr("Tabs toolbar"));
    tabs->setObjectName("tabsToolBar");
    tabs->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // This order is the one the Alt+1 to Alt+5 shortcuts follow; mining comes last and has none.
    tabs->addAction(actShowOverview);
    tabs->addAction(actShowSend);
    tabs->addAction(actShowReceive);
    tabs->addAction(actShowHistory);
    tabs->addAction(actShowAddressBook);
    tabs->addAction(actShowMining);

    QToolBar* actions = addToolBar(tr("Actions toolbar"));
    actions->setObjectName("actionsToolBar");
    actions->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    actions->addAction(actExport);
}

// Makes the tray icon, its menu and the sender of notices. The icon object exists even where no
// tray is available, so later code can set its icon and tool tip all the same.
void TalvernGUI::setUpTrayIcon()
{
    systemTrayIcon = new QSystemTrayIcon(this);
    systemTrayIcon->setObjectName("systemTrayIcon");
    // The tray icon does not take ownership of its context menu, so the window is made the parent
    // and deletes it.
    systemTrayMenu = new QMenu(this);
    systemTrayMenu->setObjectName("systemTrayMenu");
    systemTrayIcon->setContextMenu(systemTrayMenu);
    systemTrayIcon->setToolTip(tr("Solvenar client"));
    systemTrayIcon->setIcon(QIcon(":/icons/toolbar"));
    connect(systemTrayIcon, SIGNAL(activated(QSystemTrayIcon::ActivationReason)), this,
            SLOT(trayIconActivated(QSystemTrayIcon::ActivationReason)));
    // A desktop without a tray area keeps the object; showing it there would only warn.
    if (QSystemTrayIcon::isSystemTrayAvailable()) systemTrayIcon->show();

    // The menu may be filled after it was handed over, since the icon keeps a pointer to this same
    // object.
    systemTrayMenu->addAction(actShowHide);
    systemTrayMenu->addSeparator();
    systemTrayMenu->addAction(actShowSend);
    systemTrayMenu->addAction(actShowReceive);
    systemTrayMenu->addSeparator();
    systemTrayMenu->addAction(actSignMessage);
    systemTrayMenu->addAction(actVerifyMessage);
    systemTrayMenu->addSeparator();
    systemTrayMenu->addAction(actOptions);
    systemTrayMenu->addAction(actDebugWindow);
    systemTrayMenu->addSeparator();
    systemTrayMenu->addAction(actQuit);

    // Needs the tray icon made above. As a member the notificator is destroyed before the window's
    // child objects, so the icon it was given outlives it.
    noticeSender = std::make_unique<Notificator>(systemTrayIcon, nullptr);
}

void TalvernGUI::setNotificator(std::unique_ptr<Notificator> notificator)
{
    // The previous notificator is destroyed by this assignment.
    noticeSender = std::move(notificator);
}

void TalvernGUI::setClock(Clock clockIn)
{
    clock = std::move(clockIn);
}

// Each state is first read from the model and shown, then kept current by a signal; without the
// first call the status bar would say nothing until the next change.
void TalvernGUI::setClientModel(ClientModel* clientModel)
{
    // Stored before the test, so that null really detaches the model.
    boundClientModel = clientModel;
    if (!clientModel) return;

    if (clientModel->isTestNet()) {
        // The mark is added to the title the constructor set: "Solvenar - Wallet" becomes
        // "Solvenar - Wallet [testnet]" in English.
        setWindowTitle(windowTitle() + " " + tr("[testnet]"));
        QApplication::setWindowIcon(QIcon(":icons/talvern_testnet"));
        setWindowIcon(QIcon(":icons/talvern_testnet"));
        if (systemTrayIcon) {
            systemTrayIcon->setToolTip(tr("Solvenar client") + " " + tr("[testnet]"));
            systemTrayIcon->setIcon(QIcon(":/icons/toolbar_testnet"));
            // This changes the entry in the tray menu, which shares the action.
            actShowHide->setIcon(QIcon(":/icons/toolbar_testnet"));
        }
        actAbout->setIcon(QIcon(":/icons/toolbar_testnet"));
    }

    setNumConnections(clientModel->getNumConnections());
    connect(clientModel, SIGNAL(numConnectionsChanged(int)), this, SLOT(setNumConnections(int)));
    setNumBlocks(clientModel->getNumBlocks(), clientModel->getNumBlocksOfPeers());
    connect(clientModel, SIGNAL(numBlocksChanged(int, int)), this, SLOT(setNumBlocks(int, int)));
    // The miner state is not asked from the model: it is shown as idle until the first
    // miningChanged arrives.
    setMining(false, 0);
    connect(clientModel, SIGNAL(miningChanged(bool, int)), this, SLOT(setMining(bool, int)));
    connect(clientModel, SIGNAL(error(QString, QString, bool)), this, SLOT(error(QString, QString, bool)));

    debugWindow->setClientModel(clientModel);
    // Both address pages take their options from the client model, while their addresses come
    // later with the wallet model.
    pageAddressBook->setOptionsModel(clientModel->getOptionsModel());
    pageReceive->setOptionsModel(clientModel->getOptionsModel());
}

void TalvernGUI::stopDebugConsole()
{
    if (debugWindow) debugWindow->stopCommandThread();
}

void TalvernGUI::setWalletModel(WalletModel* walletModel)
{
    boundWalletModel = walletModel;
    if (!walletModel) return;

    // Connected before the pages get the model, so that an error reported while they bind is
    // already shown.
    connect(walletModel, SIGNAL(error(QString, QString, bool)), this, SLOT(error(QString, QString, bool)));

    historyView->setModel(walletModel);
    pageOverview->setModel(walletModel);
    // Both pages work on one table, so an address edited on either is the same entry for the
    // other.
    pageAddressBook->setModel(walletModel->getAddressTableModel());
    pageReceive->setModel(walletModel->getAddressTableModel());
    pageSend->setModel(walletModel);
    messageSigningWindow->setModel(walletModel);
    // The mining page needs the client model, not the wallet's. If setClientModel had not run yet,
    // it would get null here.
    pageMining->setModel(boundClientModel);

    // Brings the lock icon and the actions in line with the wallet at once; the signal connected
    // next reports only later changes.
    setEncryptionStatus(walletModel->getEncryptionStatus());
    connect(walletModel, SIGNAL(encryptionStatusChanged(int)), this, SLOT(setEncryptionStatus(int)));

    // Only rows inserted from now on lead to notices; transactions already in the table when the
    // model is bound do not.
    connect(walletModel->getTransactionTableModel(), SIGNAL(rowsInserted(QModelIndex, int, int)), this,
            SLOT(incomingTransaction(QModelIndex, int, int)));
    // Direct: the operation that asks waits while the dialog is open.
    connect(walletModel, SIGNAL(requireUnlock()), this, SLOT(unlockWallet()), Qt::DirectConnection);
}
