// Every dialog of the window, filled from a real wallet over the fixture chain, drawn on a
// virtual display; see screenshotcheck.h for what is checked.
#include "screenshotcheck.h"

#include "qt/aboutdialog.h"
#include "qt/askpassphrasedialog.h"
#include "qt/clientmodel.h"
#include "qt/coresignalhandlers.h"
#include "qt/guiresources.h"
#include "qt/editaddressdialog.h"
#include "qt/helpmessagebox.h"
#include "qt/optionsdialog.h"
#include "qt/optionsmodel.h"
#include "qt/qrcodedialog.h"
#include "qt/qvalidatedlineedit.h"
#include "qt/rpcconsole.h"
#include "qt/signverifymessagedialog.h"
#include "qt/transactiondescdialog.h"
#include "qt/transactiontablemodel.h"
#include "qt/walletmodel.h"
#include "util/version.h"
#include "wallet/walletsettings.h"

#include "guiwallettest.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplashScreen>
#include <QTabWidget>
#include <QTextEdit>

#include <memory>

namespace {

using namespace screenshot;

class DialogScreenshots : public guitest::GuiWalletModelTest
{
protected:
    static constexpr int HEIGHT = 30;
    std::unique_ptr<ClientModel> clientModel;

    void SetUp() override
    {
        GuiWalletTest::SetUp();
        StartWithMainTo(HEIGHT);
        for (int nHeight = 1; nHeight <= HEIGHT; nHeight += 5)
            StoreAndReport(CoinbaseRecord(nHeight));
        MakeModels();
        clientModel = std::make_unique<ClientModel>(optionsModel.get());
        guitest::DrainEvents();
    }

    void TearDown() override
    {
        clientModel.reset();
        GuiWalletModelTest::TearDown();
    }

    template <typename T>
    static T* Child(QWidget* parent, const char* pszName)
    {
        T* child = parent->findChild<T*>(pszName);
        EXPECT_NE(child, nullptr) << pszName;
        return child;
    }
};

} // namespace

TEST_F(DialogScreenshots, AboutDialog)
{
    AboutDialog dialog;
    dialog.setModel(clientModel.get());
    const QImage image = Shoot(&dialog, "dialog-about");
    ExpectNotClipped(&dialog, "about");
    bool fVersionShown = false;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        fVersionShown |= label->text().contains(QString::fromStdString(GetBuildVersionString()));
    EXPECT_TRUE(fVersionShown);
    // The picture on the left is drawn.
    QLabel* picture = nullptr;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (!label->pixmap().isNull()) picture = label;
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(DistinctColours(image, PictureRect(image, &dialog, picture)), 2);
}

TEST_F(DialogScreenshots, OptionsDialog)
{
    OptionsDialog dialog;
    dialog.setModel(optionsModel.get());
    Shoot(&dialog, "dialog-options");
    ExpectNotClipped(&dialog, "options");
    auto* tabs = dialog.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    for (int i = 1; i < tabs->count(); i++) {
        tabs->setCurrentIndex(i);
        Shoot(&dialog, QStringLiteral("dialog-options-tab%1").arg(i));
        ExpectNotClipped(&dialog, "options tab " + std::to_string(i));
    }
}

TEST_F(DialogScreenshots, SignAndVerifyMessage)
{
    SignVerifyMessageDialog dialog;
    dialog.setModel(walletModel.get());
    const QString address = QString::fromStdString(AddressOf(vKeys[K1]));
    dialog.setAddress_SM(address);
    Child<QPlainTextEdit>(&dialog, "messageIn_SM")->setPlainText("Pay the corner shop");
    // Shown first, as the user sees it: the focus arriving clears the status line.
    Shoot(&dialog, "dialog-signmessage");
    Child<QPushButton>(&dialog, "signMessageButton_SM")->click();
    const QString signature = Child<QLineEdit>(&dialog, "signatureOut_SM")->text();
    EXPECT_FALSE(signature.isEmpty());
    QLabel* status = Child<QLabel>(&dialog, "statusLabel_SM");
    const QImage signedImage = Shoot(&dialog, "dialog-signmessage");
    ExpectNotClipped(&dialog, "sign message");
    EXPECT_TRUE(HasColour(signedImage, PictureRect(signedImage, &dialog, status), QColor(0, 128, 0), 40))
        << status->text().toStdString() << " at " << status->x() << "," << status->y() << " " << status->width() << "x"
        << status->height() << " visible " << status->isVisible();

    // A signature for another message fails: the status in red.
    dialog.showTab_VM(true);
    dialog.setAddress_VM(address);
    Child<QPlainTextEdit>(&dialog, "messageIn_VM")->setPlainText("Pay somebody else");
    Child<QValidatedLineEdit>(&dialog, "signatureIn_VM")->setText(signature);
    Shoot(&dialog, "dialog-verifymessage");
    Child<QPushButton>(&dialog, "verifyMessageButton_VM")->click();
    QLabel* statusVM = Child<QLabel>(&dialog, "statusLabel_VM");
    const QImage failedImage = Shoot(&dialog, "dialog-verifymessage");
    ExpectNotClipped(&dialog, "verify message");
    EXPECT_TRUE(HasColour(failedImage, PictureRect(failedImage, &dialog, statusVM), QColor(255, 0, 0), 40))
        << statusVM->text().toStdString();

    // An address field that fails its check is drawn in the invalid colour.
    auto* addressVM = Child<QValidatedLineEdit>(&dialog, "addressIn_VM");
    addressVM->setText("not an address");
    addressVM->setValid(false);
    const QImage invalidImage = Shoot(&dialog, "dialog-verifymessage-invalid");
    EXPECT_TRUE(HasColour(invalidImage, PictureRect(invalidImage, &dialog, addressVM), QColor(0xFF, 0x80, 0x80), 8));
}

