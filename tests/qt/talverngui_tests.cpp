// The main window over a real wallet on the fixture chain: the action table, menus, tool bars and
// tray menu; page switching with the export action following the page; the status bar's icons and
// tool tips; the encryption actions in each wallet state; the fee question, errors, payment URIs
// (handed off and dropped), transaction notices, backup and the tray and close behaviour.
#include "guitestenv.h"
#include "guiwallettest.h"
#include "modaldialogdriver.h"
#include "savefilename.h"

#include "net/netstate.h"
#include "net/peernode.h"
#include "chain/chainstate.h"
#include "chain/status.h"
#include "qt/clientmodel.h"
#include "qt/coresignalhandlers.h"
#include "qt/guiutil.h"
#include "qt/notificator.h"
#include "qt/optionsmodel.h"
#include "qt/rpcconsole.h"
#include "qt/sendcoinsdialog.h"
#include "qt/talverngui.h"
#include "qt/transactiontablemodel.h"
#include "qt/translators.h"
#include "qt/walletmodel.h"
#include "util/log.h"
#include "util/sync.h"
#include "util/uisignals.h"
#include "util/time.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Notices as the tray would have shown them.
class RecordingTray : public TrayMessenger
{
public:
    // One call of showMessage with its arguments unchanged, so a test can check title, text, icon
    // and display time.
    struct Notice
    {
        QString title;
        QString text;
        QSystemTrayIcon::MessageIcon icon;
        int millisTimeout;
    };
    // The notificator inside the window owns this object, so the notices go into a vector of the
    // caller's, which must outlive the window.
    explicit RecordingTray(std::vector<Notice>* pNoticesIn) : pNotices(pNoticesIn) {}
    bool supportsMessages() const override { return true; }
    void showMessage(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon,
                     int millisTimeout) override
    {
        pNotices->push_back({title, text, icon, millisTimeout});
    }

private:
    std::vector<Notice>* pNotices;
};

// The notice for a URI that is refused, the same whether it was handed off or dropped on the
// window.
const QString URI_WARNING =
    "URI can not be parsed! This can be caused by an invalid Solvenar address or malformed URI parameters.";

// Builds the window over a wallet and a chain of height 20, with a recording tray in place of the
// desktop's. The models exist after SetUp but are not yet attached: a test calls BindModels or a
// single setter itself, so it can also look at the window without them.
class TalvernGUITest : public guitest::GuiWalletModelTest
{
protected:
    std::unique_ptr<ClientModel> clientModel;
    std::unique_ptr<TalvernGUI> window;
    std::vector<RecordingTray::Notice> notices;
    // Owned here, while the node's list holds a plain pointer to it.
    std::unique_ptr<CPeerNode> ppeer;

    void SetUp() override
    {
        GuiWalletModelTest::SetUp();
        StartWithMainTo(20);
        MakeModels();
        // The client model is built on optionsModel, which MakeModels has to create first.
        clientModel = std::make_unique<ClientModel>(optionsModel.get());
        window = std::make_unique<TalvernGUI>();
        // Replaces the window's notificator before a test can cause a notice, so that messages end
        // up in the notices vector and none goes to the desktop.
        window->setNotificator(
            std::make_unique<Notificator>(std::make_unique<RecordingTray>(&notices), nullptr));
    }

    void TearDown() override
    {
        // The window holds plain pointers to the models, so it goes first, then the client model,
        // and the wallet's models with the base class.
        window.reset();
        clientModel.reset();
        {
            LOCK(NetState().cs_vNodes);
            // The peer is taken off the list under the lock before ppeer frees it below; otherwise
            // the list would be left with a dangling pointer.
            NetState().vNodes.clear();
        }
        ppeer.reset();
        // The clock override and the warning text are global and would carry over into the next
        // test.
        SetTimeOverride(0);
        SetWarningText("");
        GuiWalletModelTest::TearDown();
    }

    void BindModels()
    {
        window->setClientModel(clientModel.get());
        window->setWalletModel(walletModel.get());
    }

    // One peer in the node's list, without a socket: the status bar then reports the download.
    void ConnectPeer()
    {
        // The node is complete before the lock is taken, and the list sees it only then.
        ppeer = std::make_unique<CPeerNode>(INVALID_SOCKET, CPeerAddress(CService(), 1), "127.0.0.1:1", true);
        LOCK(NetState().cs_vNodes);
        NetState().vNodes.push_back(ppeer.get());
    }

    template <typename T = QWidget> T* Child(const char* name) const
    {
        // A missing child is reported by its name, and the null pointer is returned to the caller.
        T* child = window->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QAction* Action(const char* name) const { return Child<QAction>(name); }
    QWidget* CurrentPage() const { return Child<QStackedWidget>("pageStack")->currentWidget(); }

    // The object names of the actions, a separator as "-".
    static QStringList Names(const QList<QAction*>& actions)
    {
        QStringList names;
        for (QAction* action : actions)
            names << (action->isSeparator() ? QString("-") : action->objectName());
        return names;
    }

    // Drawing at 16 by 16 turns icons into images that can be compared pixel by pixel. The
    // overload for labels takes the label's pixmap as it is, so the status icons must have that
    // size to match.
    static QImage Picture(const QString& path) { return QIcon(path).pixmap(16, 16).toImage(); }
    static QImage Picture(const QLabel* label) { return label->pixmap().toImage(); }

    QString FileText(const QString& path) const
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return QString::fromUtf8(file.readAll());
    }
};

