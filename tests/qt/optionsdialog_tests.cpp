// The options dialog over a real options model: loading, the save buttons, the proxy address
// check (on focus-out and again at OK or Apply), the restart warnings, Apply then Cancel.
#include "guiwallettest.h"

#include "qt/optionsdialog.h"
#include "qt/optionsmodel.h"
#include "qt/qvalidatedlineedit.h"
#include "qt/qvaluecombobox.h"

#include "modaldialogdriver.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kWarning = QStringLiteral("This setting will take effect after restarting Solvenar.");

// Binds a new dialog to a new model. The tests act on the widgets and then read the model's rows,
// so they can tell what is merely typed from what has been written.
class OptionsDialogTest : public guitest::GuiWalletTest
{
protected:
    std::unique_ptr<OptionsModel> model;
    std::unique_ptr<OptionsDialog> dialog;

    void SetUp() override
    {
        GuiWalletTest::SetUp();
        model = std::make_unique<OptionsModel>();
        dialog = std::make_unique<OptionsDialog>();
        dialog->setModel(model.get());
    }

    // The dialog goes first because it was given a plain pointer to the model.
    void TearDown() override
    {
        dialog.reset();
        model.reset();
        GuiWalletTest::TearDown();
    }

    // findChild matches the type as well as the name, and a base type fits too: proxyIp is found
    // both as QLineEdit and as QValidatedLineEdit.
    template <typename T> T* Child(const char* name) { return dialog->findChild<T*>(QString::fromLatin1(name)); }
    QPushButton* Ok() { return Child<QPushButton>("okButton"); }
    QPushButton* Apply() { return Child<QPushButton>("applyButton"); }
    QVariant Row(int row) { return model->data(model->index(row, 0), Qt::EditRole); }
};

TEST_F(OptionsDialogTest, OpensOnTheNetworkTabWithTheButtonsOffUntilAnEdit)
{
    EXPECT_EQ(model->rowCount(), 13);
    EXPECT_EQ(Child<QTabWidget>("tabWidget")->currentIndex(), 1);
    EXPECT_EQ(Child<QCheckBox>("connectSocks")->isChecked(), Row(OptionsModel::ProxyUse).toBool());
    EXPECT_EQ(Child<QLineEdit>("proxyIp")->text(), Row(OptionsModel::ProxyIP).toString());
    EXPECT_FALSE(Child<QLineEdit>("proxyIp")->isEnabled());
    EXPECT_FALSE(Child<QLineEdit>("proxyPort")->isEnabled());
    EXPECT_FALSE(Child<QValueComboBox>("socksVersion")->isEnabled());
    EXPECT_FALSE(Ok()->isEnabled());
    EXPECT_FALSE(Apply()->isEnabled());

    // toggle changes the box whatever value was loaded, so it is certain to count as an edit.
    Child<QCheckBox>("minimizeToTray")->toggle();
    EXPECT_TRUE(Ok()->isEnabled());
    EXPECT_TRUE(Apply()->isEnabled());
}

TEST_F(OptionsDialogTest, TheProxyWarningIsShownOnceAndEnablesTheFields)
{
    dialog->show();
    ModalDialogDriver driver;
    // Set before the click, since the modal box opens and closes inside it.
    driver.expectMessageBox(QStringLiteral("Warning"), kWarning);
    // A real click is needed: the other tests switch this box with setChecked and meet no warning.
    Child<QCheckBox>("connectSocks")->click();
    EXPECT_TRUE(Child<QLineEdit>("proxyIp")->isEnabled());
    EXPECT_TRUE(Ok()->isEnabled());
    // Off and on again: three clicks in all, but still one box.
    Child<QCheckBox>("connectSocks")->click();
    Child<QCheckBox>("connectSocks")->click();
    EXPECT_EQ(driver.seen().size(), 1u);
}

