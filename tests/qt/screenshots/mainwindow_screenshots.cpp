// The main window on each of its pages, over a real wallet on the fixture chain, drawn on a
// virtual display; see screenshotcheck.h for what is checked.
#include "screenshotcheck.h"

#include "qt/clientmodel.h"
#include "qt/translators.h"
#include "qt/optionsmodel.h"
#include "qt/sendcoinsentry.h"
#include "qt/talverngui.h"
#include "qt/talvernunits.h"
#include "qt/transactiontablemodel.h"
#include "qt/walletmodel.h"

#include "guiwallettest.h"
#include "labelfit.h"

#include <QAction>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace {

using namespace screenshot;

class MainWindowScreenshots : public guitest::GuiWalletModelTest
{
protected:
    static constexpr int HEIGHT = 40;
    std::unique_ptr<ClientModel> clientModel;
    InstalledTranslators translators;
    std::unique_ptr<TalvernGUI> window;

    void SetUp() override
    {
        GuiWalletTest::SetUp();
        StartWithMainTo(HEIGHT);
        for (int nHeight = 1; nHeight <= HEIGHT; nHeight += 5)
            StoreAndReport(CoinbaseRecord(nHeight));
        {
            LOCK(pwallet->cs_wallet);
            ASSERT_TRUE(pwallet->SetAddressBookEntry(CKeyID(uint160(0x4242)), "Corner shop"));
            ASSERT_TRUE(pwallet->SetAddressBookEntry(GetKeyID(vKeys[K1].GetPubKey()), "Mining rewards"));
        }
        // As the program starts: the translation is installed before the models, which name their
        // columns when they are made (the English translation gives the plural forms).
        translators = InstallTranslators(Language());
        MakeModels();
        clientModel = std::make_unique<ClientModel>(optionsModel.get());
        window = std::make_unique<TalvernGUI>();
        window->setClientModel(clientModel.get());
        window->setWalletModel(walletModel.get());
        guitest::DrainEvents();
    }

    void TearDown() override
    {
        window.reset();
        clientModel.reset();
        GuiWalletModelTest::TearDown();
    }

    QWidget* CurrentPage() const { return window->findChild<QStackedWidget*>("pageStack")->currentWidget(); }

    QImage ShowPage(const char* pszAction, const char* pszPage, const QString& strName)
    {
        auto* action = window->findChild<QAction*>(pszAction);
        EXPECT_NE(action, nullptr) << pszAction;
        if (action) action->trigger();
        EXPECT_EQ(CurrentPage()->objectName().toStdString(), pszPage);
        const QImage image = Shoot(window.get(), strName);
        ExpectNotClipped(window.get(), strName.toStdString());
        guitest::ExpectLabelsFit(window.get(), strName.toStdString());
        ExpectToolBarIconsDrawn(image);
        return image;
    }

    // Every tool bar button shows its icon: its picture is not of one colour.
    void ExpectToolBarIconsDrawn(const QImage& image)
    {
        for (QToolBar* bar : window->findChildren<QToolBar*>()) {
            for (QAction* action : bar->actions()) {
                EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
                auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
                if (!button) continue;
                const QSize iconSize = button->iconSize();
                const QRect rect = PictureRect(image, window.get(), button);
                // The icon stands on the left, beside its text.
                const QRect iconRect(rect.x(), rect.y(), iconSize.width() * image.devicePixelRatio() + 8,
                                     rect.height());
                EXPECT_GT(DistinctColours(image, iconRect), 4) << action->objectName().toStdString();
            }
        }
    }
};

} // namespace

TEST_F(MainWindowScreenshots, EveryPage)
{
    if (Language().isEmpty()) {
        EXPECT_EQ(window->windowTitle(), "Solvenar - Wallet [testnet]");
    }
    // The first size the window gives itself in the language (wider where its tool bars need it).
    const QSize defaultSize = window->size();
    EXPECT_GE(defaultSize.width(), 850);
    EXPECT_EQ(defaultSize.height(), 550);

    // Overview: the balance as the wallet holds it, and the out-of-sync notes in red.
    const QImage overview = ShowPage("actShowOverview", "pageOverview", "window-overview");
    auto* balance = window->findChild<QLabel*>("labelBalance");
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(balance->text(), TalvernUnits::formatWithUnit(TalvernUnits::KOLT, walletModel->getBalance()));
    auto* outOfSync = window->findChild<QLabel*>("labelWalletStatus");
    ASSERT_NE(outOfSync, nullptr);
    if (outOfSync->isVisible()) {
        EXPECT_TRUE(HasColour(overview, PictureRect(overview, window.get(), outOfSync), QColor(255, 0, 0), 40));
    }

    // The status bar's icons are drawn.
    for (const char* pszIcon : {"peerCountIcon", "minerStateIcon"}) {
        auto* icon = window->findChild<QLabel*>(pszIcon);
        ASSERT_NE(icon, nullptr) << pszIcon;
        if (icon->isVisible()) {
            EXPECT_FALSE(icon->pixmap().isNull()) << pszIcon;
            EXPECT_GT(DistinctColours(overview, PictureRect(overview, window.get(), icon)), 2) << pszIcon;
        }
    }

    ShowPage("actShowMining", "pageMining", "window-mining");

    ShowPage("actShowHistory", "pageHistory", "window-history");
    auto* history = window->findChild<QWidget*>("historyView")->findChild<QTableView*>();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->model()->rowCount(), walletModel->getTransactionTableModel()->rowCount());
    EXPECT_GT(history->model()->rowCount(), 0);

    ShowPage("actShowAddressBook", "pageAddressBook", "window-addressbook");
    auto* book = window->findChild<QWidget*>("pageAddressBook")->findChild<QTableView*>();
    ASSERT_NE(book, nullptr);
    bool fLabelShown = false;
    for (int row = 0; row < book->model()->rowCount(); row++)
        fLabelShown |= book->model()->index(row, 0).data().toString() == "Corner shop";
    EXPECT_TRUE(fLabelShown);

    ShowPage("actShowReceive", "pageReceive", "window-receive");
    auto* receive = window->findChild<QWidget*>("pageReceive")->findChild<QTableView*>();
    ASSERT_NE(receive, nullptr);
    ASSERT_EQ(receive->model()->rowCount(), 1);
    EXPECT_EQ(receive->model()->index(0, 0).data().toString(), "Mining rewards");

    ShowPage("actShowSend", "pageSend", "window-send");

    // The narrowest the window gets, on its first page.
    window->resize(1, 550);
    ShowPage("actShowOverview", "pageOverview", "window-overview-narrowest");
    window->resize(defaultSize);

    // A payment URI fills the send page and brings it to the front.
    window->findChild<QAction*>("actShowOverview")->trigger();
    const QString address = QString::fromStdString(ForeignAddress());
    window->handleURI("solvenar:" + address + "?amount=1.5&label=Corner%20shop");
    EXPECT_EQ(CurrentPage()->objectName(), "pageSend");
    Shoot(window.get(), "window-send-uri");
    auto entries = window->findChild<QWidget*>("pageSend")->findChildren<SendCoinsEntry*>();
    ASSERT_EQ(entries.size(), 1);
    const SendCoinsRecipient recipient = entries[0]->recipient();
    EXPECT_EQ(recipient.address, address);
    EXPECT_EQ(recipient.label, "Corner shop");
    EXPECT_EQ(recipient.amount, 150000000);
}