TEST_F(TalvernGUITest, TheActionTable)
{
    // One row for each action. A null icon means that the action must have none, and fInGroup says
    // whether it shares the group of the page actions.
    struct Row
    {
        const char* name;
        QString text;
        const char* icon;
        QString toolTip;
        QKeySequence shortcut;
        bool fCheckable;
        bool fInGroup;
        QAction::MenuRole role;
    };
    const QKeySequence none;
    const Row rows[] = {
        {"actShowOverview", "&Tolemar", ":/icons/overview", "Show general overview of wallet",
         QKeySequence("Alt+1"), true, true, QAction::TextHeuristicRole},
        {"actShowMining", "&Mining", ":/icons/mining", "Mining config", none, true, true,
         QAction::TextHeuristicRole},
        {"actShowHistory", "&Transactions", ":/icons/history", "Browse transaction history",
         QKeySequence("Alt+4"), true, true, QAction::TextHeuristicRole},
        {"actShowAddressBook", "&Kolt Book", ":/icons/address-book",
         "Edit the list of stored addresses and labels", QKeySequence("Alt+5"), true, true,
         QAction::TextHeuristicRole},
        {"actShowReceive", "&Your Addresses", ":/icons/receiving_addresses",
         "Show the list of addresses for receiving payments", QKeySequence("Alt+3"), true, true,
         QAction::TextHeuristicRole},
        {"actShowSend", "&Send KOLT", ":/icons/send", "Send coins to a Solvenar address",
         QKeySequence("Alt+2"), true, true, QAction::TextHeuristicRole},
        {"actSignMessage", "Sign &message...", ":/icons/edit",
         "Sign a message to prove you own a Talvern address", none, false, true, QAction::TextHeuristicRole},
        {"actVerifyMessage", "&Verify message...", ":/icons/transaction_0",
         "Verify a message to ensure it was signed with a specified Solvenar address", none, false, true,
         QAction::TextHeuristicRole},
        {"actQuit", "E&xit", ":/icons/quit", "Quit application", QKeySequence("Ctrl+Q"), false, false,
         QAction::QuitRole},
        {"actAbout", "&About Solvenar", ":/icons/talvern", "Show information about Solvenar", none, false,
         false, QAction::AboutRole},
        {"actAboutToolkit", "About &Qt", nullptr, "Show information about Qt", none, false, false,
         QAction::AboutQtRole},
        {"actOptions", "&Options...", ":/icons/options", "Modify configuration options for Solvenar", none,
         false, false, QAction::PreferencesRole},
        {"actShowHide", "Show/Hide &Solvenar", ":/icons/talvern", "Show or hide the Solvenar window", none,
         false, false, QAction::TextHeuristicRole},
        {"actExport", "&Export...", ":/icons/export", "Export the data in the current tab to a file", none,
         false, false, QAction::TextHeuristicRole},
        {"actEncryptWallet", "&Encrypt Wallet...", ":/icons/lock_closed", "Encrypt or decrypt wallet", none,
         true, false, QAction::TextHeuristicRole},
        {"actBackupWallet", "&Backup Wallet...", ":/icons/filesave", "Backup wallet to another location",
         none, false, false, QAction::TextHeuristicRole},
        {"actChangePassphrase", "&Change Passphrase...", ":/icons/key",
         "Change the passphrase used for wallet encryption", none, false, false, QAction::TextHeuristicRole},
        {"actDebugWindow", "&Debug window", ":/icons/debugwindow", "Open debugging and diagnostic console",
         none, false, false, QAction::TextHeuristicRole},
    };
    // The group is taken from one page action, and the other rows are compared with that same
    // object, so a second group would be noticed.
    QActionGroup* group = Action("actShowOverview")->actionGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->isExclusive());
    // The six page actions and the two message actions. Those two are not checkable, so using them
    // leaves the current page's mark in place.
    EXPECT_EQ(group->actions().size(), 8);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QAction* action = Action(row.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), row.text);
        EXPECT_EQ(action->toolTip(), row.toolTip);
        EXPECT_EQ(action->shortcut(), row.shortcut);
        EXPECT_EQ(action->isCheckable(), row.fCheckable);
        EXPECT_EQ(action->actionGroup() == group, row.fInGroup);
        EXPECT_EQ(action->menuRole(), row.role);
        if (row.icon) {
            // The picture is there and it is the one of the resource path.
            ASSERT_FALSE(Picture(row.icon).isNull());
            // Two null images compare equal, so without the check above a missing resource would
            // pass here.
            EXPECT_EQ(action->icon().pixmap(16, 16).toImage(), Picture(row.icon));
        } else {
            EXPECT_TRUE(action->icon().isNull());
        }
    }
    // No model is attached yet: size, title and font are set by the window and the application
    // alone.
    EXPECT_EQ(window->size(), QSize(850, 550));
    EXPECT_EQ(window->windowTitle(), "Solvenar - Wallet");
    EXPECT_EQ(QApplication::font().family(), "Comic Sans MS");
    EXPECT_EQ(QApplication::font().pointSize(), 10);
    EXPECT_TRUE(window->acceptDrops());
}

TEST_F(TalvernGUITest, TheSplashPictureAndTheSpinnerAreCompiledIn)
{
    QPixmap splash(":/images/splash");
    ASSERT_FALSE(splash.isNull());
    EXPECT_GE(splash.width(), 400);
    EXPECT_GE(splash.height(), 250);
    // The row of faint coins is whole: every pixel row of the picture is the same read from
    // either edge (the background changes only from top to bottom), so no coin is cut at one side.
    const QImage image = splash.toImage();
    // Each pixel is compared with its mirror image: in a row of 400, column 0 with column 399 and
    // so on up to 199 with 200. The difference is taken in both directions because it can be
    // negative, and up to 4 grey levels pass as smoothing. The outermost pair must be exactly
    // equal.
    for (int y = 0; y < image.height(); y++) {
        int nDiffer = 0;
        for (int x = 0; x < image.width() / 2; x++)
            if (qGray(image.pixel(x, y)) - qGray(image.pixel(image.width() - 1 - x, y)) > 4 ||
                qGray(image.pixel(image.width() - 1 - x, y)) - qGray(image.pixel(x, y)) > 4)
                nDiffer++;
        EXPECT_EQ(nDiffer, 0) << "row " << y;
        EXPECT_EQ(image.pixel(0, y), image.pixel(image.width() - 1, y)) << "row " << y;
    }
    QMovie spinner(":/movies/update_spinner");
    ASSERT_TRUE(spinner.isValid());
    EXPECT_GT(spinner.frameCount(), 1);
    // The movie has no current picture until a frame is loaded, so its size can be asked only
    // after this.
    ASSERT_TRUE(spinner.jumpToFrame(0));
    EXPECT_EQ(spinner.currentImage().size(), QSize(16, 16));
}

TEST_F(TalvernGUITest, MenusToolBarsAndTrayMenu)
{
    QList<QAction*> menus = window->menuBar()->actions();
    // Guards the index accesses in the loop, as the bar counts below do for theirs.
    ASSERT_EQ(menus.size(), 3);
    const struct
    {
        QString title;
        QStringList items;
    } expected[] = {
        {"&File", {"actBackupWallet", "actExport", "actSignMessage", "actVerifyMessage", "-", "actQuit"}},
        {"&Settings", {"actEncryptWallet", "actChangePassphrase", "-", "actOptions"}},
        {"&Help", {"actDebugWindow", "-", "actAbout", "actAboutToolkit"}},
    };
    for (int i = 0; i < 3; i++) {
        ASSERT_NE(menus[i]->menu(), nullptr);
        EXPECT_EQ(menus[i]->text(), expected[i].title);
        EXPECT_EQ(Names(menus[i]->menu()->actions()), expected[i].items) << i;
    }

    // Children are listed in the order they were added to the window, so index 0 is the tab bar,
    // which has to be created first.
    QList<QToolBar*> toolBars = window->findChildren<QToolBar*>();
    ASSERT_EQ(toolBars.size(), 2);
    EXPECT_EQ(toolBars[0]->windowTitle(), "Tabs toolbar");
    EXPECT_EQ(Names(toolBars[0]->actions()),
              QStringList({"actShowOverview", "actShowSend", "actShowReceive", "actShowHistory",
                           "actShowAddressBook", "actShowMining"}));
    EXPECT_EQ(toolBars[1]->windowTitle(), "Actions toolbar");
    EXPECT_EQ(Names(toolBars[1]->actions()), QStringList({"actExport"}));
    for (QToolBar* bar : toolBars) {
        EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        EXPECT_EQ(window->toolBarArea(bar), Qt::TopToolBarArea);
    }

    // The tray icon exists even where the platform has no tray.
    QSystemTrayIcon* tray = Child<QSystemTrayIcon>("systemTrayIcon");
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->toolTip(), "Solvenar client");
    ASSERT_NE(tray->contextMenu(), nullptr);
    // The tray menu holds the same action objects as the window's menus and tool bars, so a state
    // such as disabled shows in all of these places.
    EXPECT_EQ(Names(tray->contextMenu()->actions()),
              QStringList({"actShowHide", "-", "actShowSend", "actShowReceive", "-", "actSignMessage",
                           "actVerifyMessage", "-", "actOptions", "actDebugWindow", "-", "actQuit"}));
}

