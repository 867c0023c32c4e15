// Every page of the window and every dialog, over a real wallet on the fixture chain: at the size
// it opens with and at its narrowest, each visible label shows its whole text in one of the
// window's font families (labelfit.h), on every tab.
#include "guiwallettest.h"
#include "labelfit.h"

#include "qt/aboutdialog.h"
#include "qt/addressbookpage.h"
#include "qt/addresstablemodel.h"
#include "qt/askpassphrasedialog.h"
#include "qt/clientmodel.h"
#include "qt/editaddressdialog.h"
#include "qt/helpmessagebox.h"
#include "qt/optionsdialog.h"
#include "qt/qrcodedialog.h"
#include "qt/rpcconsole.h"
#include "qt/signverifymessagedialog.h"
#include "qt/talverngui.h"
#include "qt/transactiondescdialog.h"

#include <QAction>
#include <QApplication>
#include <QStackedWidget>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Gives each test a wallet with some history and an address book entry, the models over it, and
// helpers that measure a widget's labels tab by tab and at two widths. The records are stored
// before the models are made.
class LabelFitTest : public guitest::GuiWalletModelTest
{
protected:
    std::unique_ptr<ClientModel> clientModel;

    void SetUp() override
    {
        GuiWalletTest::SetUp();
        StartWithMainTo(40);
        // Heights 1, 6, 11 and so on up to 36: eight coinbase records, which give the history and
        // the transaction details something to show.
        for (int nHeight = 1; nHeight <= 40; nHeight += 5)
            StoreAndReport(CoinbaseRecord(nHeight));
        {
            // The inner block lets go of the wallet lock before the models are made.
            LOCK(pwallet->cs_wallet);
            ASSERT_TRUE(pwallet->SetAddressBookEntry(CKeyID(uint160(0x4242)), "Corner shop"));
        }
        MakeModels();
        // Needs optionsModel, so it has to follow MakeModels().
        clientModel = std::make_unique<ClientModel>(optionsModel.get());
        // The dialogs made without the window draw in the font the window sets for everything.
        QApplication::setFont(GUIUtil::windowFont());
    }

    void TearDown() override
    {
        // The client model was given a plain pointer to the options model, so it goes first,
        // before the base class tears down.
        clientModel.reset();
        GuiWalletModelTest::TearDown();
    }

    // Checks the labels of each tab of top (top itself when it has no tabs).
    static void CheckEveryTab(QWidget* top, const std::string& strWhere)
    {
        const QList<QTabWidget*> tabs = top->findChildren<QTabWidget*>();
        // With no tabs there is one state to check. Otherwise the loop below does all the
        // checking, since ExpectLabelsFit() passes over labels that aren't visible and a label on
        // a tab page is measured only while that page is current.
        if (tabs.isEmpty()) guitest::ExpectLabelsFit(top, strWhere);
        for (QTabWidget* tab : tabs) {
            for (int i = 0; i < tab->count(); i++) {
                tab->setCurrentIndex(i);
                // Events are handled before measuring so that the new page has its layout;
                // otherwise the label rectangles could be out of date.
                guitest::DrainEvents();
                guitest::ExpectLabelsFit(top, strWhere + " tab " + tab->tabText(i).toStdString());
            }
        }
    }

    // Shows top at the size it opens with, then at its narrowest (a top-level widget never gets
    // narrower than its layout's minimum), and checks it at both.
    static void CheckAtBothSizes(QWidget* top, const std::string& strWhere)
    {
        // Set before show(), because a change of modality has no effect on a visible widget. An
        // application-modal dialog would be taken by the environment's driver for an unexpected
        // one and rejected.
        top->setWindowModality(Qt::NonModal);
        top->show();
        guitest::DrainEvents();
        const QSize opened = top->size();
        CheckEveryTab(top, strWhere + " at its opening size");
        // Asking for 1 pixel gives the minimum: a dialog that opens 600 wide and needs 450 ends up
        // at 450.
        top->resize(1, opened.height());
        guitest::DrainEvents();
        // Equal widths pass too, as a widget may already open at its narrowest: 500 is less than
        // 501.
        EXPECT_LT(top->width(), opened.width() + 1);
        CheckEveryTab(top, strWhere + " at its minimum width");
        // The main window is checked once for each page, so its size is put back for the next one
        // to start from.
        top->resize(opened);
        top->hide();
    }
};

