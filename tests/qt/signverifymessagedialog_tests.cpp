// The sign and verify message dialog on a real wallet: the signed bytes and their digest, the
// round trip and what breaks it, every failure text of both tabs, the unlock prompt, the status
// clearing and the picker seam.
#include "guiwallettest.h"
#include "signverifytexts.h"

#include "qt/optionsmodel.h"
#include "qt/qvalidatedlineedit.h"
#include "qt/signverifymessagedialog.h"
#include "qt/walletmodel.h"

#include "chain/chainparams.h"
#include "crypto/hash.h"
#include "key/key.h"
#include "util/strencodings.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "util/network.h"

#include <gtest/gtest.h>

namespace {

using namespace signverifytexts;

const LockedString strPass("correct horse");
const QString kRed = QStringLiteral("QLabel { color: red; }");
const QString kGreen = QStringLiteral("QLabel { color: green; }");
const QString kInvalidField = QStringLiteral("background:#FF8080");

// The signed bytes written out by hand: the prefix with its length byte, then the message's
// compact-size length and its bytes.
uint256 HandMadeDigest(const std::string& message)
{
    std::vector<unsigned char> bytes;
    bytes.push_back(0x19);
    bytes.insert(bytes.end(), strSignedMessageMagic.begin(), strSignedMessageMagic.end());
    const size_t n = message.size();
    if (n < 253) {
        bytes.push_back(static_cast<unsigned char>(n));
    } else {
        bytes.push_back(0xFD);
        bytes.push_back(static_cast<unsigned char>(n & 0xFF));
        bytes.push_back(static_cast<unsigned char>(n >> 8));
    }
    bytes.insert(bytes.end(), message.begin(), message.end());
    return DoubleSha256(bytes);
}

class SignVerifyMessageDialogTest : public guitest::GuiWalletModelTest
{
protected:
    std::unique_ptr<SignVerifyMessageDialog> dialog;

    void SetUp() override
    {
        GuiWalletTest::SetUp();
        MakeModels();
        dialog = std::make_unique<SignVerifyMessageDialog>();
        dialog->setModel(walletModel.get());
    }

    void TearDown() override
    {
        dialog.reset();
        GuiWalletModelTest::TearDown();
    }

    template <typename T> T* Child(const char* name) { return dialog->findChild<T*>(QString::fromLatin1(name)); }
    QValidatedLineEdit* Field(const char* name) { return Child<QValidatedLineEdit>(name); }
    QLabel* StatusSM() { return Child<QLabel>("statusLabel_SM"); }
    QLabel* StatusVM() { return Child<QLabel>("statusLabel_VM"); }
    QString SignatureOut() { return Child<QLineEdit>("signatureOut_SM")->text(); }

    // Signs on the sign tab as a user would; returns the signature shown (empty on failure).
    QString Sign(const QString& address, const QString& message)
    {
        dialog->showTab_SM(false);
        Field("addressIn_SM")->setText(address);
        Child<QPlainTextEdit>("messageIn_SM")->setPlainText(message);
        Child<QPushButton>("signMessageButton_SM")->click();
        return SignatureOut();
    }

    // Verifies on the verify tab; returns the status text.
    QString Verify(const QString& address, const QString& message, const QString& signature)
    {
        dialog->showTab_VM(false);
        Field("addressIn_VM")->setText(address);
        Child<QPlainTextEdit>("messageIn_VM")->setPlainText(message);
        Field("signatureIn_VM")->setText(signature);
        Child<QPushButton>("verifyMessageButton_VM")->click();
        return StatusVM()->text();
    }

    QString K1Address() { return QString::fromStdString(AddressOf(vKeys[K1])); }
};

TEST_F(SignVerifyMessageDialogTest, SignedBytesAreThePrefixAndTheUtf8Message)
{
    struct Case
    {
        const char* name;
        QString message;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"empty message: its length byte alone", QString(), std::string()},
        {"lines joined by one line feed", QStringLiteral("first\nsecond"), "first\nsecond"},
        {"e with acute accent is C3 A9", QString::fromUtf8("caf\xC3\xA9"), "caf\xC3\xA9"},
        {"253 bytes take the 0xFD length", QString(253, QLatin1Char('x')), std::string(253, 'x')},
    };
    const CPublicKey expected = vKeys[K1].GetPubKey();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString signature = Sign(K1Address(), c.message);
        ASSERT_EQ(StatusSM()->text(), kSigned);
        EXPECT_EQ(StatusSM()->styleSheet(), kGreen);
        // 65 bytes in Base64: 88 characters, one '=' at the end.
        EXPECT_EQ(signature.size(), 88);
        EXPECT_TRUE(signature.endsWith(QStringLiteral("=")) && !signature.endsWith(QStringLiteral("==")));