TEST_F(TalvernGUITest, EveryToolBarButtonIsInViewAtTheFirstSizeInEveryLanguage)
{
    // The longest names of a language must not push a page behind the bar's extension arrow.
    for (const char* language : {"", "de", "fr", "es"}) {
        // The translators have to be in place before the window is built, since it takes its texts
        // then. They are declared first and so outlive the window in each pass. The empty name
        // stands for the untranslated texts.
        const InstalledTranslators translators = InstallTranslators(QString::fromLatin1(language));
        TalvernGUI shown;
        // Proves that the translation took effect; otherwise a language with no catalogue would
        // pass by testing the English names again.
        if (*language) {
            EXPECT_NE(shown.findChild<QAction*>("actShowMining")->text(), "&Mining") << language;
        }
        shown.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown)) << language;
        guitest::DrainEvents();
        // The window may grow wider than 850 to fit longer names, but its height must stay.
        EXPECT_GE(shown.width(), 850) << language;
        EXPECT_EQ(shown.height(), 550) << language;
        for (QToolBar* bar : shown.findChildren<QToolBar*>()) {
            for (QAction* action : bar->actions()) {
                QWidget* button = bar->widgetForAction(action);
                ASSERT_NE(button, nullptr) << language;
                // A tool bar hides the buttons that do not fit, so visibility is the first sign.
                // The rectangle check below also finds a button that is visible but reaches over
                // the window's edge.
                EXPECT_TRUE(button->isVisible())
                    << language << ": " << action->text().toStdString() << " is behind the arrow";
                EXPECT_TRUE(shown.rect().contains(QRect(button->mapTo(&shown, QPoint(0, 0)), button->size())))
                    << language << ": " << action->text().toStdString();
            }
            // This is the object name that Qt itself gives to the arrow button of a tool bar.
            for (QToolButton* arrow : bar->findChildren<QToolButton*>("qt_toolbar_ext_button"))
                EXPECT_FALSE(arrow->isVisible()) << language << ": " << bar->windowTitle().toStdString();
        }
    }
}

