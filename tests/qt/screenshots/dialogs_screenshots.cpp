// Every dialog of the window, filled from a real wallet over the fixture chain, drawn on a
// virtual display; see screenshotcheck.h for what is checked.
#include "screenshotcheck.h"

#include "qt/aboutdialog.h"
#include "qt/addressbookpage.h"
#include "qt/addresstablemodel.h"
#include "qt/askpassphrasedialog.h"
#include "qt/clientmodel.h"
#include "qt/translators.h"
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
#include "qt/talverngui.h"
#include "qt/transactiondescdialog.h"
#include "qt/transactiontablemodel.h"
#include "qt/walletmodel.h"
#include "util/version.h"
#include "wallet/walletsettings.h"

#include "guiwallettest.h"
#include "labelfit.h"
#include "modaldialogdriver.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplashScreen>
#include <QTabWidget>
#include <QTextEdit>

#include <memory>

namespace {

using namespace screenshot;

// The pictures are of a real display (the virtual one the test runs on), never of the offscreen
// platform, whoever starts the program: set before the harness picks the platform.
[[maybe_unused]] const bool fOnTheDisplay = setenv("SOLVENAR_GUITEST_PLATFORM", "xcb", 0) == 0;

// Gives each test a wallet over a main chain of 30 blocks, with the models built on it and the
// window's font set. The tests make their own dialogs on the stack, hand them one of these models
// and photograph them, so a dialog is gone before TearDown() releases what it points to.
class DialogScreenshots : public guitest::GuiWalletModelTest
{
protected:
    static constexpr int HEIGHT = 30;
    std::unique_ptr<ClientModel> clientModel;
    InstalledTranslators translators;

    void SetUp() override
    {
        // Calls GuiWalletTest's set-up by name, passing over anything GuiWalletModelTest would
        // add, because the models have to wait for the translation; MakeModels() is called further
        // down instead.
        GuiWalletTest::SetUp();
        StartWithMainTo(HEIGHT);
        // Stores six records, at heights 1, 6, 11, 16, 21 and 26, before the models exist.
        // TransactionDetails depends on them, as it opens the first row of the transaction table.
        for (int nHeight = 1; nHeight <= HEIGHT; nHeight += 5)
            StoreAndReport(CoinbaseRecord(nHeight));
        // As the program starts: the translation is installed before the models, which name their
        // columns when they are made (the English translation gives the plural forms).
        translators = InstallTranslators(Language());
        MakeModels();
        clientModel = std::make_unique<ClientModel>(optionsModel.get());
        // Drawn in the font the window sets for itself and every dialog.
        QApplication::setFont(GUIUtil::windowFont());
        guitest::DrainEvents();
        // The setenv() above is told not to overwrite, so a platform already chosen in the
        // environment stays in force. This check reports such a run.
        EXPECT_EQ(QGuiApplication::platformName(), "xcb");
    }

    // A tab's name for a picture: its page's object name without "tab", in lower case.
    static QString TabName(QTabWidget* tabs, int i)
    {
        // A page named "tabMain" gives "main". A page with no object name, or one named just
        // "tab", leaves nothing after the cut and gets its index, so that two such pages still
        // have different picture names.
        QString name = tabs->widget(i)->objectName();
        if (name.startsWith("tab")) name = name.mid(3);
        return name.isEmpty() ? QString::number(i) : name.toLower();
    }

    void TearDown() override
    {
        // The client model was made with a raw pointer to optionsModel, so it goes before the base
        // class tears down. Left to the fixture's destructor, it would outlive that teardown.
        clientModel.reset();
        GuiWalletModelTest::TearDown();
    }