TEST_F(OptionsDialogTest, AHostNameIsRefusedAsProxyOnFocusOutAndAtOk)
{
    Child<QCheckBox>("connectSocks")->setChecked(true);
    QValidatedLineEdit* ip = Child<QValidatedLineEdit>("proxyIp");
    QLabel* status = Child<QLabel>("statusLabel");
    const QString stored = Row(OptionsModel::ProxyIP).toString();

    struct Case
    {
        const char* text;
        bool fValid;
    };
    // Refused and accepted texts alternate, so each accepted one must also clear the error that
    // the one before it left. Even localhost is refused, while a numeric address may carry a port.
    const std::vector<Case> cases = {
        {"proxy.example", false}, {"10.0.0.1", true}, {"localhost", false}, {"10.0.0.1:9150", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ip->setText(QString::fromLatin1(c.text));
        // The event is sent straight to the field, so the test does not depend on which window has
        // the focus, and the check has run when sendEvent returns.
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(ip, &out);
        EXPECT_EQ(Ok()->isEnabled(), c.fValid);
        EXPECT_EQ(Apply()->isEnabled(), c.fValid);
        if (c.fValid) {
            EXPECT_TRUE(status->text().isEmpty());
        } else {
            EXPECT_EQ(status->text(), QStringLiteral("The supplied proxy address is invalid."));
            EXPECT_EQ(status->styleSheet(), QStringLiteral("QLabel { color: red; }"));
            EXPECT_EQ(ip->styleSheet(), QStringLiteral("background:#FF8080"));
        }
    }

    // Typed and confirmed at once, without the field losing the focus: OK writes nothing.
    ip->setText(QStringLiteral("proxy.example"));
    // The last case was valid and left OK enabled; click does nothing on a disabled button. The
    // status label was empty, so the error below comes from the check made at OK.
    Ok()->click();
    EXPECT_EQ(Row(OptionsModel::ProxyIP).toString(), stored);
    // Zero is what a dialog holds until it is accepted, so the refused OK did not close it as
    // accepted.
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_EQ(status->text(), QStringLiteral("The supplied proxy address is invalid."));
}

TEST_F(OptionsDialogTest, ApplyThenCancelKeepsTheAppliedValues)
{
    const bool fTray = Row(OptionsModel::MinimizeToTray).toBool();
    Child<QCheckBox>("minimizeToTray")->setChecked(!fTray);
    Apply()->click();
    // Nothing is left to apply, but OK stays on.
    EXPECT_FALSE(Apply()->isEnabled());
    EXPECT_TRUE(Ok()->isEnabled());
    EXPECT_EQ(Row(OptionsModel::MinimizeToTray).toBool(), !fTray);

    // A second edit, made after Apply and not applied itself. Cancel must leave its row alone
    // without taking back the tray value applied before.
    Child<QCheckBox>("minimizeOnClose")->toggle();
    const bool fClose = Row(OptionsModel::MinimizeOnClose).toBool();
    Child<QPushButton>("cancelButton")->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(Row(OptionsModel::MinimizeToTray).toBool(), !fTray);
    EXPECT_EQ(Row(OptionsModel::MinimizeOnClose).toBool(), fClose);
}

TEST_F(OptionsDialogTest, ThePortTakesOnlyNumbersUpTo65535)
{
    // The port field takes keys only while it is enabled, which needs proxy use to be on.
    Child<QCheckBox>("connectSocks")->setChecked(true);
    QLineEdit* port = Child<QLineEdit>("proxyPort");
    port->clear();
    // The validator drops x, the minus sign and the dot one key at a time, leaving 9, 0, 5, 0.
    QTest::keyClicks(port, QStringLiteral("9x0-5.0"));
    EXPECT_EQ(port->text(), QStringLiteral("9050"));
    EXPECT_TRUE(port->hasAcceptableInput());
    // setText is not filtered as typing is, so 65536, one above the limit, gets into the field and
    // is only marked unacceptable.
    port->setText(QStringLiteral("65536"));
    EXPECT_FALSE(port->hasAcceptableInput());
}

} // namespace