TEST_F(TalvernGUITest, PlacedForItsFirstShowTheWindowFitsItsScreenWithItsTitleBarOnIt)
{
    // The offscreen screen is smaller than the first size, as a 1080-pixel screen is at a scale
    // factor of 2.
    const QRect available = window->screen()->availableGeometry();
    // The test needs a screen too narrow for the first size; on a wide one the window would fit
    // without any adjustment and nothing would be shown.
    ASSERT_LT(available.width(), 850 + GUIUtil::WINDOW_FRAME_WIDTH);
    GUIUtil::placeOnScreen(window.get());
    // pos() is the corner of the frame but size() leaves the frame out, so the frame's width and
    // height are added to get the whole area that must lie on the screen.
    const QRect frame(window->pos(), window->size() + QSize(GUIUtil::WINDOW_FRAME_WIDTH, GUIUtil::WINDOW_FRAME_HEIGHT));
    EXPECT_TRUE(available.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    // Shrinking to fit stops at the smallest size the layout can take.
    EXPECT_GE(window->width(), window->minimumSizeHint().width());
    EXPECT_GE(window->height(), window->minimumSizeHint().height());
}

TEST_F(TalvernGUITest, TheTestNetworkMarksTitleTrayAndAbout)
{
    ASSERT_TRUE(clientModel->isTestNet());
    // Attaching no model must not mark the window, although the chain is a test chain: the network
    // is learned from the model.
    window->setClientModel(nullptr);
    EXPECT_EQ(window->windowTitle(), "Solvenar - Wallet");

    BindModels();
    EXPECT_EQ(window->windowTitle(), "Solvenar - Wallet [testnet]");
    QSystemTrayIcon* tray = Child<QSystemTrayIcon>("systemTrayIcon");
    EXPECT_EQ(tray->toolTip(), "Solvenar client [testnet]");
    EXPECT_EQ(tray->icon().pixmap(16, 16).toImage(), Picture(":/icons/toolbar_testnet"));
    EXPECT_EQ(Action("actAbout")->icon().pixmap(16, 16).toImage(), Picture(":/icons/toolbar_testnet"));
    EXPECT_EQ(Action("actShowHide")->icon().pixmap(16, 16).toImage(), Picture(":/icons/toolbar_testnet"));
    EXPECT_EQ(window->windowIcon().pixmap(16, 16).toImage(), Picture(":icons/talvern_testnet"));
    // If the two pictures were the same, the comparison above could not tell the networks apart.
    EXPECT_NE(Picture(":icons/talvern_testnet"), Picture(":icons/talvern"));
}

TEST_F(TalvernGUITest, PageActionsSwitchPagesAndOnlyTheMiningActionLeavesAHiddenWindowHidden)
{
    BindModels();
    // Right after construction.
    EXPECT_TRUE(Action("actShowOverview")->isChecked());
    EXPECT_EQ(CurrentPage(), Child("pageOverview"));
    EXPECT_FALSE(Action("actExport")->isEnabled());

    // fExport tells whether the page leaves the export action enabled, and fRestores whether the
    // action brings back a hidden window.
    struct Case
    {
        const char* action;
        const char* page;
        bool fExport;
        bool fRestores;
    };
    // The overview comes last because it is the page shown at the start: placed first, it would
    // pass without any switch.
    const Case cases[] = {
        {"actShowSend", "pageSend", false, true},      {"actShowReceive", "pageReceive", true, true},
        {"actShowHistory", "pageHistory", true, true}, {"actShowAddressBook", "pageAddressBook", true, true},
        {"actShowMining", "pageMining", false, false}, {"actShowOverview", "pageOverview", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Hidden again in every pass, so that a visible window afterwards is the work of this
        // action and not of the one before.
        window->hide();
        Action(c.action)->trigger();
        EXPECT_EQ(CurrentPage(), Child(c.page));
        EXPECT_TRUE(Action(c.action)->isChecked());
        EXPECT_EQ(Action(c.action)->actionGroup()->checkedAction(), Action(c.action));
        EXPECT_EQ(Action("actExport")->isEnabled(), c.fExport);
        EXPECT_EQ(window->isVisible(), c.fRestores);
    }
}

TEST_F(TalvernGUITest, AltDigitKeysSwitchPagesAndAClickedTransactionOpensTheHistory)
{
    BindModels();
    window->setGeometry(20, 40, 700, 500);
    window->show();
    // Shortcuts work only in the active window, so the keys must wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const struct
    {
        Qt::Key key;
        const char* page;
    } cases[] = {{Qt::Key_2, "pageSend"},
                 {Qt::Key_3, "pageReceive"},
                 {Qt::Key_4, "pageHistory"},
                 {Qt::Key_5, "pageAddressBook"},
                 {Qt::Key_1, "pageOverview"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        QTest::keyClick(window.get(), c.key, Qt::AltModifier);
        EXPECT_EQ(CurrentPage(), Child(c.page));
    }

    StoreAndReport(CoinbaseRecord(1));
    // The record reaches the table through the event loop, so the row has to be waited for before
    // an index to it can be taken.
    ASSERT_TRUE(guitest::ProcessEventsUntil(
        [&] { return walletModel->getTransactionTableModel()->rowCount(QModelIndex()) == 1; }));
    QModelIndex index = walletModel->getTransactionTableModel()->index(0, 0);
    ASSERT_TRUE(index.isValid());
    // Sends the page's signal by name, as a click in its list of recent transactions would. This
    // tests the window's connection without depending on the page's layout.
    QMetaObject::invokeMethod(Child("pageOverview"), "transactionClicked", Q_ARG(QModelIndex, index));
    EXPECT_EQ(CurrentPage(), Child("pageHistory"));
    EXPECT_TRUE(Action("actShowHistory")->isChecked());
    EXPECT_TRUE(Action("actExport")->isEnabled());
}

TEST_F(TalvernGUITest, DialogsAndTheMessageTabs)
{
    // Without a client model there are no options to show.
    Action("actOptions")->trigger();

    BindModels();
    {
        // The answers are queued before the actions are triggered, because a modal dialog keeps
        // trigger() from returning until it is closed.
        ModalDialogDriver driver;
        driver.expectDialog("Options", [](QDialog* dialog) { dialog->reject(); });
        driver.expectDialog("About Solvenar", [](QDialog* dialog) { dialog->reject(); });
        Action("actOptions")->trigger();
        Action("actAbout")->trigger();
        // Nothing pending means that both dialogs really opened and were answered.
        EXPECT_EQ(driver.pending(), 0u);
    }

    // A single window serves both message actions: tab 0 signs and tab 1 verifies. It is looked up
    // once and must stay the same object throughout the test.
    QDialog* messages = Child<QDialog>("messageSigningWindow");
    QTabWidget* tabs = messages->findChild<QTabWidget*>("tabWidget");
    Action("actVerifyMessage")->trigger();
    EXPECT_TRUE(messages->isVisible());
    EXPECT_EQ(tabs->currentIndex(), 1);
    Action("actSignMessage")->trigger();
    EXPECT_EQ(tabs->currentIndex(), 0);

    // The address pages hand their selected address over.
    const QString own = QString::fromStdString(AddressOf(vKeys[K1]));
    const QString foreign = QString::fromStdString(ForeignAddress());
    // The verify signal comes from the address book and the sign signal from the receiving page,
    // since signing needs an address whose key is in the wallet.
    QMetaObject::invokeMethod(Child("pageAddressBook"), "verifyMessage", Q_ARG(QString, foreign));
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(messages->findChild<QLineEdit*>("addressIn_VM")->text(), foreign);
    QMetaObject::invokeMethod(Child("pageReceive"), "signMessage", Q_ARG(QString, own));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(messages->findChild<QLineEdit*>("addressIn_SM")->text(), own);

    // The dialog's address-book button opens the address book as a picker of the wallet's own.
    // (The dialog is modal; hidden, so that only the picker is met.)
    messages->hide();
    {
        // The block ends the lock before the events are handled, so that the models can take it
        // themselves.
        LOCK(pwallet->cs_wallet);
        ASSERT_TRUE(pwallet->SetAddressBookEntry(GetKeyID(vKeys[K1].GetPubKey()), "my own"));
    }
    guitest::DrainEvents();
    messages->findChild<QLineEdit*>("addressIn_SM")->clear();
    ModalDialogDriver driver;
    driver.expectDialog("Address Book", [](QDialog* picker) {
        QTableView* table = picker->findChild<QTableView*>("tableView");
        // The picker must offer just the wallet's own entry. The foreign address was only typed
        // into the dialog above and is not in the book.
        ASSERT_EQ(table->model()->rowCount(), 1);
        table->selectRow(0);
        picker->accept();
    });
    messages->findChild<QPushButton*>("addressBookButton_SM")->click();
    EXPECT_EQ(driver.pending(), 0u);
    // Accepting the picker puts the address of the selected row into the field that was cleared
    // before.
    EXPECT_EQ(messages->findChild<QLineEdit*>("addressIn_SM")->text(), own);
}

TEST_F(TalvernGUITest, ExportFollowsTheCurrentPage)
{
    BindModels();
    {
        LOCK(pwallet->cs_wallet);
        ASSERT_TRUE(pwallet->SetAddressBookEntry(GetKeyID(vKeys[K1].GetPubKey()), "my own"));
        // The wallet has no key for this made-up hash, so the entry counts as somebody else's
        // address and belongs on the address book page.
        ASSERT_TRUE(pwallet->SetAddressBookEntry(CKeyID(uint160(0x4242)), "a shop"));
    }
    guitest::DrainEvents();

    const QString path = GuiTestDirectory() + "/export.csv";
    // Answers the file dialog with this path and counts how often it was asked. Both address
    // exports write to the same file, so the second replaces the first.
    ScopedSaveFileName answer(path);
    Action("actShowReceive")->trigger();
    Action("actExport")->trigger();
    EXPECT_EQ(answer.calls(), 1);
    EXPECT_TRUE(FileText(path).contains("my own"));
    EXPECT_FALSE(FileText(path).contains("a shop"));

    // Switching drops the earlier binding: one export, from the new page.
    Action("actShowAddressBook")->trigger();
    Action("actExport")->trigger();
    // A binding left over from the receiving page would ask a second time and make this 3.
    EXPECT_EQ(answer.calls(), 2);
    EXPECT_TRUE(FileText(path).contains("a shop"));
    EXPECT_FALSE(FileText(path).contains("my own"));

    Action("actShowHistory")->trigger();
    Action("actExport")->trigger();
    EXPECT_EQ(answer.calls(), 3);
    EXPECT_EQ(answer.lastCaption(), "Export Transaction Data");

    // A page without an export leaves the action disabled and bound to nothing.
    for (const char* name : {"actShowOverview", "actShowSend", "actShowMining"}) {
        SCOPED_TRACE(name);
        Action(name)->trigger();
        EXPECT_FALSE(Action("actExport")->isEnabled());
        // A disabled action ignores trigger(), so it is enabled by force here. If a connection to
        // an earlier page were left, the count would rise above 3.
        Action("actExport")->setEnabled(true);
        Action("actExport")->trigger();
        EXPECT_EQ(answer.calls(), 3);
    }
}

TEST_F(TalvernGUITest, ConnectionAndMiningIcons)
{
    // Pairs at the edges of each step: none, 1 to 3, 4 to 6, 7 to 9, and 10 or more. A negative
    // count ends up with the last picture.
    const struct
    {
        int count;
        const char* icon;
    } cases[] = {
        {0, ":/icons/connect_0"},  {1, ":/icons/connect_1"},  {3, ":/icons/connect_1"},
        {4, ":/icons/connect_2"},  {6, ":/icons/connect_2"},  {7, ":/icons/connect_3"},
        {9, ":/icons/connect_3"},  {10, ":/icons/connect_4"}, {125, ":/icons/connect_4"},
        {-1, ":/icons/connect_4"},
    };
    QLabel* peers = Child<QLabel>("peerCountIcon");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        window->setNumConnections(c.count);
        EXPECT_EQ(Picture(peers), Picture(c.icon));
        // The translation fills in only counts of 0 and more.
        if (c.count >= 0) {
            EXPECT_EQ(peers->toolTip(), QString("%1 active connection(s) to Solvenar network").arg(c.count));
        }
    }
    // Neighbouring pictures must differ, or the comparisons in the loop could not tell one step
    // from the next.
    for (int i = 0; i < 4; i++)
        EXPECT_NE(Picture(QString(":/icons/connect_%1").arg(i)),
                  Picture(QString(":/icons/connect_%1").arg(i + 1)));

    QLabel* miner = Child<QLabel>("minerStateIcon");
    window->setMining(true, 4321);
    EXPECT_EQ(Picture(miner), Picture(":/icons/mining_active"));
    EXPECT_EQ(miner->toolTip(), "Mine Solvenars at 4321 hashes per second");
    // The rate is passed again but must not appear in the tool tip of a stopped miner.
    window->setMining(false, 4321);
    EXPECT_EQ(Picture(miner), Picture(":/icons/mining_inactive"));
    EXPECT_EQ(miner->toolTip(), "Not mining Solvenars");

    // Attaching the client model shows the miner as stopped and the model's connection count.
    window->setMining(true, 1);
    window->setClientModel(clientModel.get());
    EXPECT_EQ(Picture(miner), Picture(":/icons/mining_inactive"));
    EXPECT_EQ(Picture(peers), Picture(":/icons/connect_0"));
}

TEST_F(TalvernGUITest, TheSyncToolTipAtTheAgeEdges)
{
    // Without a peer the window reports no download state, and the tool tip would stay empty.
    ConnectPeer();
    const QDateTime tipTime = clientModel->getLastBlockDate();
    qint64 nAge = 0;
    // The lambda refers to nAge itself, so assigning to the variable moves the window's clock to
    // that many seconds after the tip.
    window->setClock([&] { return tipTime.addSecs(nAge); });
    window->setClientModel(clientModel.get());
    // The tool tip's text is built with the same six significant digits that are used here.
    const QString difficulty = QString::number(clientModel->getDifficulty(), 'g', 6);
    QLabel* chain = Child<QLabel>("chainStateIcon");

    struct Case
    {
        qint64 nAge;
        QString ageLine; // empty: none
        bool fUpToDate;
    };
    // Ages are rounded down to whole units: 3599 seconds are 59 minutes, and 86400 * 3 - 1 seconds
    // are still 2 days. The state changes at 5400 seconds, so the hour text is the same on both
    // sides of that edge. A tip dated after the clock gives no age line.
    const Case cases[] = {
        {-30, "", true},
        {0, "", true},
        {1, "1 second(s) ago", true},
        {59, "59 second(s) ago", true},
        {60, "1 minute(s) ago", true},
        {3599, "59 minute(s) ago", true},
        {3600, "1 hour(s) ago", true},
        {5399, "1 hour(s) ago", true},
        {5400, "1 hour(s) ago", false},
        {86399, "23 hour(s) ago", false},
        {86400, "1 day(s) ago", false},
        {86400 * 3 - 1, "2 day(s) ago", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nAge);
        nAge = c.nAge;
        // Both heights are equal, so the age alone decides whether the window counts as up to
        // date. The call also makes it read the clock again.
        window->setNumBlocks(20, 20);
        QString expected = QString(c.fUpToDate ? "Up to date.<br>" : "Catching up...<br>") + "Difficulty " +
                           difficulty + ".<br>Downloaded 20 blocks of transaction history.";
        if (!c.ageLine.isEmpty()) expected += "<br>Last received block was generated " + c.ageLine + ".";
        expected = "<nobr>" + expected + "</nobr>";
        EXPECT_EQ(chain->toolTip(), expected);
        EXPECT_EQ(Child<QLabel>("syncTextLabel")->toolTip(), expected);
        EXPECT_EQ(Child<QProgressBar>("syncProgressBar")->toolTip(), expected);
        EXPECT_FALSE(Child<QProgressBar>("syncProgressBar")->isVisibleTo(window.get()));
        // The overview page's out-of-sync marks follow.
        EXPECT_EQ(Child<QLabel>("labelWalletStatus")->isVisibleTo(window.get()), !c.fUpToDate);
        if (c.fUpToDate) {
            // The label shows either a picture or a movie. A spinner left from an earlier state
            // would still be set here.
            EXPECT_EQ(chain->movie(), nullptr);
            EXPECT_EQ(Picture(chain), Picture(":/icons/synced"));
        } else {
            // The spinner must be running as well as set, since a stopped movie would look like a
            // still picture.
            ASSERT_NE(chain->movie(), nullptr);
            EXPECT_TRUE(chain->movie()->isValid());
            EXPECT_EQ(chain->movie()->state(), QMovie::Running);
        }
    }
}

TEST_F(TalvernGUITest, BehindThePeersTheBarCountsTheRemainingBlocks)
{
    const QDateTime tipTime = clientModel->getLastBlockDate();
    // Two minutes is well within the age that counts as current, so "Catching up" below can come
    // only from the missing blocks.
    window->setClock([&] { return tipTime.addSecs(120); });
    window->setClientModel(clientModel.get());
    QLabel* label = Child<QLabel>("syncTextLabel");
    QProgressBar* bar = Child<QProgressBar>("syncProgressBar");
    QLabel* chain = Child<QLabel>("chainStateIcon");

    // No peers: nothing shown, whatever the heights.
    window->setNumBlocks(20, 4000);
    EXPECT_FALSE(label->isVisibleTo(window.get()));
    EXPECT_FALSE(bar->isVisibleTo(window.get()));
    EXPECT_TRUE(chain->toolTip().isEmpty());

    ConnectPeer();
    // The peers are at 60 and the chain at 20: 40 blocks remain, and 20 / 60 is 33.33%.
    window->setNumBlocks(20, 60);
    EXPECT_TRUE(label->isVisibleTo(window.get()));
    EXPECT_EQ(label->text(), "Synchronizing with network...");
    EXPECT_TRUE(bar->isVisibleTo(window.get()));
    EXPECT_EQ(bar->format(), "~40 block(s) remaining");
    EXPECT_EQ(bar->maximum(), 60);
    EXPECT_EQ(bar->value(), 20);
    EXPECT_TRUE(chain->toolTip().startsWith("<nobr>Catching up...<br>Difficulty "));
    EXPECT_TRUE(
        chain->toolTip().endsWith(".<br>Downloaded 20 of 60 blocks of transaction history (33.33% done)."
                                  "<br>Last received block was generated 2 minute(s) ago.</nobr>"));

    // Caught up again: label and bar go.
    window->setNumBlocks(60, 60);
    EXPECT_FALSE(label->isVisibleTo(window.get()));
    EXPECT_FALSE(bar->isVisibleTo(window.get()));

    // A warning takes the label's place and the bar's; the tool tip still has the figures.
    SetWarningText("Disk space is low!");
    // The same heights as before, so the bar would be visible were it not for the warning.
    window->setNumBlocks(20, 60);
    EXPECT_TRUE(label->isVisibleTo(window.get()));
    EXPECT_EQ(label->text(), "Disk space is low!");
    EXPECT_FALSE(bar->isVisibleTo(window.get()));
    EXPECT_TRUE(chain->toolTip().contains("(33.33% done)."));
    // A warning is shown even when nothing is left to download, where the label would otherwise be
    // hidden.
    window->setNumBlocks(60, 60);
    EXPECT_TRUE(label->isVisibleTo(window.get()));
    EXPECT_EQ(label->text(), "Disk space is low!");
    EXPECT_FALSE(bar->isVisibleTo(window.get()));
    // Cleared, so that the label hidden further down is hidden for want of peers.
    SetWarningText("");

    // Losing the last peer hides them and keeps the tool tip.
    window->setNumBlocks(20, 60);
    const QString toolTip = chain->toolTip();
    {
        LOCK(NetState().cs_vNodes);
        // This empties the list only; the node itself lives on in ppeer until TearDown.
        NetState().vNodes.clear();
    }
    // The height of the peers changes to 4000 here, so a tool tip that had been rebuilt would
    // differ from the one kept above.
    window->setNumBlocks(20, 4000);
    EXPECT_FALSE(label->isVisibleTo(window.get()));
    EXPECT_FALSE(bar->isVisibleTo(window.get()));
    EXPECT_EQ(chain->toolTip(), toolTip);
}

TEST_F(TalvernGUITest, EncryptionActionsInEachWalletState)
{
    QLabel* lock = Child<QLabel>("lockStateIcon");
    QAction* encrypt = Action("actEncryptWallet");
    QAction* change = Action("actChangePassphrase");
    BindModels();

    EXPECT_FALSE(lock->isVisibleTo(window.get()));
    EXPECT_FALSE(encrypt->isChecked());
    EXPECT_TRUE(encrypt->isEnabled());
    // There is no passphrase to change before the wallet is encrypted.
    EXPECT_FALSE(change->isEnabled());

    // The wallet's own changes reach the window through the model.
    ASSERT_TRUE(pwallet->EncryptWithPassphrase(LockedString("pass")));
    // The change of state is delivered through the event loop, so the window follows only once
    // events are handled.
    ASSERT_TRUE(guitest::ProcessEventsUntil([&] { return encrypt->isChecked(); }));
    EXPECT_TRUE(lock->isVisibleTo(window.get()));
    EXPECT_EQ(Picture(lock), Picture(":/icons/lock_closed"));
    EXPECT_EQ(lock->toolTip(), "Wallet is <b>encrypted</b> and currently <b>locked</b>");
    // Encrypting cannot be undone from the window, so the action stays checked and is disabled.
    EXPECT_FALSE(encrypt->isEnabled());
    EXPECT_TRUE(change->isEnabled());

    ASSERT_TRUE(pwallet->UnlockWithPassphrase(LockedString("pass")));
    // The check mark is already set in the locked state, so the wait has to look for the tool
    // tip's new text.
    ASSERT_TRUE(guitest::ProcessEventsUntil([&] { return lock->toolTip().contains("unlocked"); }));
    EXPECT_EQ(Picture(lock), Picture(":/icons/lock_open"));
    EXPECT_EQ(lock->toolTip(), "Wallet is <b>encrypted</b> and currently <b>unlocked</b>");
    EXPECT_TRUE(encrypt->isChecked());
    EXPECT_FALSE(encrypt->isEnabled());
    EXPECT_TRUE(change->isEnabled());

    // An unknown status changes nothing.
    window->setEncryptionStatus(7);
    EXPECT_TRUE(lock->isVisibleTo(window.get()));
    EXPECT_EQ(Picture(lock), Picture(":/icons/lock_open"));

    // This calls the slot directly, while the wallet itself remains encrypted. It shows that the
    // window can undo each of the changes made above.
    window->setEncryptionStatus(WalletModel::Unencrypted);
    EXPECT_FALSE(lock->isVisibleTo(window.get()));
    EXPECT_FALSE(encrypt->isChecked());
    EXPECT_TRUE(encrypt->isEnabled());
    EXPECT_FALSE(change->isEnabled());
}

TEST_F(TalvernGUITest, CancellingEncryptionClearsTheCheckMark)
{
    BindModels();
    QAction* encrypt = Action("actEncryptWallet");
    ModalDialogDriver driver;
    driver.expectDialog("Encrypt wallet", [](QDialog* dialog) { dialog->reject(); });
    // Triggering a checkable action sets its mark before the slot runs, so after a cancelled
    // dialog the window has to take the mark back from the wallet's real state.
    encrypt->trigger();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_FALSE(encrypt->isChecked());
    EXPECT_EQ(walletModel->getEncryptionStatus(), WalletModel::Unencrypted);
}

TEST_F(TalvernGUITest, UnlockAsksOnlyForALockedWallet)
{
    BindModels();
    // Unencrypted: requesting an unlock opens nothing.
    EXPECT_TRUE(walletModel->requestUnlock().isValid());

    ASSERT_TRUE(pwallet->EncryptWithPassphrase(LockedString("pass")));
    guitest::DrainEvents();
    ModalDialogDriver driver;
    driver.expectDialog("Unlock wallet", [](QDialog* dialog) {
        dialog->findChild<QLineEdit*>("passEdit1")->setText("pass");
        dialog->accept();
    });
    {
        WalletModel::UnlockContext ctx = walletModel->requestUnlock();
        EXPECT_TRUE(ctx.isValid());
        EXPECT_EQ(walletModel->getEncryptionStatus(), WalletModel::Unlocked);
    }
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(walletModel->getEncryptionStatus(), WalletModel::Locked);
}

TEST_F(TalvernGUITest, TheFeeQuestionStoresTheAnswer)
{
    // The fee passed below is 50000 base units, which is 0.0005 coins.
    const QString text =
        "This transaction is over the size limit.  You can still send it for a fee of 0.0005 KOLT, "
        "which goes to the nodes that process your transaction and helps to support the network.  "
        "Do you want to pay the fee?";
    const struct
    {
        QMessageBox::StandardButton button;
        bool fExpected;
    } cases[] = {{QMessageBox::Yes, true}, {QMessageBox::Cancel, false}};
    for (const auto& c : cases) {
        ModalDialogDriver driver;
        driver.expectMessageBox("Confirm transaction fee", text, c.button);
        // Starts with the opposite of the expected answer, so that a question that stored nothing
        // would be noticed.
        bool fPay = !c.fExpected;
        // Returns once the box is closed, and the answer is then already in fPay.
        window->askFee(50000, &fPay);
        EXPECT_EQ(fPay, c.fExpected);
        EXPECT_EQ(driver.seen().at(0).icon, QMessageBox::Question);
    }
    {
        // Escape, or closing the box, is no.
        ModalDialogDriver driver;
        driver.expectDialog("Confirm transaction fee",
                            [](QDialog* box) { QTest::keyClick(box, Qt::Key_Escape); });
        // Starts as yes, so that closing the box has to turn it into a no.
        bool fPay = true;
        window->askFee(50000, &fPay);
        EXPECT_FALSE(fPay);
    }
}

TEST_F(TalvernGUITest, CoreThreadsReachTheWindowThroughBlockingCalls)
{
    ModalDialogDriver driver;
    // Answers are given in the order in which the boxes open, so the fee question must be queued
    // before the error.
    driver.expectMessageBoxContaining("Confirm transaction fee", "0.0005 KOLT", QMessageBox::Yes);
    driver.expectMessageBox("Disk", "almost full");
    bool fPay = false;
    bool fDone = false;
    // The thread hands over the address of a local variable. That works because the call blocks
    // until the window has written the answer.
    std::thread core([&] {
        QMetaObject::invokeMethod(window.get(), "askFee", GUIUtil::guiThreadConnectionType(),
                                  Q_ARG(qint64, 50000), Q_ARG(bool*, &fPay));
        QMetaObject::invokeMethod(window.get(), "error", GUIUtil::guiThreadConnectionType(),
                                  Q_ARG(QString, "Disk"), Q_ARG(QString, "almost full"), Q_ARG(bool, true));
        fDone = true;
    });
    // This thread has to handle the events that the other one is waiting for. Joining first would
    // leave each thread waiting for the other.
    EXPECT_TRUE(guitest::ProcessEventsUntil([&] { return driver.pending() == 0; }));
    core.join();
    // fDone and fPay are plain variables written on other paths; they are read after the join,
    // which orders the accesses.
    EXPECT_TRUE(fDone);
    EXPECT_TRUE(fPay);
    EXPECT_EQ(driver.seen().at(1).icon, QMessageBox::Critical);

    // Non-modal errors are queued and become a critical notice.
    std::thread([&] {
        QMetaObject::invokeMethod(window.get(), "error", Qt::QueuedConnection, Q_ARG(QString, "Warning"),
                                  Q_ARG(QString, "clock is off"), Q_ARG(bool, false));
    }).join();
    // Nothing has been shown yet, which proves that the error waits for the event loop and did not
    // run in the sending thread.
    EXPECT_TRUE(notices.empty());
    ASSERT_TRUE(guitest::ProcessEventsUntil([&] { return !notices.empty(); }));
    EXPECT_EQ(notices[0].title, "Warning");
    EXPECT_EQ(notices[0].text, "clock is off");
    EXPECT_EQ(notices[0].icon, QSystemTrayIcon::Critical);
}

TEST_F(TalvernGUITest, AHandedOffURIFillsTheSendPage)
{
    BindModels();
    const QString address = QString::fromStdString(ForeignAddress());
    window->hide();
    // The listener thread waits until the window has handled the URI.
    bool fHandled = false;
    std::thread listener([&] {
        QMetaObject::invokeMethod(window.get(), "handleURI", GUIUtil::guiThreadConnectionType(),
                                  Q_ARG(QString, "solvenar:" + address + "?amount=1.5&label=Shop"));
        fHandled = true;
    });
    // Events are handled until the window has taken the URI. The listener is blocked for that
    // long, so the join has to come afterwards.
    EXPECT_TRUE(guitest::ProcessEventsUntil([&] { return fHandled; }));
    listener.join();
    EXPECT_EQ(CurrentPage(), Child("pageSend"));
    // The window was hidden before, so taking a URI also brings it to the user.
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(notices.empty());

    // Leaves the send page, so that a refused URI that still switched pages would be seen.
    Action("actShowOverview")->trigger();
    window->handleURI("solvenar:not-an-address");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "URI handling");
    EXPECT_EQ(notices[0].text, URI_WARNING);
    EXPECT_EQ(notices[0].icon, QSystemTrayIcon::Warning);
    EXPECT_EQ(CurrentPage(), Child("pageOverview"));
}

TEST_F(TalvernGUITest, DroppedURIs)
{
    BindModels();
    const QString valid = "solvenar:" + QString::fromStdString(ForeignAddress());
    // Sends the two events of a drop directly to the window. Both must be accepted even when the
    // URLs turn out to be useless: the refusal comes afterwards as a notice, not by rejecting the
    // drag.
    auto drop = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &event);
        EXPECT_TRUE(event.isAccepted());
    };

    // A link to a file is a valid URL but not a payment request.
    drop({QUrl::fromLocalFile("/tmp/wallet.dat")});
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "URI handling");
    EXPECT_EQ(notices[0].text, URI_WARNING);
    EXPECT_EQ(CurrentPage(), Child("pageOverview"));

    // One good URI among bad ones is enough, wherever it stands.
    drop({QUrl::fromLocalFile("/tmp/wallet.dat"), QUrl(valid), QUrl("solvenar:nothing")});
    // The count is still 1 from the first drop, so the bad URLs around the good one cause no
    // notice of their own.
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(CurrentPage(), Child("pageSend"));

    // Dragged text without URLs is not taken.
    QMimeData text;
    text.setText(valid);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Marked as ignored beforehand, so that the event could be accepted afterwards only by the
    // window.
    enter.ignore();
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(TalvernGUITest, OneNoticePerInsertionAndNoneDuringTheInitialDownload)
{
    BindModels();
    // The initial download: the tip is far older than the clock.
    ASSERT_TRUE(clientModel->isInitialSync());
    StoreAndReport(CoinbaseRecord(1));
    // Waits until the model has counted the transaction. The events drained next give a late
    // notice the chance to appear before the list is found empty.
    ASSERT_TRUE(guitest::ProcessEventsUntil([&] { return walletModel->getNumTransactions() == 1; }));
    guitest::DrainEvents();
    EXPECT_TRUE(notices.empty());

    // Caught up: the clock just after the tip.
    SetTimeOverride(vMain[20].block.nTime + 60);
    ASSERT_FALSE(clientModel->isInitialSync());
    StoreAndReport(CoinbaseRecord(6));
    ASSERT_TRUE(guitest::ProcessEventsUntil([&] { return !notices.empty(); }));
    guitest::DrainEvents();
    // Checked after the remaining events have been drained, so a second notice for the same
    // insertion would be counted.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "Incoming transaction");
    EXPECT_TRUE(notices[0].text.startsWith("Date: ")) << notices[0].text.toStdString();
    EXPECT_TRUE(notices[0].text.contains("\nAmount: +")) << notices[0].text.toStdString();
    EXPECT_TRUE(notices[0].text.contains(" KOLT\nType: ")) << notices[0].text.toStdString();
    EXPECT_TRUE(notices[0].text.endsWith("\n"));
    EXPECT_EQ(notices[0].icon, QSystemTrayIcon::Information);
    EXPECT_EQ(notices[0].millisTimeout, 10000);

    // A notice describes the row it is given; an insertion of several rows announces only its first.
    TransactionTableModel* table = walletModel->getTransactionTableModel();
    ASSERT_EQ(table->rowCount(QModelIndex()), 2);
    // Row 1 to 1 is a single insertion, and row 0 to 1 covers two rows. Each call must add one
    // notice, for the row at nStart, which makes three together with the one above.
    for (int nStart : {1, 0}) {
        QMetaObject::invokeMethod(window.get(), "incomingTransaction", Q_ARG(QModelIndex, QModelIndex()),
                                  Q_ARG(int, nStart), Q_ARG(int, 1));
        // The date is read from the table for that row, so a notice about the wrong row is noticed
        // as long as the dates differ.
        const QString date = table->index(nStart, TransactionTableModel::Date).data().toString();
        EXPECT_TRUE(notices.back().text.startsWith("Date: " + date + "\n")) << nStart;
    }
    EXPECT_EQ(notices.size(), 3u);
}