    // Finds a descendant at any depth by both type and object name. ASSERT_NE can't be used in a
    // function that returns a value, so a missing child is recorded as a failure with its name and
    // the caller receives null.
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
    guitest::ExpectLabelsFit(&dialog, "about");
    // The version may stand in any label and with other text around it, so the labels are searched
    // with contains() and one match is enough.
    bool fVersionShown = false;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        fVersionShown |= label->text().contains(QString::fromStdString(GetBuildVersionString()));
    EXPECT_TRUE(fVersionShown);
    // The picture on the left is drawn.
    QLabel* picture = nullptr;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (!label->pixmap().isNull()) picture = label;
    ASSERT_NE(picture, nullptr);
    // A plain background, or a background with one flat colour on it, has at most two colours, so
    // the label's area needs at least three to count as a drawn picture.
    EXPECT_GT(DistinctColours(image, PictureRect(image, &dialog, picture)), 2);
}

TEST_F(DialogScreenshots, OptionsDialog)
{
    OptionsDialog dialog;
    dialog.setModel(optionsModel.get());
    auto* tabs = dialog.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    // With a single tab the loop would still pass, so the count is checked first.
    ASSERT_GT(tabs->count(), 1);
    // Every tab under its own name, the first (Main) one included.
    for (int i = 0; i < tabs->count(); i++) {
        tabs->setCurrentIndex(i);
        // The picture is named after the page and not its position, so moving a named tab leaves
        // its picture's name as it was.
        const QString name = "dialog-options-" + TabName(tabs, i);
        Shoot(&dialog, name);
        ExpectNotClipped(&dialog, name.toStdString());
        guitest::ExpectLabelsFit(&dialog, name.toStdString());
    }
}

TEST_F(DialogScreenshots, SignAndVerifyMessage)
{
    // Signs one message and carries the address and signature over to the verifying side with a
    // different message. The address and signature belong together there, so the text is what
    // makes the verification fail.
    SignVerifyMessageDialog dialog;
    dialog.setModel(walletModel.get());
    const QString address = QString::fromStdString(AddressOf(vKeys[K1]));
    dialog.setAddress_SM(address);
    Child<QPlainTextEdit>(&dialog, "messageIn_SM")->setPlainText("Pay the corner shop");
    // Shown first, as the user sees it: the focus arriving clears the status line.
    Shoot(&dialog, "dialog-signmessage");
    guitest::ExpectLabelsFit(&dialog, "sign message");
    Child<QPushButton>(&dialog, "signMessageButton_SM")->click();
    // Read after the click, because the signature is the result of it; the same string is pasted
    // into the verifying side below.
    const QString signature = Child<QLineEdit>(&dialog, "signatureOut_SM")->text();
    EXPECT_FALSE(signature.isEmpty());
    QLabel* status = Child<QLabel>(&dialog, "statusLabel_SM");
    const QImage signedImage = Shoot(&dialog, "dialog-signmessage-signed");
    ExpectNotClipped(&dialog, "sign message");
    guitest::ExpectLabelsFit(&dialog, "sign message signed");
    // Looks at the drawn pixels, not at the label's text. On failure the text, position, size and
    // visibility are printed, which tells a wrong colour from a label that is hidden or out of
    // place.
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
    const QImage failedImage = Shoot(&dialog, "dialog-verifymessage-failed");
    ExpectNotClipped(&dialog, "verify message");
    guitest::ExpectLabelsFit(&dialog, "verify message failed");
    EXPECT_TRUE(HasColour(failedImage, PictureRect(failedImage, &dialog, statusVM), QColor(255, 0, 0), 40))
        << statusVM->text().toStdString();

    // An address field that fails its check is drawn in the invalid colour.
    auto* addressVM = Child<QValidatedLineEdit>(&dialog, "addressIn_VM");
    addressVM->setText("not an address");
    // The state is set by hand, after the text and without pressing the verify button, so this
    // picture depends on the field's own drawing and not on a verification.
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
    // The whole text has to equal "30", the height the chain was built to. A label that merely
    // contains those digits, such as "130", does not count.
    for (QLabel* label : console.findChildren<QLabel*>())
        fBlocksShown |= label->text() == QString::number(HEIGHT);
    EXPECT_TRUE(fBlocksShown);
    auto* tabs = console.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    guitest::ExpectLabelsFit(&console, "debug window");
    // The first picture is of the tab the window opens on; the second tab, at index 1, is chosen
    // by hand for the console picture.
    tabs->setCurrentIndex(1);
    Shoot(&console, "dialog-debugwindow-console");
    ExpectNotClipped(&console, "debug console");
    guitest::ExpectLabelsFit(&console, "debug console");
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
        // The mode is given to the constructor, so each picture needs a dialog of its own.
        AskPassphraseDialog dialog(m.mode);
        dialog.setModel(walletModel.get());
        Shoot(&dialog, m.pszName);
        ExpectNotClipped(&dialog, m.pszName);
        guitest::ExpectLabelsFit(&dialog, m.pszName);
    }
}

