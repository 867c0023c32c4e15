// Signed messages pass between the sign and verify dialog and the JSON-RPC commands "signmessage"
// and "verifymessage" (called through the command table, as the server calls them): a signature
// made on either side verifies on the other, and both sides refuse the same inputs.
#include "guiwallettest.h"
#include "signverifytexts.h"

#include "qt/optionsmodel.h"
#include "qt/qvalidatedlineedit.h"
#include "qt/signverifymessagedialog.h"
#include "qt/walletmodel.h"

#include "script/base58.h"
#include "util/strencodings.h"

#include "rpc/messages.h"
#include "rpc/rpccalls.h"
#include "wallet/mainwallet.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace signverifytexts;
using rpctest::Call;
using rpctest::ErrorOf;

// The messages both sides must hash alike: empty, several lines, trailing blanks, UTF-8 beyond
// ASCII, and one long enough for a 3-byte length prefix.
const std::vector<std::string>& Messages()
{
    // The last entry has 300 characters, more than the 252 that a one-byte length prefix can
    // state, so its prefix takes the longer form. The trailing blanks and line feeds have to
    // survive the dialog's text boxes unchanged.
    static const std::vector<std::string> v = {
        "", "first line\nsecond line\n", "  padded  ", "Caf\xc3\xa9 \xe2\x82\xac 5", std::string(300, 'x')};
    return v;
}

// Puts one wallet behind both sides: the dialog reaches it through walletModel, the commands
// through the global pwalletMain. A key added to pwallet in a test can therefore be used from
// either side at once.
class SignVerifyRpcTest : public guitest::GuiWalletModelTest
{
protected:
    std::unique_ptr<SignVerifyMessageDialog> dialog;

    void SetUp() override
    {
        GuiWalletTest::SetUp();
        // The global only borrows the wallet; pwallet keeps the ownership. TearDown therefore
        // clears the global before the base class takes the wallet down.
        pwalletMain = pwallet.get();
        MakeModels();
        dialog = std::make_unique<SignVerifyMessageDialog>();
        // MakeModels has to run first, because walletModel is what the dialog is given here.
        dialog->setModel(walletModel.get());
    }

    void TearDown() override
    {
        // The dialog holds a plain pointer to walletModel, so it goes before the base class's
        // teardown runs.
        dialog.reset();
        pwalletMain = nullptr;
        GuiWalletModelTest::TearDown();
    }

    template <typename T> T* Child(const char* name) { return dialog->findChild<T*>(QString::fromLatin1(name)); }

    // Fills in the signing tab and clicks its button as a user would. The click is handled before
    // click() returns, so the status and the signature can be read straight away.
    QString Sign(const std::string& address, const std::string& message)
    {
        dialog->showTab_SM(false);
        Child<QValidatedLineEdit>("addressIn_SM")->setText(QString::fromStdString(address));
        Child<QPlainTextEdit>("messageIn_SM")->setPlainText(QString::fromStdString(message));
        Child<QPushButton>("signMessageButton_SM")->click();
        // A fatal ASSERT cannot stand in a function that returns a value, so a refusal is recorded
        // here and the test goes on with whatever text the output field holds.
        EXPECT_EQ(Child<QLabel>("statusLabel_SM")->text(), kSigned);
        return Child<QLineEdit>("signatureOut_SM")->text();
    }

    // Returns the status text without judging it, so that callers can expect refusals as well as
    // success.
    QString Verify(const std::string& address, const std::string& message, const std::string& signature)
    {
        dialog->showTab_VM(false);
        Child<QValidatedLineEdit>("addressIn_VM")->setText(QString::fromStdString(address));
        Child<QPlainTextEdit>("messageIn_VM")->setPlainText(QString::fromStdString(message));
        Child<QValidatedLineEdit>("signatureIn_VM")->setText(QString::fromStdString(signature));
        Child<QPushButton>("verifyMessageButton_VM")->click();
        return Child<QLabel>("statusLabel_VM")->text();
    }

    // The command takes the signature before the message, while Verify above takes the message
    // first. Both are strings, so the compiler would not notice a swap.
    static CJsonValue RpcVerify(const std::string& address, const std::string& signature, const std::string& message)
    {
        return Call("verifymessage", {CJsonValue(address), CJsonValue(signature), CJsonValue(message)});
    }
};