TEST_F(TalvernGUITest, BackupCopiesTheWalletOrSaysItFailed)
{
    BindModels();
    {
        // Cancelled: nothing at all.
        ScopedSaveFileName answer("");
        Action("actBackupWallet")->trigger();
        // The dialog was asked once, and its empty answer ends the backup: no message box is
        // expected in this block.
        EXPECT_EQ(answer.calls(), 1);
        EXPECT_EQ(answer.lastCaption(), "Backup Wallet");
        EXPECT_EQ(answer.lastFilter(), "Wallet Data (*.dat)");
        // No documents folder in the test's home: the home folder, never a path the dialog
        // would take for a file name.
        EXPECT_EQ(answer.lastDirectory(), QDir::homePath());
    }
    {
        const QString path = GuiTestDirectory() + "/backup.dat";
        ScopedSaveFileName answer(path);
        Action("actBackupWallet")->trigger();
        EXPECT_TRUE(QFile::exists(path));
    }
    {
        // The parent folders do not exist, so the copy fails whatever rights the test runs with.
        ScopedSaveFileName answer(GuiTestDirectory() + "/no/such/folder/backup.dat");
        // Unlike the block before, this one expects a box, and the driver has to be ready before
        // the action opens it.
        ModalDialogDriver driver;
        driver.expectMessageBox("Backup Failed",
                                "There was an error trying to save the wallet data to the new location.");
        Action("actBackupWallet")->trigger();
        EXPECT_EQ(driver.pending(), 0u);
        EXPECT_EQ(driver.seen().at(0).icon, QMessageBox::Warning);
    }
}

