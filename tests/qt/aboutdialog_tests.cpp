// The about box: the version text with and without a client model, and both ways out of exec().
#include "guiwallettest.h"

#include "qt/aboutdialog.h"
#include "qt/clientmodel.h"
#include "qt/optionsmodel.h"

#include "modaldialogdriver.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Adds nothing to its base; it gives these tests a suite name of their own.
class AboutDialogTest : public guitest::GuiWalletTest
{
};

// Finds the label by its object name, which must match the one in the dialog's form.
QString VersionText(AboutDialog& dialog)
{
    return dialog.findChild<QLabel*>(QStringLiteral("versionLabel"))->text();
}

TEST_F(AboutDialogTest, ShowsTheClientVersionOnlyWithAModel)
{
    AboutDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About Solvenar"));
    // A null model must be accepted and leave the label's built-in text alone.
    dialog.setModel(nullptr);
    EXPECT_EQ(VersionText(dialog), QStringLiteral("0.3.666-beta"));
    EXPECT_FALSE(dialog.findChild<QLabel*>(QStringLiteral("label_4"))->pixmap().isNull());

    // Declared before the client model, which is given its address, and so destroyed after it.
    OptionsModel options;
    ClientModel client(&options);
    dialog.setModel(&client);
    EXPECT_EQ(VersionText(dialog), client.formatFullVersion());
}

TEST_F(AboutDialogTest, OkAcceptsAndEscapeRejects)
{
    {
        AboutDialog dialog;
        ModalDialogDriver driver;
        // exec() blocks in its own event loop, so the answer has to be registered before the call.
        driver.expectDialog(QStringLiteral("About Solvenar"), [](QDialog* shown) {
            shown->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_FALSE(dialog.isVisible());
    }
    {
        AboutDialog dialog;
        ModalDialogDriver driver;
        // The same dialog closed by key: Escape must end exec() with the other result.
        driver.expectDialog(QStringLiteral("About Solvenar"),
                            [](QDialog* shown) { QTest::keyClick(shown, Qt::Key_Escape); });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
    }
}

} // namespace
