#ifndef SOLVENAR_QT_TALVERNGUI_H
#define SOLVENAR_QT_TALVERNGUI_H

// The application's one main window: the six wallet pages in a stack, the actions that switch
// between them and start the wallet operations, the menus, two tool bars, the tray icon, the status
// bar and the desktop notices.
//
// Everything here runs on the GUI thread. The core reaches the window only through the slots
// error, askFee and handleURI, invoked by name from the core-signal handlers with a queued or a
// blocking queued connection (a direct one on the GUI thread), and through the models' queued
// signals.

#include <QDateTime>
#include <QMainWindow>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class AddressBookPage;
class ClientModel;
class MiningPage;
class Notificator;
class OverviewPage;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMenuBar;
class QModelIndex;
class QMovie;
class QProgressBar;
class QStackedWidget;
class RPCConsole;
class SendCoinsDialog;
class SignVerifyMessageDialog;
class TransactionView;
class WalletModel;

class TalvernGUI : public QMainWindow
{
    Q_OBJECT

public:
    // The local date and time that block ages are measured against.
    typedef std::function<QDateTime()> Clock;

    explicit TalvernGUI(QWidget* parent = nullptr);
    // Hides the tray icon first, so it leaves the tray at once.
    ~TalvernGUI() override;
    TalvernGUI(const TalvernGUI&) = delete;
    TalvernGUI& operator=(const TalvernGUI&) = delete;

    // Attach a model (not owned); null only clears the pointer and leaves the connections, which
    // end with the model object. The client model comes first: the wallet binding hands it to the
    // mining page.
    void setClientModel(ClientModel* clientModel);
    void setWalletModel(WalletModel* walletModel);

    // Stops the debug console's command thread and waits for a command still running; commands
    // queued or entered later never run. Called before the node shuts down.
    void stopDebugConsole();

    // Replaces the notificator the notices go through (tests hand in one over their own tray).
    void setNotificator(std::unique_ptr<Notificator> notificator);
    // Replaces the clock of the block age (tests); an empty clock goes back to the wall clock.
    void setClock(Clock clock);

public slots:
    // Status bar: the connection icon and its tool tip.
    void setNumConnections(int count);
    // Status bar: the download label and bar, the blocks icon and the shared sync tool tip.
    void setNumBlocks(int count, int countOfPeers);
    // Status bar: the miner icon and its tool tip; hashrate in hashes per second.
    void setMining(bool mining, int hashrate);
    // Status bar and actions: a WalletModel::EncryptionStatus value; others change nothing.
    void setEncryptionStatus(int status);

    // Modal: a critical message box that waits to be closed; else a critical notice.
    void error(const QString& title, const QString& message, bool modal);
    // Asks whether to pay the fee; the answer (Yes) goes to *payFee.
    void askFee(qint64 nFeeRequired, bool* payFee);
    // A payment URI: fills the send page and shows it, or warns that it does not parse.
    void handleURI(QString strURI);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* e) override;

private slots:
    void gotoOverviewPage();
    void gotoMiningPage();
    void gotoHistoryPage();
    void gotoAddressBookPage();
    void gotoReceiveCoinsPage();
    void gotoSendCoinsPage();
    // Show the message dialog on its tab, with the address filled in when one is given.
    void gotoSignMessageTab(QString addr = QString());
    void gotoVerifyMessageTab(QString addr = QString());

    void optionsClicked();
    void aboutClicked();
    // A single click on the tray icon shows or hides the window; other activations do nothing.
    void trayIconActivated(QSystemTrayIcon::ActivationReason reason);
    // A notice for the first row of an insertion into the transaction table.
    void incomingTransaction(const QModelIndex& parent, int start, int end);

    void encryptWallet(bool status);
    void backupWallet();
    void changePassphrase();
    // Asks the passphrase of a locked wallet; connected directly to the model's requireUnlock.
    void unlockWallet();

    // Brings a hidden, minimised or covered window to the front; with fToggleHidden, hides a
    // visible uncovered one.
    void showNormalIfMinimized(bool fToggleHidden = false);
    void toggleHidden();

private:
    void setUpActions();
    void setUpMenus();
    void setUpToolBars();
    void setUpTrayIcon();
    void setUpStatusBar();
    // Checks the page action, shows the page and binds the export action to exporter (disabled
    // without one).
    void showPage(QAction* action, QWidget* page, QObject* exporter);
    // The age text of a block age in seconds ("%n minute(s) ago" ...); empty at 0 or below.
    QString blockAgeText(qint64 secs) const;
    // Whether the tray icon is in the tray: the only way back to a window hidden to it.
    bool trayIconShown() const;
    // A 16 by 16 pixmap of the icon at the resource path.
    static QPixmap statusIcon(const QString& path);

    ClientModel* boundClientModel = nullptr;
    WalletModel* boundWalletModel = nullptr;

    QStackedWidget* pageStack = nullptr;
    OverviewPage* pageOverview = nullptr;
    MiningPage* pageMining = nullptr;
    QWidget* pageHistory = nullptr;
    AddressBookPage* pageAddressBook = nullptr;
    AddressBookPage* pageReceive = nullptr;
    SendCoinsDialog* pageSend = nullptr;
    TransactionView* historyView = nullptr;
    SignVerifyMessageDialog* messageSigningWindow = nullptr;
    RPCConsole* debugWindow = nullptr;

    QLabel* lockStateIcon = nullptr;
    QLabel* minerStateIcon = nullptr;
    QLabel* peerCountIcon = nullptr;
    QLabel* chainStateIcon = nullptr;
    QLabel* syncTextLabel = nullptr;
    QProgressBar* syncProgressBar = nullptr;
    QMovie* catchingUpAnimation = nullptr;

    QMenuBar* windowMenuBar = nullptr;
    QActionGroup* pageActionGroup = nullptr;
    QAction* actShowOverview = nullptr;
    QAction* actShowMining = nullptr;
    QAction* actShowHistory = nullptr;
    QAction* actShowAddressBook = nullptr;
    QAction* actShowReceive = nullptr;
    QAction* actShowSend = nullptr;
    QAction* actSignMessage = nullptr;
    QAction* actVerifyMessage = nullptr;
    QAction* actQuit = nullptr;
    QAction* actAbout = nullptr;
    QAction* actAboutToolkit = nullptr;
    QAction* actOptions = nullptr;
    QAction* actShowHide = nullptr;
    QAction* actExport = nullptr;
    QAction* actEncryptWallet = nullptr;
    QAction* actBackupWallet = nullptr;
    QAction* actChangePassphrase = nullptr;
    QAction* actDebugWindow = nullptr;

    QSystemTrayIcon* systemTrayIcon = nullptr;
    QMenu* systemTrayMenu = nullptr;
    // Made without a parent widget (its fallback box has none), so owned here.
    std::unique_ptr<Notificator> noticeSender;

    Clock clock;
};

#endif // SOLVENAR_QT_TALVERNGUI_H