TEST_F(TalvernGUITest, TrayClicksAndClosingFollowTheSettings)
{
    BindModels();
    // Inside the offscreen screen (800 by 600), so that nothing of it counts as covered.
    window->setGeometry(20, 40, 700, 500);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // A click on the tray is meant to hide a window that the user can see, so the toggle below is
    // tested from an uncovered window.
    ASSERT_FALSE(GUIUtil::isWindowCovered(window.get()));
    QSystemTrayIcon* tray = Child<QSystemTrayIcon>("systemTrayIcon");

    // A single click toggles; a double click does nothing.
    emit tray->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(window->isVisible());
    emit tray->activated(QSystemTrayIcon::DoubleClick);
    // Still hidden from the click before: the double click must not bring the window back by
    // itself.
    EXPECT_FALSE(window->isVisible());
    emit tray->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window->isVisible());

    // Closing inside the running application: exec returns 0 when the close asked it to quit, 7
    // when the fallback timer ended it. As in the program, a closed last window alone quits nothing.
    QApplication::setQuitOnLastWindowClosed(false);
    // The fallback timer goes with the loop it guards: left running, it would end a later test's
    // event loops.
    auto closeInEventLoop = [&] {
        window->show();
        // A timer of 0 fires once exec is running. Closing before that would ask for the quit when
        // no loop is there to end.
        QTimer::singleShot(0, window.get(), [&] { window->close(); });
        QTimer fallback;
        fallback.setSingleShot(true);
        QObject::connect(&fallback, &QTimer::timeout, [] { QApplication::exit(7); });
        // Half a second is the time allowed for the quit; a case that only hides the window takes
        // this long.
        fallback.start(500);
        return QApplication::exec();
    };
    // Neither minimise setting is on yet, so closing ends the program even though the tray icon
    // exists.
    EXPECT_EQ(closeInEventLoop(), 0);
    EXPECT_FALSE(window->isVisible());

    // With either minimise setting on and the icon in the tray, closing only hides the window and
    // the program runs on; with no tray to come back from, closing quits all the same.
    for (bool fTray : {true, false}) {
        // The two tray states and the two options make four cases. An exit code of 7 means that
        // the program went on running, 0 that the close ended it.
        tray->setVisible(fTray);
        for (OptionsModel::OptionID option : {OptionsModel::MinimizeOnClose, OptionsModel::MinimizeToTray}) {
            SCOPED_TRACE(testing::Message() << "tray " << fTray << ", option " << option);
            optionsModel->setData(optionsModel->index(option), true);
            EXPECT_EQ(closeInEventLoop(), fTray ? 7 : 0);
            EXPECT_FALSE(window->isVisible());
            // Switched off again, so that the next pass tests the other option alone.
            optionsModel->setData(optionsModel->index(option), false);
        }
    }
    // Puts back the application-wide setting changed above for the tests that follow.
    QApplication::setQuitOnLastWindowClosed(true);
}