        std::vector<unsigned char> vchSig = Base64ToBytes(signature.toStdString().c_str());
        CKey recovered;
        ASSERT_TRUE(recovered.RecoverCompact(HandMadeDigest(c.bytes), vchSig));
        EXPECT_EQ(recovered.GetPubKey(), expected);
        EXPECT_EQ(Verify(K1Address(), c.message, signature), kVerified);
        EXPECT_EQ(StatusVM()->styleSheet(), kGreen);
    }
}

TEST_F(SignVerifyMessageDialogTest, ASignatureMadeByTheKeyLayerVerifiesAndAnyChangeBreaksIt)
{
    // Signed outside the dialog, the way the JSON-RPC command does.
    const std::string message = "pay 5 to the bearer";
    std::vector<unsigned char> vchSig;
    ASSERT_TRUE(vKeys[K1].SignCompact(HandMadeDigest(message), vchSig));
    const QString signature = QString::fromStdString(BytesToBase64(vchSig.data(), vchSig.size()));
    EXPECT_EQ(Verify(K1Address(), QString::fromStdString(message), signature), kVerified);

    for (const QString& changed : {QStringLiteral("pay 5 to the bearer\n"), QStringLiteral("pay 5 to the bearer "),
                                   QStringLiteral("pay 6 to the bearer")}) {
        SCOPED_TRACE(changed.toStdString());
        const QString status = Verify(K1Address(), changed, signature);
        EXPECT_TRUE(status == kVerifyFailed || status == kNoMatch) << status.toStdString();
        EXPECT_EQ(StatusVM()->styleSheet(), kRed);
    }

    // A signature by another key of the wallet: the addresses differ, no field is marked.
    ASSERT_TRUE(pwallet->AddKey(vKeys[2]));
    const QString other = Sign(QString::fromStdString(AddressOf(vKeys[2])), QString::fromStdString(message));
    ASSERT_FALSE(other.isEmpty());
    EXPECT_EQ(Verify(K1Address(), QString::fromStdString(message), other), kVerifyFailed);
    EXPECT_TRUE(Field("addressIn_VM")->styleSheet().isEmpty());
    EXPECT_TRUE(Field("signatureIn_VM")->styleSheet().isEmpty());
}

TEST_F(SignVerifyMessageDialogTest, AddressFailuresOnBothTabs)
{
    // A key address of the other network: version 31 is the main network's.
    std::vector<unsigned char> vchOther(21, 0x11);
    vchOther[0] = fTestNetwork ? 31 : 113;
    struct Case
    {
        const char* name;
        QString address;
        QString status;
    };
    const std::vector<Case> cases = {
        {"not Base58 at all", QStringLiteral("not an address"), kInvalidAddress},
        {"empty", QString(), kInvalidAddress},
        {"other network", QString::fromStdString(EncodeBase58Check(vchOther)), kInvalidAddress},
        {"script hash", QString::fromStdString(CBase58Address(CScriptID(uint160(7))).ToString()), kNoKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Sign(c.address, QStringLiteral("m")).isEmpty());
        EXPECT_EQ(StatusSM()->text(), c.status);
        EXPECT_EQ(StatusSM()->styleSheet(), kRed);
        EXPECT_EQ(Field("addressIn_SM")->styleSheet(), kInvalidField);

        EXPECT_EQ(Verify(c.address, QStringLiteral("m"), QStringLiteral("AAAA")), c.status);
        EXPECT_EQ(StatusVM()->styleSheet(), kRed);
        EXPECT_EQ(Field("addressIn_VM")->styleSheet(), kInvalidField);
    }
}

