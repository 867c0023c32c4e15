// The details page of a wallet transaction, checked as whole HTML strings: the status and
// broadcast text, origin and recipient lines with escaped outside text, the amounts (always in
// KOLT), message and comment, the id, the maturity note and the -debug section that reads the
// spent outputs from the block index. The details dialog shows the row's page.
#include "guiwallettest.h"
#include "qtprinters.h"

#include "chain/chainstate.h"
#include "qt/guiutil.h"
#include "qt/optionsmodel.h"
#include "qt/talvernunits.h"
#include "qt/transactiondesc.h"
#include "qt/transactiondescdialog.h"
#include "qt/transactiontablemodel.h"
#include "qt/walletmodel.h"

#include "script/standard.h"
#include "util/log.h"

#include <QDialogButtonBox>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

constexpr int64_t COIN = 100000000;
const QString HEAD = "<html><font face='verdana, arial, helvetica, sans-serif'>";
const QString TAIL = "</font></html>";

// Sets up a wallet that knows one coinbase on a chain of height 12. Tests build transactions by
// hand and compare the page from Describe with a string put together from Field and Kolt.
class TransactionDescTest : public guitest::GuiWalletTest
{
protected:
    static constexpr int HEIGHT = 12;

    // The coinbase of height 1 goes into the wallet because the send tests below spend it; without
    // it their input would count as foreign and no debit would show.
    void SetUp() override
    {
        GuiWalletTest::SetUp();
        StartWithMainTo(HEIGHT);
        StoreAndReport(CoinbaseRecord(1));
    }
    // fDebugMode is global and one test turns it on. Resetting it here also covers a test that
    // stops early, so later pages do not gain a debug section.
    void TearDown() override
    {
        fDebugMode = false;
        GuiWalletTest::TearDown();
    }

    static CScript ScriptTo(const CKeyID& id)
    {
        CScript script;
        PayToDestination(script, id);
        return script;
    }
    // Makes a transaction with one unsigned input. It is tied to the wallet but not stored in it
    // or in a block, which is why the pages show depth 0.
    CWalletTx Build(const COutPoint& prevout, const std::vector<std::pair<CScript, int64_t>>& vOut) const
    {
        CTransaction tx;
        CTxIn txin;
        txin.prevout = prevout;
        tx.vin.push_back(txin);
        // The pairs hold script then value, while CTxOut takes value then script, hence the
        // swapped members.
        for (const auto& out : vOut)
            tx.vout.push_back(CTxOut(out.second, out.first));
        CWalletTx wtx(pwallet.get(), tx);
        wtx.nReceivedTime = 0; // no date: the page is then free of the clock
        return wtx;
    }
    // The value goes in as it stands, so expected text from outside must be written here already
    // escaped.
    static QString Field(const QString& label, const QString& value) { return "<b>" + label + ":</b> " + value + "<br>"; }
    static QString Kolt(int64_t n, bool fPlus = false) { return TalvernUnits::formatWithUnit(TalvernUnits::KOLT, n, fPlus); }
    // Takes cs_main before cs_wallet and holds both while the page is built. Code that calls this
    // must not already hold cs_wallet alone, or the order would be reversed.
    QString Describe(CWalletTx& wtx)
    {
        LOCK2(ChainState().cs_main, pwallet->cs_wallet);
        return TransactionDesc::longDescription(pwallet.get(), wtx);
    }
};

