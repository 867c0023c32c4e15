// The passphrase dialog on a real wallet: each mode's fields and OK button, encryption, unlocking
// and changing the passphrase through it, the refused decryption, passphrases reaching the wallet
// as UTF-8 and never cut short, the fields wiped, and the Caps Lock guess from typed letters.
#include "guiwallettest.h"
#include "modaldialogdriver.h"

#include "qt/askpassphrasedialog.h"
#include "qt/optionsmodel.h"
#include "qt/walletmodel.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Fills the passphrase dialog's fields, confirms it, and compares the outcome with the state of a
// real wallet. The message boxes opened on the way are answered by ModalDialogDriver, so each
// expected box is queued before the call that opens it, in the order of appearance. Fields are
// numbered 1 for the current passphrase, 2 for the new one and 3 for its repetition. Calls made
// straight on pwallet then show which passphrase really reached the wallet.
const char* PASS = "correct horse";
const QString CAPS_WARNING = "Warning: The Caps Lock key is on.";

class AskPassphraseDialogTest : public guitest::GuiWalletModelTest
{
protected:

    // Leaves the wallet unencrypted with its models ready. Tests that need a locked one call
    // EncryptDirectly afterwards.
    void SetUp() override
    {
        GuiWalletTest::SetUp();
        ASSERT_TRUE(StartNode());
        MakeModels();
    }

    // Bypasses the dialog, so the unlock, change and decrypt tests do not depend on its encryption
    // mode.
    void EncryptDirectly() { ASSERT_TRUE(pwallet->EncryptWithPassphrase(LockedString(PASS))); }

    // Finds the widget by its object name in the form, with n from 1 to 3. A renamed widget or
    // another number gives null, which the callers would dereference.
    static QLineEdit* Field(QDialog& d, int n) { return d.findChild<QLineEdit*>(QString("passEdit%1").arg(n)); }
    static QPushButton* OkButton(QDialog& d)
    {
        return d.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
    }
    static QString CapsText(QDialog& d) { return d.findChild<QLabel*>("capsLabel")->text(); }
};