TEST_F(SignVerifyMessageDialogTest, SigningFailsWithoutThePrivateKeyAndClearsTheOldSignature)
{
    ASSERT_FALSE(Sign(K1Address(), QStringLiteral("first")).isEmpty());
    EXPECT_TRUE(Sign(QString::fromStdString(ForeignAddress()), QStringLiteral("second")).isEmpty());
    EXPECT_EQ(StatusSM()->text(), QStringLiteral("Private key for the entered address is not available."));
    EXPECT_EQ(StatusSM()->styleSheet(), kRed);
    EXPECT_TRUE(Field("addressIn_SM")->styleSheet().isEmpty());
}

TEST_F(SignVerifyMessageDialogTest, ALockedWalletIsUnlockedForTheSignatureOnly)
{
    ASSERT_TRUE(pwallet->EncryptWithPassphrase(strPass));
    ASSERT_TRUE(pwallet->IsLocked());
    bool fUserUnlocks = false;
    int nPrompts = 0;
    QObject::connect(
        walletModel.get(), &WalletModel::requireUnlock, walletModel.get(),
        [&] {
            nPrompts++;
            if (fUserUnlocks) walletModel->setWalletLocked(false, strPass);
        },
        Qt::DirectConnection);

    EXPECT_TRUE(Sign(K1Address(), QStringLiteral("m")).isEmpty());
    EXPECT_EQ(StatusSM()->text(), QStringLiteral("Wallet unlock was canceled."));
    EXPECT_EQ(StatusSM()->styleSheet(), kRed);
    EXPECT_TRUE(pwallet->IsLocked());

    // A foreign address is looked up only after the prompt.
    fUserUnlocks = true;
    EXPECT_TRUE(Sign(QString::fromStdString(ForeignAddress()), QStringLiteral("m")).isEmpty());
    EXPECT_EQ(StatusSM()->text(), QStringLiteral("Private key for the entered address is not available."));
    EXPECT_TRUE(pwallet->IsLocked());

    const QString signature = Sign(K1Address(), QStringLiteral("m"));
    EXPECT_EQ(StatusSM()->text(), kSigned);
    EXPECT_TRUE(pwallet->IsLocked());
    EXPECT_EQ(nPrompts, 3);
    EXPECT_EQ(Verify(K1Address(), QStringLiteral("m"), signature), kVerified);
}

TEST_F(SignVerifyMessageDialogTest, SignatureTextFailures)
{
    const QString signature = Sign(K1Address(), QStringLiteral("m"));
    ASSERT_EQ(signature.size(), 88);
    struct Case
    {
        const char* name;
        QString text;
        QString status;
    };
    const std::vector<Case> cases = {
        {"empty: no bytes, no flag", QString(), kNoMatch},
        {"stray character after whole groups", signature.left(44) + QStringLiteral("!") + signature.mid(44),
         kNoMatch},
        {"cut inside a group", signature.left(43), kNotDecoded},
        {"stray character inside a group", signature.left(42) + QStringLiteral("!") + signature.mid(42),
         kNotDecoded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Verify(K1Address(), QStringLiteral("m"), c.text), c.status);
        EXPECT_EQ(StatusVM()->styleSheet(), kRed);
        EXPECT_EQ(Field("signatureIn_VM")->styleSheet(), kInvalidField);
        EXPECT_TRUE(Field("addressIn_VM")->styleSheet().isEmpty());
    }
}

TEST_F(SignVerifyMessageDialogTest, ClickingAnInputClearsTheStatusAndTheSignatureIsSelectedWhole)
{
    dialog->show();
    const QString signature = Sign(K1Address(), QStringLiteral("m"));
    ASSERT_EQ(StatusSM()->text(), kSigned);
    QLineEdit* out = Child<QLineEdit>("signatureOut_SM");
    QTest::mouseClick(out, Qt::LeftButton);
    EXPECT_TRUE(StatusSM()->text().isEmpty());
    EXPECT_EQ(out->selectedText(), signature);

    EXPECT_EQ(Verify(K1Address(), QStringLiteral("m"), signature), kVerified);
    QTest::mouseClick(Child<QPlainTextEdit>("messageIn_VM")->viewport(), Qt::LeftButton);
    QTest::mouseClick(Child<QPlainTextEdit>("messageIn_VM"), Qt::LeftButton);
    EXPECT_TRUE(StatusVM()->text().isEmpty());

    // Clear all empties the tab and marks the fields valid again.
    Verify(QStringLiteral("bad"), QStringLiteral("m"), signature);
    Child<QPushButton>("clearButton_VM")->click();
    EXPECT_TRUE(Field("addressIn_VM")->text().isEmpty());
    EXPECT_TRUE(Field("addressIn_VM")->styleSheet().isEmpty());
    EXPECT_TRUE(Field("signatureIn_VM")->text().isEmpty());
    EXPECT_TRUE(Child<QPlainTextEdit>("messageIn_VM")->toPlainText().isEmpty());
    EXPECT_TRUE(StatusVM()->text().isEmpty());
}