TEST_F(TalvernGUITest, MinimiseToTrayHidesTheWindowAfterTheEvent)
{
    BindModels();
    optionsModel->setData(optionsModel->index(OptionsModel::MinimizeToTray), true);
    ASSERT_TRUE(optionsModel->getMinimizeToTray());
    QSystemTrayIcon* tray = Child<QSystemTrayIcon>("systemTrayIcon");

    // No icon in the tray: minimising only minimises.
    tray->setVisible(false);
    window->show();
    window->setWindowState(Qt::WindowMinimized);
    guitest::DrainEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isMinimized());

    tray->setVisible(true);
    // The window has to be restored first: setting a state that it already has would bring no
    // change for it to react to.
    window->setWindowState(Qt::WindowNoState);
    guitest::DrainEvents();
    ASSERT_FALSE(window->isMinimized());
    window->setWindowState(Qt::WindowMinimized);
    // The window is not hidden from within the state change but some events later, so the test
    // waits for it.
    ASSERT_TRUE(guitest::ProcessEventsUntil([&] { return !window->isVisible(); }));

    // The tray brings it back.
    emit tray->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(TalvernGUITest, AttachingNullModelsOnlyClearsThePointers)
{
    BindModels();
    window->setWalletModel(nullptr);
    window->setClientModel(nullptr);
    // The connections stay; the slots that need a model now do nothing.
    Action("actEncryptWallet")->trigger();
    Action("actOptions")->trigger();
    // These heights showed the bar in the download test; without a client model it must stay
    // hidden.
    window->setNumBlocks(20, 60);
    EXPECT_FALSE(Child<QProgressBar>("syncProgressBar")->isVisibleTo(window.get()));
    // The mark of the test network is kept, since detaching does not reset the title.
    EXPECT_EQ(window->windowTitle(), "Solvenar - Wallet [testnet]");
}

} // namespace