TEST_F(AskPassphraseDialogTest, EachModeShowsItsFieldsAndEnablesOkOnlyWhenFilled)
{
    struct Case
    {
        AskPassphraseDialog::Mode mode;
        QString title;
        // Entry n - 1 belongs to field n.
        bool fShown[3];
    };
    const Case cases[] = {
        {AskPassphraseDialog::Encrypt, "Encrypt wallet", {false, true, true}},
        {AskPassphraseDialog::Unlock, "Unlock wallet", {true, false, false}},
        {AskPassphraseDialog::ChangePass, "Change passphrase", {true, true, true}},
        {AskPassphraseDialog::Decrypt, "Decrypt wallet", {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // No model is set, so the visible fields and the OK button depend on the mode and the
        // typed text alone.
        AskPassphraseDialog dialog(c.mode);
        EXPECT_EQ(dialog.windowTitle(), c.title);
        EXPECT_EQ(dialog.size(), QSize(598, 198));
        EXPECT_EQ(dialog.minimumWidth(), 550);
        // Needed before the visibility checks, because isVisible() is false for every child of a
        // hidden window.
        dialog.show();
        EXPECT_FALSE(OkButton(dialog)->isEnabled());
        for (int n = 1; n <= 3; n++) EXPECT_EQ(Field(dialog, n)->isVisible(), c.fShown[n - 1]) << n;
        // OK follows the shown fields: each one filled in turn, the last one enables it.
        int nShown = 0, nTotal = 0;
        // Adding the flags counts the shown fields. Encrypt has 2, so filling field 2 compares 1
        // with 2 and expects OK disabled, then field 3 compares 2 with 2 and expects it enabled.
        for (bool f : c.fShown) nTotal += f;
        for (int n = 1; n <= 3; n++) {
            if (!c.fShown[n - 1]) continue;
            Field(dialog, n)->setText("x");
            EXPECT_EQ(OkButton(dialog)->isEnabled(), ++nShown == nTotal);
        }
        // Empties the first shown field, which is field 2 for Encrypt and field 1 otherwise. One
        // empty field is enough to disable OK.
        Field(dialog, c.fShown[0] ? 1 : 2)->clear();
        EXPECT_FALSE(OkButton(dialog)->isEnabled());
    }
}

TEST_F(AskPassphraseDialogTest, EncryptAsksFirstRefusesAMismatchAndEncryptsTheRealWallet)
{
    AskPassphraseDialog dialog(AskPassphraseDialog::Encrypt);
    dialog.setModel(walletModel.get());
    ModalDialogDriver driver;

    // Cancel to the question: rejected, nothing encrypted.
    Field(dialog, 2)->setText(PASS);
    Field(dialog, 3)->setText(PASS);
    // Shown as rich text: the line break is a <br>, which a line feed would not be.
    driver.expectMessageBoxContaining("Confirm wallet encryption", "<b>LOSE ALL OF YOUR SOLVENARS</b>!<br>Are you sure",
                                      QMessageBox::Cancel);
    // Unlike exec(), open() returns at once, so the test itself can go on to confirm the dialog.
    dialog.open();
    // Returns only after the nested message boxes have closed, which is why their answers are
    // queued beforehand.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(walletModel->getEncryptionStatus(), WalletModel::Unencrypted);

    // Different passphrases: reported after the question, before the wallet is touched.
    Field(dialog, 2)->setText(PASS);
    Field(dialog, 3)->setText("correct horsf");
    driver.expectMessageBoxContaining("Confirm wallet encryption", "Are you sure", QMessageBox::Yes);
    driver.expectMessageBox("Wallet encryption failed", "The supplied passphrases do not match.");
    // Opened again because the rejection above hid the dialog.
    dialog.open();
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(walletModel->getEncryptionStatus(), WalletModel::Unencrypted);
    EXPECT_EQ(driver.seen().back().icon, QMessageBox::Critical);

    // Only the repetition is corrected. Field 2 must have kept its text through the mismatch, or
    // the two would differ again.
    Field(dialog, 3)->setText(PASS);
    driver.expectMessageBoxContaining("Confirm wallet encryption", "Are you sure", QMessageBox::Yes);
    driver.expectMessageBoxContaining("Wallet encrypted", "Solvenar will close now");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Nothing left in the queue means that each expected box really appeared.
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(walletModel->getEncryptionStatus(), WalletModel::Locked);
    // Shows that the wallet was encrypted with exactly the typed text. It comes after the status
    // check because it changes that status.
    EXPECT_TRUE(pwallet->UnlockWithPassphrase(LockedString(PASS)));
    // The fields were emptied right after the wallet call.
    EXPECT_TRUE(Field(dialog, 2)->text().isEmpty());
    EXPECT_TRUE(Field(dialog, 3)->text().isEmpty());
}

TEST_F(AskPassphraseDialogTest, UnlockStaysOpenOnAWrongPassphraseAndUnlocksOnTheRightOne)
{
    EncryptDirectly();
    AskPassphraseDialog dialog(AskPassphraseDialog::Unlock);
    dialog.setModel(walletModel.get());
    dialog.open();
    ModalDialogDriver driver;

    QTest::keyClicks(Field(dialog, 1), "wrong");
    driver.expectMessageBox("Wallet unlock failed", "The passphrase entered for the wallet decryption was incorrect.");
    // A click does nothing on a disabled button, so this also covers the path from the typed text
    // through the enabled OK button to accept().
    OkButton(dialog)->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(walletModel->getEncryptionStatus(), WalletModel::Locked);
    // Typed keys add to what a field holds. Without this clearing, the next attempt would send
    // "wrongcorrect horse".
    EXPECT_TRUE(Field(dialog, 1)->text().isEmpty());

    QTest::keyClicks(Field(dialog, 1), PASS);
    OkButton(dialog)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(walletModel->getEncryptionStatus(), WalletModel::Unlocked);
}

TEST_F(AskPassphraseDialogTest, ChangePassphraseChecksTheRepetitionAndTheOldPassphrase)
{
    EncryptDirectly();
    AskPassphraseDialog dialog(AskPassphraseDialog::ChangePass);
    dialog.setModel(walletModel.get());
    dialog.open();
    ModalDialogDriver driver;

    // setText replaces the old content, so each attempt starts from exactly these three texts.
    auto fill = [&](const char* a, const char* b, const char* c) {
        Field(dialog, 1)->setText(a);
        Field(dialog, 2)->setText(b);
        Field(dialog, 3)->setText(c);
    };
    // The current passphrase is right here, so only the repetition can be at fault; the next
    // attempt turns this round.
    fill(PASS, "new one", "new two");
    driver.expectMessageBox("Wallet encryption failed", "The supplied passphrases do not match.");
    dialog.accept();
    fill("wrong", "new one", "new one");
    driver.expectMessageBox("Wallet encryption failed", "The passphrase entered for the wallet decryption was incorrect.");
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(pwallet->UnlockWithPassphrase(LockedString(PASS)));
    // Restores the locked state that the check above ended. The change is expected to leave the
    // wallet locked, as verified below.
    walletModel->setWalletLocked(true);

    fill(PASS, "new one", "new one");
    driver.expectMessageBox("Wallet encrypted", "Wallet passphrase was successfully changed.");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(walletModel->getEncryptionStatus(), WalletModel::Locked);
    // Both passphrases are tried, since the new one working would not by itself show that the old
    // one stopped.
    EXPECT_FALSE(pwallet->UnlockWithPassphrase(LockedString(PASS)));
    EXPECT_TRUE(pwallet->UnlockWithPassphrase(LockedString("new one")));
}

TEST_F(AskPassphraseDialogTest, DecryptSaysItIsNotSupported)
{
    EncryptDirectly();
    AskPassphraseDialog dialog(AskPassphraseDialog::Decrypt);
    dialog.setModel(walletModel.get());
    dialog.open();
    ModalDialogDriver driver;
    // The right passphrase is given, so the refusal cannot come from a wrong one.
    Field(dialog, 1)->setText(PASS);
    driver.expectMessageBox("Wallet decryption failed", "Wallet decryption is not supported.");
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(walletModel->getEncryptionStatus(), WalletModel::Locked);
}

TEST_F(AskPassphraseDialogTest, PassphrasesReachTheWalletAsUtf8AndAreNeverCutShort)
{
    AskPassphraseDialog dialog(AskPassphraseDialog::Encrypt);
    dialog.setModel(walletModel.get());
    dialog.open();
    ModalDialogDriver driver;

    // U+0000 would end the passphrase where the wallet reads it: refused, nothing encrypted.
    const QString withZero = QString("abc") + QChar(0) + QString("def");
    Field(dialog, 2)->setText(withZero);
    Field(dialog, 3)->setText(withZero);
    // The two fields match, and no confirmation box is queued: the refusal comes before the
    // question and is not about a mismatch.
    driver.expectMessageBoxContaining("Encrypt wallet", "U+0000");
    dialog.accept();
    EXPECT_EQ(walletModel->getEncryptionStatus(), WalletModel::Unencrypted);

    // e acute, a CJK character and one outside the basic plane (two UTF-16 units, 4 bytes), at the
    // longest length a field takes.
    QString longPass = QString::fromUtf8("\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80");
    while (longPass.size() < AskPassphraseDialog::MAX_PASSPHRASE_CHARS) longPass += QChar(0x65e5);
    // size() counts UTF-16 units: the first three characters take 1 + 1 + 2 = 4, and 1020 more of
    // one unit each make 1024.
    ASSERT_EQ(longPass.size(), 1024);
    Field(dialog, 2)->setText(longPass);
    // The field cuts the text at its maximum length, dropping "more", so it still matches field 2
    // and the encryption goes through.
    Field(dialog, 3)->setText(longPass + "more");
    EXPECT_EQ(Field(dialog, 3)->text(), longPass) << "typed beyond 1024 characters";
    driver.expectMessageBoxContaining("Confirm wallet encryption", "Are you sure", QMessageBox::Yes);
    driver.expectMessageBoxContaining("Wallet encrypted", "Solvenar will close now");
    dialog.accept();
    ASSERT_EQ(walletModel->getEncryptionStatus(), WalletModel::Locked);
    const QByteArray utf8 = longPass.toUtf8();
    // In UTF-8 the first three characters take 2 + 3 + 4 = 9 bytes and the other 1020 take 3 each,
    // 3069 in all.
    EXPECT_GT(utf8.size(), 3000);
    // Succeeds only if the dialog handed over all of these bytes, as a shortened passphrase would
    // not match.
    EXPECT_TRUE(pwallet->UnlockWithPassphrase(LockedString(utf8.constData(), utf8.size())));
}

TEST_F(AskPassphraseDialogTest, TheFieldsAreOverwrittenWithSpacesBeforeTheFormGoes)
{
    // Held by pointer so that the test can destroy the dialog while it still watches the fields.
    auto dialog = std::make_unique<AskPassphraseDialog>(AskPassphraseDialog::ChangePass);
    const char* texts[] = {"old secret", "new", "repeat it"};
    std::vector<QString> last(3);
    for (int n = 1; n <= 3; n++) {
        Field(*dialog, n)->setText(texts[n - 1]);
        // Connected after the field is filled, so only later changes are recorded, and the last
        // one wins. The lambda writes into `last`, which therefore has to outlive the dialog.
        QObject::connect(Field(*dialog, n), &QLineEdit::textChanged,
                         [&last, n](const QString& text) { last[n - 1] = text; });
    }
    dialog.reset();
    // "old secret" must end as 10 spaces. The lengths have to agree, and a final clear() would
    // leave an empty string here and fail.
    for (int n = 0; n < 3; n++) EXPECT_EQ(last[n], QString(int(strlen(texts[n])), ' ')) << n;
}

TEST_F(AskPassphraseDialogTest, CapsLockWarningFollowsTheCaseOfTypedLetters)
{
    // The warning is judged from the case of `text` together with Shift. Lower case with Shift, or
    // upper case without it, means Caps Lock is on: "a" with Shift warns, "b" without Shift stops
    // it, "B" without Shift warns again and "C" with Shift stops it. "1" and "." have no case and
    // keep the warning as it was.
    struct Step
    {
        char key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        bool fWarning;
    };
    // Each step continues from the one before.
    const Step steps[] = {
        {'a', Qt::NoModifier, "a", false}, {'A', Qt::ShiftModifier, "a", true}, {'1', Qt::NoModifier, "1", true},
        {'.', Qt::NoModifier, ".", true},  {'b', Qt::NoModifier, "b", false},  {'B', Qt::NoModifier, "B", true},
        {'C', Qt::ShiftModifier, "C", false},
    };
    AskPassphraseDialog dialog(AskPassphraseDialog::Unlock);
    dialog.show();
    for (const Step& s : steps) {
        // Built by hand because the text has to contradict the Shift state, as it does when Caps
        // Lock is on.
        QKeyEvent press(QEvent::KeyPress, s.key, s.modifiers, s.text);
        // Delivered before the call returns, so the label can be read straight away.
        QCoreApplication::sendEvent(Field(dialog, 1), &press);
        EXPECT_EQ(CapsText(dialog), s.fWarning ? CAPS_WARNING : QString()) << s.text;
    }
    // The field received every key.
    EXPECT_EQ(Field(dialog, 1)->text(), "aa1.bBC");

    // The Caps Lock key itself, pressed on the dialog, toggles the warning.
    QTest::keyClick(&dialog, Qt::Key_CapsLock);
    // The last step above left no warning, so the first press turns it on and the second turns it
    // off.
    EXPECT_EQ(CapsText(dialog), CAPS_WARNING);
    QTest::keyClick(&dialog, Qt::Key_CapsLock);
    EXPECT_TRUE(CapsText(dialog).isEmpty());
}

} // namespace