TEST_F(DialogScreenshots, EditAddressDialogInEachMode)
{
    {
        // The lock lasts for the braces alone, so it is released again before the events are
        // processed below.
        LOCK(pwallet->cs_wallet);
        ASSERT_TRUE(pwallet->SetAddressBookEntry(CKeyID(uint160(0x4242)), "Corner shop"));
    }
    // A receiving address is listed once it has an entry of the address book.
    {
        LOCK(pwallet->cs_wallet);
        ASSERT_TRUE(pwallet->SetAddressBookEntry(GetKeyID(vKeys[K1].GetPubKey()), "Mining rewards"));
    }
    guitest::DrainEvents();
    // Rows are looked up after both entries are stored and the events have run, and a negative
    // result means the address is not listed. The loop below does not accept any of its dialogs,
    // so the row numbers put into the array stay right until the last picture.
    AddressTableModel* table = walletModel->getAddressTableModel();
    ASSERT_GE(table->lookupAddress(QString::fromStdString(ForeignAddress())), 0);
    const struct {
        EditAddressDialog::Mode mode;
        const char* pszName;
        int nRow; // the row loaded for editing, -1 for none
    } modes[] = {
        {EditAddressDialog::NewReceivingAddress, "dialog-editaddress-newreceiving", -1},
        {EditAddressDialog::NewSendingAddress, "dialog-editaddress-newsending", -1},
        {EditAddressDialog::EditReceivingAddress, "dialog-editaddress-editreceiving",
         table->lookupAddress(QString::fromStdString(AddressOf(vKeys[K1])))},
        {EditAddressDialog::EditSendingAddress, "dialog-editaddress-editsending",
         table->lookupAddress(QString::fromStdString(ForeignAddress()))},
    };
    for (const auto& m : modes) {
        EditAddressDialog dialog(m.mode);
        dialog.setModel(table);
        const bool fEdit = m.mode == EditAddressDialog::EditReceivingAddress || m.mode == EditAddressDialog::EditSendingAddress;
        // The two modes for a new address carry row -1 and must not reach loadRow(); their dialogs
        // are photographed as they open.
        if (fEdit) {
            // The picture of an edit is of the row it edits: a row that is not there fails the run.
            ASSERT_GE(m.nRow, 0) << m.pszName << ": the address to edit is not in the table";
            dialog.loadRow(m.nRow);
            auto* address = dialog.findChild<QLineEdit*>("addressEdit");
            auto* label = dialog.findChild<QLineEdit*>("labelEdit");
            ASSERT_NE(address, nullptr);
            ASSERT_NE(label, nullptr);
            // Compares the field with the table's own value for that row, which shows that
            // loadRow() took the right row and not just some row.
            EXPECT_EQ(address->text(), table->index(m.nRow, AddressTableModel::Address).data(Qt::EditRole).toString())
                << m.pszName;
            // Two empty strings would also pass the comparison above, so emptiness is ruled out
            // separately, for the label as well.
            EXPECT_FALSE(address->text().isEmpty()) << m.pszName;
            EXPECT_FALSE(label->text().isEmpty()) << m.pszName;
        }
        Shoot(&dialog, m.pszName);
        ExpectNotClipped(&dialog, m.pszName);
        guitest::ExpectLabelsFit(&dialog, m.pszName);
    }
}