TEST_F(LabelFitTest, EveryPageOfTheWindow)
{
    // Local to the test, so it is destroyed before TearDown() releases the models it points to.
    TalvernGUI window;
    window.setClientModel(clientModel.get());
    window.setWalletModel(walletModel.get());
    guitest::DrainEvents();
    const struct
    {
        const char* pszAction;
        const char* pszPage;
    } pages[] = {
        {"actShowOverview", "pageOverview"},   {"actShowMining", "pageMining"},
        {"actShowHistory", "pageHistory"},     {"actShowAddressBook", "pageAddressBook"},
        {"actShowReceive", "pageReceive"},     {"actShowSend", "pageSend"},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.pszPage);
        // Pages are reached through the window's own actions, looked up by object name, so
        // renaming an action or a page there means changing this table too.
        QAction* action = window.findChild<QAction*>(page.pszAction);
        ASSERT_NE(action, nullptr);
        action->trigger();
        // Makes sure the page named in the table is the one in front; otherwise the labels of
        // another page would be measured under its name.
        ASSERT_EQ(window.findChild<QStackedWidget*>("pageStack")->currentWidget()->objectName(), page.pszPage);
        CheckAtBothSizes(&window, page.pszPage);
    }
}

TEST_F(LabelFitTest, EveryDialog)
{
    // Holds factories, not widgets: a dialog is built when its turn comes and destroyed before the
    // next. The lambdas refer to the fixture's models, which outlive this function.
    std::vector<std::pair<std::string, std::function<std::unique_ptr<QWidget>()>>> dialogs;
    dialogs.emplace_back("about", [&] {
        auto d = std::make_unique<AboutDialog>();
        d->setModel(clientModel.get());
        return d;
    });
    dialogs.emplace_back("options", [&] {
        auto d = std::make_unique<OptionsDialog>();
        d->setModel(optionsModel.get());
        return d;
    });
    dialogs.emplace_back("sign and verify", [&] {
        auto d = std::make_unique<SignVerifyMessageDialog>();
        d->setModel(walletModel.get());
        return d;
    });
    dialogs.emplace_back("debug window", [&] {
        auto d = std::make_unique<RPCConsole>();
        d->setClientModel(clientModel.get());
        return d;
    });
    // The loop variable is captured by value, because the factory runs after the loop has ended.
    for (const auto mode : {AskPassphraseDialog::Encrypt, AskPassphraseDialog::Unlock, AskPassphraseDialog::ChangePass})
        dialogs.emplace_back("passphrase " + std::to_string(mode), [&, mode] {
            auto d = std::make_unique<AskPassphraseDialog>(mode);
            d->setModel(walletModel.get());
            return d;
        });
    for (const auto mode : {EditAddressDialog::NewReceivingAddress, EditAddressDialog::NewSendingAddress,
                            EditAddressDialog::EditReceivingAddress, EditAddressDialog::EditSendingAddress})
        dialogs.emplace_back("edit address " + std::to_string(mode), [&, mode] {
            auto d = std::make_unique<EditAddressDialog>(mode);
            d->setModel(walletModel->getAddressTableModel());
            return d;
        });
    for (const auto tab : {AddressBookPage::SendingTab, AddressBookPage::ReceivingTab})
        dialogs.emplace_back("address picker " + std::to_string(tab), [&, tab] {
            auto d = std::make_unique<AddressBookPage>(AddressBookPage::ForSending, tab);
            d->setModel(walletModel->getAddressTableModel());
            return d;
        });
    dialogs.emplace_back("qr code", [&] {
        auto d = std::make_unique<QRCodeDialog>(QString::fromStdString(AddressOf(vKeys[K1])), "Corner shop", true);
        d->setModel(optionsModel.get());
        return d;
    });
    dialogs.emplace_back("transaction details", [&] {
        // Row 0 exists because SetUp() stored the coinbase records before the model was made.
        return std::make_unique<TransactionDescDialog>(walletModel->getTransactionTableModel()->index(0, 0));
    });
    dialogs.emplace_back("command-line help", [] {
        return std::make_unique<GUIUtil::HelpMessageBox>("Options:\n  -?                     This help message\n");
    });

    for (const auto& dialog : dialogs) {
        // A fatal failure inside the checks doesn't stop this loop; the trace adds the dialog's
        // name to whatever fails.
        SCOPED_TRACE(dialog.first);
        std::unique_ptr<QWidget> widget = dialog.second();
        CheckAtBothSizes(widget.get(), dialog.first);
    }
}

} // namespace