TEST_F(TransactionDescTest, ReceiveToALabelledOwnAddressWithEscapedTexts)
{
    const CKeyID id1 = GetKeyID(vKeys[K1].GetPubKey());
    {
        // The inner block frees cs_wallet before Describe takes cs_main and then cs_wallet.
        LOCK(pwallet->cs_wallet);
        pwallet->SetAddressBookEntry(id1, "Tom & Jerry");
    }
    // The input refers to a transaction the wallet does not have, so nothing is debited and the
    // page reads as a receipt from an unknown sender.
    CWalletTx wtx = Build(COutPoint(uint256(7), 0), {{ScriptTo(id1), 2 * COIN}});
    wtx.mapTxInfo["message"] = "line one\n<b>two</b>";
    wtx.mapTxInfo["comment"] = "thanks";
    // A newline in the message becomes a break tag followed by a newline, and markup in the
    // message or label is shown as text, not interpreted. The empty date comes from the receive
    // time of 0.
    const QString expected = HEAD + "<b>Status:</b> 0/unconfirmed<br>" + Field("Date", "") + Field("From", "unknown") +
                             "<b>To:</b> " + QString::fromStdString(AddressOf(vKeys[K1])) +
                             " (own address, label: Tom &amp; Jerry)<br>" + Field("Credit", Kolt(2 * COIN)) +
                             Field("Net amount", Kolt(2 * COIN, true)) +
                             "<br><b>Message:</b><br>line one<br>\n&lt;b&gt;two&lt;/b&gt;<br>" +
                             "<br><b>Comment:</b><br>thanks<br>" +
                             Field("Transaction ID", QString::fromStdString(wtx.GetHash().ToHex())) + TAIL;
    EXPECT_EQ(Describe(wtx), expected);
}

TEST_F(TransactionDescTest, SendToTwoOutsidersWithFeeInKoltWhateverTheDisplayUnit)
{
    const int64_t V1 = vMain[1].block.vtx[0].vout[0].nValue;
    const CKeyID idF1(uint160(0x51)), idF2(uint160(0x52));
    // The outputs add up to V1 - 100000, so the fee is 100000. Both go to key hashes the wallet
    // has no key for, so there is no change.
    CWalletTx wtx = Build(COutPoint(vMain[1].block.vtx[0].GetHash(), 0),
                          {{ScriptTo(idF1), COIN}, {ScriptTo(idF2), V1 - COIN - 100000}});
    OptionsModel options;
    // Selects another display unit to show that the page ignores it: the expected amounts below
    // remain in KOLT.
    options.setData(options.index(OptionsModel::DisplayUnit), TalvernUnits::uKOLT, Qt::EditRole);
    const QString strF1 = QString::fromStdString(CBase58Address(idF1).ToString());
    const QString strF2 = QString::fromStdString(CBase58Address(idF2).ToString());
    // Each recipient's debit leaves out the fee, which has its own line; the two debits and the
    // fee add up to the net amount of -V1.
    const QString body = "<b>Status:</b> 0/unconfirmed<br>" + Field("Date", "") + "<b>To:</b> " + strF1 + "<br>" +
                         Field("Debit", Kolt(-COIN)) + "<b>To:</b> " + strF2 + "<br>" +
                         Field("Debit", Kolt(-(V1 - COIN - 100000))) + Field("Transaction fee", Kolt(-100000)) +
                         Field("Net amount", Kolt(-V1, true)) +
                         Field("Transaction ID", QString::fromStdString(wtx.GetHash().ToHex()));
    EXPECT_EQ(Describe(wtx), HEAD + body + TAIL);

    // With -debug: the wallet's inputs and outputs, the raw transaction, and the spent output
    // read from the block index.
    fDebugMode = true;
    // The debug section follows the unchanged body. Its debit is the whole input, V1, and no
    // credit line appears because neither output is the wallet's.
    const QString debug = "<hr><br>Debug information<br><br>" + Field("Debit", Kolt(-V1)) +
                          "<br><b>Transaction:</b><br>" + GUIUtil::htmlEscape(wtx.ToString(), true) +
                          "<br><b>Inputs:</b><ul><li>" + QString::fromStdString(AddressOf(vKeys[K1])) +
                          " Amount=" + Kolt(V1) + " IsMine=true</li></ul>";
    EXPECT_EQ(Describe(wtx), HEAD + body + debug + TAIL);
}