TEST_F(DialogScreenshots, AddressPickers)
{
    for (const auto tab : {AddressBookPage::SendingTab, AddressBookPage::ReceivingTab}) {
        // The purpose stays ForSending for both pictures; the tab is what changes.
        AddressBookPage picker(AddressBookPage::ForSending, tab);
        picker.setModel(walletModel->getAddressTableModel());
        const QString name = tab == AddressBookPage::SendingTab ? "dialog-addresspicker-sending"
                                                                : "dialog-addresspicker-receiving";
        Shoot(&picker, name);
        ExpectNotClipped(&picker, name.toStdString());
        guitest::ExpectLabelsFit(&picker, name.toStdString());
    }
}

// The questions and warnings the window asks in message boxes, photographed as they open.
TEST_F(DialogScreenshots, MessageBoxes)
{
    TalvernGUI window;
    window.setClientModel(clientModel.get());
    window.setWalletModel(walletModel.get());
    // Builds the handler for one expected box: photograph it, check it, then click the button that
    // pick returns. The click comes last because it closes the box. pick is a plain function
    // pointer, so the lambdas passed for it can't capture anything, and pszName is kept as a
    // pointer, so it has to be a string that outlives the handler, as the literals here do.
    auto shootAndAnswer = [](const char* pszName, QAbstractButton* (*pick)(QMessageBox*)) {
        return [pszName, pick](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(box, nullptr) << pszName;
            Shoot(box, pszName);
            ExpectNotClipped(box, pszName);
            guitest::ExpectLabelsFit(box, pszName);
            pick(box)->click();
        };
    };
    {
        ModalDialogDriver driver;
        // The expectation is set before askFee() is called, because the box opens inside that call
        // and has to be answered there.
        driver.expectDialog(Translated("TalvernGUI", "Confirm transaction fee"), shootAndAnswer("messagebox-fee", [](QMessageBox* b) {
            return static_cast<QAbstractButton*>(b->button(QMessageBox::Cancel));
        }));
        // Starts as true, so that the check below passes only if cancelling really wrote false.
        bool fPay = true;
        // With eight decimal places to the coin, as an amount of 1.5 is 150000000, this fee is 2.5
        // coins.
        window.askFee(250000000, &fPay);
        EXPECT_FALSE(fPay);
    }
    {
        ModalDialogDriver driver;
        driver.expectDialog(Translated("AskPassphraseDialog", "Confirm wallet encryption"), shootAndAnswer("messagebox-encryptwallet", [](QMessageBox* b) {
            return static_cast<QAbstractButton*>(b->button(QMessageBox::Cancel));
        }));
        AskPassphraseDialog dialog(AskPassphraseDialog::Encrypt);
        dialog.setModel(walletModel.get());
        for (const char* pszField : {"passEdit2", "passEdit3"})
            Child<QLineEdit>(&dialog, pszField)->setText("correct horse");
        // open() shows the dialog and returns at once, where exec() would block, so the test can
        // fill the dialog and call accept() itself. Both new passphrase fields hold the same text
        // by then, so a mismatch can't stop it before the question.
        dialog.open();
        dialog.accept();
        // Nothing else here would show that the question was asked, so the driver must have no
        // expected box left over.
        EXPECT_EQ(driver.pending(), 0u);
    }
    {
        ModalDialogDriver driver;
        // This title is the one the test itself passes to error(), so it is not looked up with
        // Translated() as the two above are.
        driver.expectDialog("Solvenar", shootAndAnswer("messagebox-error", [](QMessageBox* b) {
            return static_cast<QAbstractButton*>(b->button(QMessageBox::Ok));
        }));
        window.error("Solvenar", "Warning: Disk space is low", true);
        EXPECT_EQ(driver.pending(), 0u);
    }
}