namespace {

TEST_F(TalvernGUITest, TheDebugConsoleRunsNoCommandOnceStoppedForTheShutdown)
{
    BindModels();
    RPCConsole* console = window->findChild<RPCConsole*>();
    ASSERT_NE(console, nullptr);
    QTextEdit* transcript = console->findChild<QTextEdit*>("messagesWidget");
    QLineEdit* edit = console->findChild<QLineEdit*>("lineEdit");
    // Types a line and presses Return, the same way a user runs a command in the console.
    auto enter = [&](const QString& line) {
        edit->setText(line);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    enter("getblockcount");
    // The chain ends at height 20, so a line starting with that number is the command's answer.
    // Waiting for it shows that the console works before it is stopped.
    ASSERT_TRUE(guitest::ProcessEventsUntil([&] { return transcript->toPlainText().contains("\n20"); }));

    // A command queued just before the quit may still be running: the stop waits for it; nothing
    // entered afterwards runs.
    enter("help");
    window->stopDebugConsole();
    // The stop returns only after the command thread has ended, so this can be checked without
    // handling events.
    EXPECT_FALSE(console->isCommandThreadRunning());
    // An unknown command would print an error if it ran, which makes the lack of that text the
    // proof that it did not.
    enter("nosuchcommand");
    guitest::DrainEvents();
    EXPECT_FALSE(transcript->toPlainText().contains("Method not found")) << transcript->toPlainText().toStdString();
    // Stopping twice must do no harm.
    window->stopDebugConsole();
}

} // namespace

namespace {

TEST_F(TalvernGUITest, ALowDiskWarningFoundUnderTheChainLockLeavesTheWindowAnswering)
{
    // The block handler finds the disk full while it holds cs_main; the warning reaches the window
    // through the real handler as a modal box.
    BindModels();
    // The message box handler finds its window through this global. It is cleared at the end,
    // before the window is destroyed.
    SetMainWindow(window.get());
    // The scoped connection ends with the test, so later messages from the core do not reach this
    // window's handler.
    boost::signals2::scoped_connection box = coreUISignals.ShowMessageBox.connect(OnShowMessageBox);
    std::atomic<int> nQuitRequests{0};
    boost::signals2::scoped_connection quit = coreUISignals.RequestQuit.connect([&] { nQuitRequests++; });
    // Written by the handler thread and read by the window's thread while both run, hence atomic.
    std::atomic<bool> fHandlerWentOn{false};
    bool fWentOnWhileTheBoxWasUp = false;
    ModalDialogDriver driver;
    driver.expectDialog("Solvenar", [&](QDialog* dialog) {
        // The box is up and its event loop runs: the handler has gone on and let go of the lock,
        // so the window's polls run, and nothing quits before the user has read the box.
        fWentOnWhileTheBoxWasUp = guitest::ProcessEventsUntil([&] { return fHandlerWentOn.load(); });
        // The polls run only if the handler went on. If it did not, it still holds the lock, and a
        // poll waiting for that lock would hang the test instead of failing it.
        if (fWentOnWhileTheBoxWasUp) {
            clientModel->updateTimer();
            walletModel->pollBalanceChanged();
        }
        // The box is still open at this point, so a quit requested together with the warning would
        // be counted here.
        EXPECT_EQ(nQuitRequests, 0);
        auto* messageBox = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(messageBox, nullptr);
        EXPECT_EQ(messageBox->text(), "Warning: Disk space is low");
        messageBox->button(QMessageBox::Ok)->click();
    });
    std::thread handler([&] {
        // Held until the lambda ends, so the disk check runs under the lock as it does in the
        // block handler.
        LOCK(ChainState().cs_main);
        // The check returns false right away: it passes the warning on and does not wait for the
        // user to close the box.
        EXPECT_FALSE(CheckAvailableDiskSpace(100, 0));
        fHandlerWentOn = true;
    });
    // The box opens on this thread, so its events must be handled before the join.
    EXPECT_TRUE(guitest::ProcessEventsUntil([&] { return driver.pending() == 0; }));
    handler.join();
    EXPECT_TRUE(fWentOnWhileTheBoxWasUp);
    // Once the box is closed, the shutdown is asked for.
    EXPECT_TRUE(guitest::ProcessEventsUntil([&] { return nQuitRequests == 1; }));
    SetMainWindow(nullptr);
}

} // namespace