TEST_F(SignVerifyMessageDialogTest, PickerPasteAndCopy)
{
    std::vector<SignVerifyMessageDialog::PickerTab> asked;
    dialog->setAddressPicker([&](QWidget*, AddressTableModel* table, SignVerifyMessageDialog::PickerTab tab) {
        EXPECT_EQ(table, walletModel->getAddressTableModel());
        asked.push_back(tab);
        return tab == SignVerifyMessageDialog::PickerTab::ReceivingTab ? K1Address() : QString();
    });
    Child<QPushButton>("addressBookButton_SM")->click();
    EXPECT_EQ(Field("addressIn_SM")->text(), K1Address());
    // Cancelled on the verify tab: the field keeps what it had.
    Field("addressIn_VM")->setText(QStringLiteral("kept"));
    Child<QPushButton>("addressBookButton_VM")->click();
    EXPECT_EQ(Field("addressIn_VM")->text(), QStringLiteral("kept"));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], SignVerifyMessageDialog::PickerTab::ReceivingTab);
    EXPECT_EQ(asked[1], SignVerifyMessageDialog::PickerTab::SendingTab);

    // Without a wallet model the picker is not opened.
    dialog->setModel(nullptr);
    Child<QPushButton>("addressBookButton_SM")->click();
    EXPECT_EQ(asked.size(), 2u);
    dialog->setModel(walletModel.get());

    QApplication::clipboard()->setText(QString::fromStdString(ForeignAddress()));
    Child<QPushButton>("pasteButton_SM")->click();
    EXPECT_EQ(Field("addressIn_SM")->text(), QString::fromStdString(ForeignAddress()));
    // A pasted text far longer than an address is refused, not cut to the field's length.
    QApplication::clipboard()->setText(QString::fromStdString(ForeignAddress()) + QString(100000, QLatin1Char('z')));
    Child<QPushButton>("pasteButton_SM")->click();
    EXPECT_EQ(Field("addressIn_SM")->text(), QString());

    const QString signature = Sign(K1Address(), QStringLiteral("m"));
    QApplication::clipboard()->clear();
    Child<QPushButton>("copySignatureButton_SM")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), signature);
}

TEST_F(SignVerifyMessageDialogTest, TheExampleAddressIsValidOnTheCurrentNetwork)
{
    const QString placeholder = Field("addressIn_SM")->placeholderText();
    ASSERT_TRUE(placeholder.startsWith(QStringLiteral("Enter a Solvenar address (e.g. ")));
    const QString example = placeholder.mid(31).chopped(1);
    EXPECT_EQ(example.size(), 34);
    EXPECT_TRUE(walletModel->validateAddress(example));
    EXPECT_TRUE(Field("addressIn_VM")->toolTip().endsWith(QStringLiteral("(e.g. ") + example + QStringLiteral(")")));
    EXPECT_EQ(Field("addressIn_SM")->maxLength(), 35);
}

} // namespace

namespace {

TEST_F(SignVerifyMessageDialogTest, TheExamplesFollowTheNetworkChosenAfterTheDialogWasBuilt)
{
    // The window builds the dialog before start-up reads -testnet; the wallet is bound after.
    const bool fNetwork = fTestNetwork;
    fTestNetwork = !fNetwork;
    SignVerifyMessageDialog early;
    fTestNetwork = fNetwork;
    early.setModel(walletModel.get());
    for (const char* name : {"addressIn_SM", "addressIn_VM"}) {
        SCOPED_TRACE(name);
        QValidatedLineEdit* field = early.findChild<QValidatedLineEdit*>(name);
        const QString example = field->placeholderText().mid(31).chopped(1);
        EXPECT_TRUE(walletModel->validateAddress(example)) << example.toStdString();
        EXPECT_TRUE(field->toolTip().endsWith("(e.g. " + example + ")"));
    }
}

} // namespace