TEST_F(DialogScreenshots, QRCodeDialog)
{
    QRCodeDialog dialog(QString::fromStdString(AddressOf(vKeys[K1])), "Corner shop", true);
    dialog.setModel(optionsModel.get());
    const QImage image = Shoot(&dialog, "dialog-qrcode");
    ExpectNotClipped(&dialog, "qr code");
    guitest::ExpectLabelsFit(&dialog, "qr code");
    QLabel* code = Child<QLabel>(&dialog, "lblQRCode");
    // Without a picture the colour checks below would be reading an empty label, so the test stops
    // here.
    ASSERT_FALSE(code->pixmap().isNull());
    const QRect rect = PictureRect(image, &dialog, code);
    // A code needs both its dark squares and its light ground. A blank label could supply one of
    // the two colours but not both.
    EXPECT_TRUE(HasColour(image, rect, Qt::black, 0));
    EXPECT_TRUE(HasColour(image, rect, Qt::white, 0));
}

TEST_F(DialogScreenshots, TransactionDetails)
{
    TransactionTableModel* table = walletModel->getTransactionTableModel();
    // Row 0 exists only if the table has rows; an empty table would give the dialog an invalid
    // index.
    ASSERT_GT(table->rowCount(), 0);
    TransactionDescDialog dialog(table->index(0, 0));
    Shoot(&dialog, "dialog-transactiondetails");
    ExpectNotClipped(&dialog, "transaction details");
    guitest::ExpectLabelsFit(&dialog, "transaction details");
    auto* text = dialog.findChild<QTextEdit*>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->toPlainText().contains(Translated("TransactionDesc", "Transaction ID"))) << text->toPlainText().toStdString();
    // Counts read in English ("35 more blocks"), never "block(s)".
    EXPECT_FALSE(text->toPlainText().contains("(s)")) << text->toPlainText().toStdString();
}

TEST_F(DialogScreenshots, CommandLineHelp)
{
    // Qt adds the details button itself when a message box has detailed text and gives it the
    // action role. It has no standard button code, and its text may be translated, so it is found
    // by that role below.
    GUIUtil::HelpMessageBox box("Options:\n  -?                     This help message\n");
    Shoot(&box, "dialog-help");
    ExpectNotClipped(&box, "help");
    guitest::ExpectLabelsFit(&box, "help");
    // The option table behind the details button, shown too.
    for (QAbstractButton* button : box.buttons())
        if (box.buttonRole(button) == QMessageBox::ActionRole) button->click();
    Shoot(&box, "dialog-help-details");
    ExpectNotClipped(&box, "help details");
    EXPECT_TRUE(box.text().startsWith(Translated("GUIUtil::HelpMessageBox", "Solvenar-Qt") + " " +
                                      Translated("GUIUtil::HelpMessageBox", "version")));
}

TEST_F(DialogScreenshots, SplashScreenWithAStartUpMessage)
{
    // The ":/" path is read from Qt's resource system, so the resources are set up before the
    // pixmap is loaded. If they were not there the pixmap would be null and the test would stop at
    // the check.
    InitGuiResources();
    QSplashScreen splash(QPixmap(":/images/splash"));
    ASSERT_FALSE(splash.pixmap().isNull());
    splash.show();
    SetSplashScreen(&splash);
    OnShowInitMessage("Loading wallet...");
    // The splash screen is a local of this test, so the pointer handed over above is taken back
    // before it can dangle. The message has been shown by then and stays on the splash screen for
    // the picture.
    SetSplashScreen(nullptr);
    const QImage image = Shoot(&splash, "splash");
    EXPECT_EQ(splash.message(), "Loading wallet...");
    // The message stands at the bottom, centred, in its pale yellow.
    const QRect bottom(image.width() / 4, image.height() * 3 / 4, image.width() / 2, image.height() / 4);
    // The area searched is the middle half of the width and the lowest quarter of the height: for
    // a picture of 400 by 300 it starts at (100, 225) and measures 200 by 75. A message at the top
    // or in a corner would be missed.
    EXPECT_TRUE(HasColour(image, bottom, QColor(255, 255, 200), 10));
    // The message and a flat ground alone give few colours, so more than 16 over the whole picture
    // point to the image behind them being drawn.
    EXPECT_GT(DistinctColours(image, image.rect()), 16);
}