TEST_F(SignVerifyRpcTest, SignedInTheDialogVerifiesThroughTheCommand)
{
    const std::string address = AddressOf(vKeys[K1]);
    for (const std::string& message : Messages()) {
        SCOPED_TRACE(message);
        const std::string signature = Sign(address, message).toStdString();
        // A compact signature has 65 bytes: 21 groups of three and two bytes over, so 22 base64
        // groups of four characters, 88 in all.
        ASSERT_EQ(signature.size(), 88u);
        EXPECT_TRUE(RpcVerify(address, signature, message).GetBool());
        // One more blank at the end must break the signature, which shows that trailing blanks are
        // hashed and not trimmed.
        EXPECT_FALSE(RpcVerify(address, signature, message + " ").GetBool());
    }
}

TEST_F(SignVerifyRpcTest, SignedByTheCommandVerifiesInTheDialog)
{
    const std::string address = AddressOf(vKeys[K1]);
    for (const std::string& message : Messages()) {
        SCOPED_TRACE(message);
        const CJsonValue signature = Call("signmessage", {CJsonValue(address), CJsonValue(message)});
        EXPECT_EQ(Verify(address, message, signature.GetStr()), kVerified);
        const QString changed = Verify(address, message + "\n", signature.GetStr());
        // The key is recovered from signature and digest. With another digest the recovery either
        // gives some other key (kVerifyFailed) or gives none (kNoMatch), and which one happens
        // depends on the signature, so both are accepted.
        EXPECT_TRUE(changed == kVerifyFailed || changed == kNoMatch) << changed.toStdString();
    }
}

// What the dialog shows and what the command answers for the same address, message and signature.
TEST_F(SignVerifyRpcTest, BothSidesRefuseTheSameInputs)
{
    const std::string address = AddressOf(vKeys[K1]);
    // The wallet needs this second key before the dialog can sign for its address.
    ASSERT_TRUE(pwallet->AddKey(vKeys[2]));
    const std::string signature = Sign(address, "m").toStdString();
    const std::string otherKeys = Sign(AddressOf(vKeys[2]), "m").toStdString();
    std::vector<unsigned char> vchOtherNetwork(21, 0x11);
    // One version byte is followed by 20 bytes of hash. The version is that of the network not in
    // use, and the encoding adds a correct checksum, so the network alone is what makes the
    // address invalid.
    vchOtherNetwork[0] = fTestNetwork ? 31 : 113;

    struct Case
    {
        const char* name;
        std::string address;
        std::string signature;
        QString dialogStatus;
        CJsonValue rpcResult; // the result, or the error object when it is an object
    };
    // The two damaged signatures differ in where they break. 43 characters end inside a group of
    // four, which is an encoding error; 44 characters are 11 whole groups, so the text before the
    // stray character decodes, but to too few bytes to recover a key.
    const std::vector<Case> cases = {
        {"the signature", address, signature, kVerified, true},
        {"another key's signature", address, otherKeys, kVerifyFailed, false},
        {"an empty signature", address, "", kNoMatch, false},
        {"a cut signature", address, signature.substr(0, 43), kNotDecoded,
         MakeRPCError(-5, "Malformed base64 encoding")},
        {"a stray character after whole groups", address, signature.substr(0, 44) + "!" + signature.substr(44),
         kNoMatch, false},
        {"an address of the other network", EncodeBase58Check(vchOtherNetwork), signature, kInvalidAddress,
         MakeRPCError(-3, "Invalid address")},
        {"a script address", CBase58Address(CScriptID(uint160(7))).ToString(), signature, kNoKey,
         MakeRPCError(-3, "Address does not refer to key")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Verify(c.address, "m", c.signature), c.dialogStatus);
        const CJsonArray params = {CJsonValue(c.address), CJsonValue(c.signature), CJsonValue("m")};
        // The command's own results are booleans, so an object can only stand for an expected
        // error, and the type is enough to choose between ErrorOf and Call.
        if (c.rpcResult.type() == JSON_OBJ)
            EXPECT_EQ(ErrorOf("verifymessage", params), c.rpcResult);
        else
            EXPECT_EQ(Call("verifymessage", params), c.rpcResult);
    }
}

} // namespace