TEST_F(TransactionDescTest, MaturingCoinbaseAndMixedInputs)
{
    // The tip is 12, so height 11 is at depth 2. The credit line shows the full reward with the
    // blocks still to wait, while the net amount stays 0 until the coins mature.
    CWalletTx wtx = CoinbaseRecord(11);
    wtx.nReceivedTime = 0;
    const int64_t V11 = wtx.vout[0].nValue;
    const QString note = "<br>Generated coins must mature 90 blocks before they can be spent. When you generated this "
                         "block, it was broadcast to the network to be added to the block chain. If it fails to get "
                         "into the chain, its state will change to \"not accepted\" and it won't be spendable. This "
                         "may occasionally happen if another node generates a block within a few seconds of yours.<br>";
    EXPECT_EQ(Describe(wtx), HEAD + "<b>Status:</b> 2/unconfirmed<br>" + Field("Date", "") +
                                 Field("Source", "Generated") +
                                 Field("Credit", Kolt(V11) + " (matures in 48 more block(s))") +
                                 Field("Net amount", Kolt(0, true)) +
                                 Field("Transaction ID", QString::fromStdString(wtx.GetHash().ToHex())) + note + TAIL);

    // Out of the main chain: not accepted, no amount.
    wtx.hashBlock = uint256(0x99);
    EXPECT_NE(Describe(wtx).indexOf(Field("Credit", "(not accepted)")), -1);

    // Inputs from the wallet and from elsewhere: one Debit per wallet input, one Credit per
    // wallet output.
    const int64_t V1 = vMain[1].block.vtx[0].vout[0].nValue;
    // The first input is the wallet's coin worth V1. Of the outputs only the COIN paid to K1 is
    // the wallet's, so the net amount is COIN - V1.
    CWalletTx wtxMixed = Build(COutPoint(vMain[1].block.vtx[0].GetHash(), 0),
                               {{ScriptTo(GetKeyID(vKeys[K1].GetPubKey())), COIN}, {ScriptTo(CKeyID(uint160(5))), V1}});
    // This second input is unknown to the wallet and makes the transaction mixed, so no recipient
    // or fee can be worked out from it.
    wtxMixed.vin.push_back(CTxIn());
    wtxMixed.vin.back().prevout = COutPoint(uint256(8), 0);
    const QString page = Describe(wtxMixed);
    // Searching for the three fields as one string also checks that they stand next to each other
    // in this order.
    EXPECT_NE(page.indexOf(Field("Debit", Kolt(-V1)) + Field("Credit", Kolt(COIN)) +
                           Field("Net amount", Kolt(COIN - V1, true))),
              -1)
        << page.toStdString();
}

TEST_F(TransactionDescTest, DetailsDialogShowsTheRowsPage)
{
    // Declared before the wallet model, which keeps a pointer to it in its constructor call, so
    // that it is destroyed after the model.
    OptionsModel options;
    WalletModel walletModel(pwallet.get(), &options);
    TransactionTableModel* model = walletModel.getTransactionTableModel();
    // SetUp stored one coinbase, which gives one row. The assertion stops the test before a
    // missing row is used.
    ASSERT_EQ(model->rowCount(), 1);
    const QModelIndex idx = model->index(0, 0);
    TransactionDescDialog dialog(idx);
    EXPECT_EQ(dialog.windowTitle(), "Transaction details");
    EXPECT_EQ(dialog.size(), QSize(620, 250));
    // The child is looked up by object name, so renaming the widget in the dialog breaks this
    // lookup.
    QTextEdit* text = dialog.findChild<QTextEdit*>("detailText");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    // QTextEdit rewrites the HTML it is given, so toHtml does not return the original string.
    // Passing the page through a second editor makes both sides comparable.
    QTextEdit shown;
    shown.setHtml(idx.data(TransactionTableModel::LongDescriptionRole).toString());
    EXPECT_EQ(text->toHtml(), shown.toHtml());
    EXPECT_NE(text->toPlainText().indexOf("Generated"), -1);
    QDialogButtonBox* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->standardButtons(), QDialogButtonBox::Close);

    // An index without a model: an empty page.
    TransactionDescDialog empty{QModelIndex()};
    EXPECT_TRUE(empty.findChild<QTextEdit*>("detailText")->toPlainText().isEmpty());
}

} // namespace