TEST_F(DialogScreenshots, DebugWindow)
{
    RPCConsole console;
    console.setClientModel(clientModel.get());
    Shoot(&console, "dialog-debugwindow");
    ExpectNotClipped(&console, "debug window");
    bool fBlocksShown = false;
    for (QLabel* label : console.findChildren<QLabel*>())
        fBlocksShown |= label->text() == QString::number(HEIGHT);
    EXPECT_TRUE(fBlocksShown);
    auto* tabs = console.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(1);
    Shoot(&console, "dialog-debugwindow-console");
    ExpectNotClipped(&console, "debug console");
}

TEST_F(DialogScreenshots, PassphraseDialogs)
{
    const struct {
        AskPassphraseDialog::Mode mode;
        const char* pszName;
    } modes[] = {
        {AskPassphraseDialog::Encrypt, "dialog-passphrase-encrypt"},
        {AskPassphraseDialog::Unlock, "dialog-passphrase-unlock"},
        {AskPassphraseDialog::ChangePass, "dialog-passphrase-change"},
    };
    for (const auto& m : modes) {
        AskPassphraseDialog dialog(m.mode);
        dialog.setModel(walletModel.get());
        Shoot(&dialog, m.pszName);
        ExpectNotClipped(&dialog, m.pszName);
    }
}

TEST_F(DialogScreenshots, EditAddressDialog)
{
    EditAddressDialog dialog(EditAddressDialog::NewSendingAddress);
    dialog.setModel(walletModel->getAddressTableModel());
    Shoot(&dialog, "dialog-editaddress");
    ExpectNotClipped(&dialog, "edit address");
}

TEST_F(DialogScreenshots, QRCodeDialog)
{
    QRCodeDialog dialog(QString::fromStdString(AddressOf(vKeys[K1])), "Corner shop", true);
    dialog.setModel(optionsModel.get());
    const QImage image = Shoot(&dialog, "dialog-qrcode");
    ExpectNotClipped(&dialog, "qr code");
    QLabel* code = Child<QLabel>(&dialog, "lblQRCode");
    ASSERT_FALSE(code->pixmap().isNull());
    const QRect rect = PictureRect(image, &dialog, code);
    EXPECT_TRUE(HasColour(image, rect, Qt::black, 0));
    EXPECT_TRUE(HasColour(image, rect, Qt::white, 0));
}

TEST_F(DialogScreenshots, TransactionDetails)
{
    TransactionTableModel* table = walletModel->getTransactionTableModel();
    ASSERT_GT(table->rowCount(), 0);
    TransactionDescDialog dialog(table->index(0, 0));
    Shoot(&dialog, "dialog-transactiondetails");
    ExpectNotClipped(&dialog, "transaction details");
    auto* text = dialog.findChild<QTextEdit*>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->toPlainText().contains("Transaction ID")) << text->toPlainText().toStdString();
}

TEST_F(DialogScreenshots, CommandLineHelp)
{
    GUIUtil::HelpMessageBox box("Options:\n  -?                     This help message\n");
    Shoot(&box, "dialog-help");
    ExpectNotClipped(&box, "help");
    EXPECT_TRUE(box.text().startsWith("Solvenar-Qt version"));
}

TEST_F(DialogScreenshots, SplashScreenWithAStartUpMessage)
{
    InitGuiResources();
    QSplashScreen splash(QPixmap(":/images/splash"));
    ASSERT_FALSE(splash.pixmap().isNull());
    splash.show();
    SetSplashScreen(&splash);
    OnShowInitMessage("Loading wallet...");
    SetSplashScreen(nullptr);
    const QImage image = Shoot(&splash, "splash");
    EXPECT_EQ(splash.message(), "Loading wallet...");
    // The message stands at the bottom, centred, in its pale yellow.
    const QRect bottom(image.width() / 4, image.height() * 3 / 4, image.width() / 2, image.height() / 4);
    EXPECT_TRUE(HasColour(image, bottom, QColor(255, 255, 200), 10));
    EXPECT_GT(DistinctColours(image, image.rect()), 16);
}
