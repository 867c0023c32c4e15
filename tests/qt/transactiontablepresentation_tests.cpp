// What the transaction table shows for each role and column: texts, sort values, icons, colours,
// tool tips, the roles of its own and the header, for a maturing mined coin, an unconfirmed
// receive to a labelled address and an unconfirmed send to a labelled outsider.
#include "guiwallettest.h"
#include "qtprinters.h"

#include "qt/guiutil.h"
#include "qt/optionsmodel.h"
#include "qt/talvernunits.h"
#include "qt/transactionrecord.h"
#include "qt/transactiontablemodel.h"
#include "qt/walletmodel.h"

#include "script/standard.h"

#include <QColor>
#include <QDateTime>
#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// These tests put a few transactions into a real wallet, build the table model over it and compare
// what data() and headerData() return with values written out or worked out from the stored
// records. The shared fixture stores its three records before it makes the models, so their rows
// are there when a test begins; a record stored later needs the event queue drained before its row
// is looked up. Rows are found by transaction hash, because the table's order follows the hashes
// and not the order of storing. The last test builds its own longer chain and models, to reach the
// look of a confirmed send.
constexpr int64_t COIN = 100000000;
typedef TransactionTableModel M;

// QIcon has no equality operator, so icons are compared by the pixels they paint at 16 by 16. A
// variant that holds no icon gives a null image, which differs from that of a resource that loads.
QImage IconImage(const QVariant& v)
{
    return v.value<QIcon>().pixmap(16, 16).toImage();
}
// Paints at the same size as IconImage(), otherwise equal icons would give unequal images. Two
// null images compare equal, so the path must name a resource that loads.
QImage Resource(const char* psz)
{
    return QIcon(psz).pixmap(16, 16).toImage();
}

class TransactionTablePresentationTest : public guitest::GuiWalletModelTest
{
protected:
    // The expected texts depend on this height: the coinbase of height 1 has 12 - 1 + 1 = 12
    // confirmations, and a lock at height 1000 is 1000 - 12 = 988 blocks away.
    static constexpr int HEIGHT = 12;
    CKeyID idForeign{uint160(0x77)};
    uint256 hashMined, hashReceive, hashSend;
    // The value of the mined coin. It is read from the coinbase in SetUp(), and since the send
    // spends that coin whole, -V1 is also the amount expected for the send.
    int64_t V1 = 0;

    void SetUp() override
    {
        GuiWalletTest::SetUp();
        StartWithMainTo(HEIGHT);
        const CKeyID id1 = GetKeyID(vKeys[K1].GetPubKey());
        {
            // The lock covers the address book writes and is released before the records are
            // stored. Both labels are in place before MakeModels().
            LOCK(pwallet->cs_wallet);
            pwallet->SetAddressBookEntry(id1, "Alice");
            pwallet->SetAddressBookEntry(idForeign, "Shop");
        }
        CWalletTx wtxMined = CoinbaseRecord(1);
        V1 = wtxMined.vout[0].nValue;
        hashMined = wtxMined.GetHash();
        StoreAndReport(wtxMined);

        CTransaction txReceive;
        txReceive.vin.resize(1);
        // This input names a coin that none of the wallet's transactions created, so nothing is
        // debited and the record counts as a plain receive.
        txReceive.vin[0].prevout = COutPoint(uint256(7), 0);
        CScript script1, scriptF;
        PayToDestination(script1, id1);
        PayToDestination(scriptF, idForeign);
        txReceive.vout.push_back(CTxOut(2 * COIN, script1));
        hashReceive = txReceive.GetHash();
        StoreAndReport(CWalletTx(pwallet.get(), txReceive));

        CTransaction txSend;
        txSend.vin.resize(1);
        // Spends the mined coin with a single output of 3 coins and no change. The remaining V1 -
        // 3 coins go as fee, and so the row is expected to show -V1 rather than -3 coins.
        txSend.vin[0].prevout = COutPoint(hashMined, 0);
        txSend.vout.push_back(CTxOut(3 * COIN, scriptF));
        CWalletTx wtxSend(pwallet.get(), txSend);
        wtxSend.fFromThisWallet = 1;
        hashSend = wtxSend.GetHash();
        StoreAndReport(wtxSend);

        // Comes last, so that the model finds the three records when it is built; the first test
        // counts its rows without processing any events.
        MakeModels();
    }

    M& Model() { return *walletModel->getTransactionTableModel(); }
    // The id role gives the hash followed by a suffix such as "-000", hence the match on the
    // beginning only. The result is the first row of the transaction, or -1 if it has none, which
    // callers check before they use it.
    int RowOf(const uint256& hash)
    {
        for (int i = 0; i < Model().rowCount(); i++)
            if (Model().index(i, 0).data(M::TxIDRole).toString().startsWith(QString::fromStdString(hash.ToHex())))
                return i;
        return -1;
    }
    // The fixture does not fix the clock, so expected dates are read back from the stored record,
    // under the wallet's lock. The hash must be in the wallet, since at() throws for an unknown
    // one.
    int64_t TimeOf(const uint256& hash) const
    {
        LOCK(pwallet->cs_wallet);
        return pwallet->mapWallet.at(hash).GetTimeReceived();
    }
};

TEST_F(TransactionTablePresentationTest, EveryRoleAndColumn)
{
    ASSERT_EQ(Model().rowCount(), 3);
    const int rMined = RowOf(hashMined), rReceive = RowOf(hashReceive), rSend = RowOf(hashSend);
    ASSERT_GE(rMined, 0);
    ASSERT_GE(rReceive, 0);
    ASSERT_GE(rSend, 0);
    const QString strA1 = QString::fromStdString(AddressOf(vKeys[K1]));
    const QString strF = QString::fromStdString(CBase58Address(idForeign).ToString());
    const QColor grey(128, 128, 128), lightGrey(140, 140, 140);
    const int left = Qt::AlignLeft | Qt::AlignVCenter, right = Qt::AlignRight | Qt::AlignVCenter;

    // One cell and role with the value wanted there. A default QVariant() as the expected value
    // means that the model has nothing to give for that role.
    struct Case
    {
        int row;
        int column;
        int role;
        QVariant expected;
    };
    // The mined coin needs 50 blocks in all, 12 reached and 38 to go. Its status sort value is
    // text made of zero-padded fields of fixed width, so that comparing the strings orders them
    // like the numbers. Display texts put brackets round amounts that do not count yet, while the
    // edit role and AmountRole give the bare number in the smallest unit. The last entry asks for
    // a role number that the model answers with no value.
    const std::vector<Case> vCases = {
        // The mined coin: 12 deep, 38 blocks to maturity; its credit does not count yet.
        {rMined, M::Status, Qt::DisplayRole, QVariant()},
        {rMined, M::Date, Qt::DisplayRole, GUIUtil::dateTimeStr(TimeOf(hashMined))},
        {rMined, M::Type, Qt::DisplayRole, "Mined"},
        {rMined, M::ToAddress, Qt::DisplayRole, "(n/a)"},
        {rMined, M::Amount, Qt::DisplayRole, "[" + TalvernUnits::format(0, V1) + "]"},
        {rMined, M::Status, Qt::EditRole,
         QString::asprintf("%010d-%01d-%010u-%03d", 1, 1, unsigned(TimeOf(hashMined)), 0)},
        {rMined, M::Date, Qt::EditRole, qint64(TimeOf(hashMined))},
        {rMined, M::Type, Qt::EditRole, "Mined"},
        {rMined, M::ToAddress, Qt::EditRole, "(n/a)"},
        {rMined, M::Amount, Qt::EditRole, qint64(V1)},
        {rMined, M::Date, Qt::ToolTipRole,
         "Confirmed (12 confirmations)\nMined balance will be available when it matures in 38 more block(s)\nMined"},
        {rMined, M::Amount, Qt::TextAlignmentRole, right},
        {rMined, M::Type, Qt::TextAlignmentRole, left},
        {rMined, M::ToAddress, Qt::ForegroundRole, lightGrey},
        {rMined, M::Amount, Qt::ForegroundRole, QVariant()},
        {rMined, M::Type, Qt::DecorationRole, QVariant()},
        {rMined, 0, M::TypeRole, int(TransactionRecord::Mined)},
        {rMined, 0, M::DateRole, QDateTime::fromSecsSinceEpoch(TimeOf(hashMined))},
        {rMined, 0, M::AddressRole, ""},
        {rMined, 0, M::LabelRole, ""},
        {rMined, 0, M::AmountRole, qint64(V1)},
        {rMined, 0, M::TxIDRole, QString::fromStdString(hashMined.ToHex()) + "-000"},
        {rMined, 0, M::ConfirmedRole, false},
        {rMined, 0, M::FormattedAmountRole, TalvernUnits::format(0, V1)},
        // The unconfirmed receive: grey everywhere, amount in brackets, label and a space.
        {rReceive, M::Type, Qt::DisplayRole, "Received with"},
        {rReceive, M::ToAddress, Qt::DisplayRole, "Alice "},
        {rReceive, M::ToAddress, Qt::EditRole, "Alice (" + strA1 + ")"},
        {rReceive, M::Amount, Qt::DisplayRole, "[2.00]"},
        {rReceive, M::Status, Qt::ForegroundRole, grey},
        {rReceive, M::ToAddress, Qt::ForegroundRole, grey},
        {rReceive, M::Amount, Qt::ToolTipRole, "Unconfirmed (0 of 3 confirmations)\nReceived with Alice (" + strA1 + ")"},
        {rReceive, 0, M::AddressRole, strA1},
        {rReceive, 0, M::LabelRole, "Alice"},
        {rReceive, 0, M::ConfirmedRole, false},
        {rReceive, 0, M::FormattedAmountRole, "2.00"},
        // The send outside any block: the whole input leaves (no change) to a labelled outsider.
        {rSend, M::Type, Qt::DisplayRole, "Sent to"},
        {rSend, M::ToAddress, Qt::DisplayRole, "Shop "},
        {rSend, M::ToAddress, Qt::EditRole, "Shop (" + strF + ")"},
        {rSend, M::Amount, Qt::DisplayRole, "[" + TalvernUnits::format(0, -V1) + "]"},
        {rSend, M::Amount, Qt::ForegroundRole, grey},
        {rSend, M::Amount, Qt::EditRole, qint64(-V1)},
        {rSend, 0, M::TypeRole, int(TransactionRecord::SentToAddress)},
        {rSend, 0, M::ConfirmedRole, false},
        {rSend, 0, 41, QVariant()},
    };
    // Each case fails at the same source line, so the trace names the row, column and role. EXPECT
    // lets the remaining cases run after a failure.
    for (const Case& c : vCases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " column " << c.column << " role " << c.role);
        EXPECT_EQ(Model().index(c.row, c.column).data(c.role), c.expected);
    }

    // Icons: the mined coin's step 12*4/50+1 = 1, the receive's depth 0, the address icons.
    EXPECT_EQ(IconImage(Model().index(rMined, M::Status).data(Qt::DecorationRole)), Resource(":/icons/transaction_1"));
    EXPECT_EQ(IconImage(Model().index(rReceive, M::Status).data(Qt::DecorationRole)), Resource(":/icons/transaction_0"));
    EXPECT_EQ(IconImage(Model().index(rMined, M::ToAddress).data(Qt::DecorationRole)), Resource(":/icons/tx_mined"));
    EXPECT_EQ(IconImage(Model().index(rReceive, M::ToAddress).data(Qt::DecorationRole)), Resource(":/icons/tx_input"));
    EXPECT_EQ(IconImage(Model().index(rSend, M::ToAddress).data(Qt::DecorationRole)), Resource(":/icons/tx_output"));

    // Showing addresses puts the address after the label in the column too.
    optionsModel->setData(optionsModel->index(OptionsModel::DisplayAddresses), true, Qt::EditRole);
    // With the option off this cell was "Shop " with a trailing space; it now reads like the edit
    // role's text in the table above.
    EXPECT_EQ(Model().index(rSend, M::ToAddress).data(Qt::DisplayRole), "Shop (" + strF + ")");
    // The display unit changes the amounts, and only them.
    optionsModel->setData(optionsModel->index(OptionsModel::DisplayUnit), TalvernUnits::mKOLT, Qt::EditRole);
    // 2 coins are 2000 mKOLT. The brackets stay because the receive is still unconfirmed.
    EXPECT_EQ(Model().index(rReceive, M::Amount).data(Qt::DisplayRole), "[2000.00]");
    // AmountRole stays at 200000000 whatever the unit, so code that sorts or filters by it need
    // not know the display unit.
    EXPECT_EQ(Model().index(rReceive, 0).data(M::AmountRole), qint64(2 * COIN));
}

// Covers both readings of a lock time: a small value is a block height, a large one a time in
// seconds. The records are stored after the models were made, so their rows arrive by
// notification.
TEST_F(TransactionTablePresentationTest, OpenTransactionsShowBlueAndTheirLimit)
{
    const CKeyID id1 = GetKeyID(vKeys[K1].GetPubKey());
    CScript script1;
    PayToDestination(script1, id1);
    struct Case
    {
        uint32_t nLockTime;
        QString status;
    };
    // Too large for a signed 32-bit integer but within the unsigned 32 bits of a lock time, and
    // far enough ahead for the transaction to stay open.
    const int64_t nDate = 4000000000LL;
    const Case vCases[] = {
        {1000, "Open for 988 block(s)"},
        {uint32_t(nDate), "Open until " + GUIUtil::dateTimeStr(nDate)},
    };
    // Gives each transaction a made-up coin of its own to spend, so the two do not compete for one
    // input; starting at 100 keeps clear of the 7 used in SetUp().
    uint64_t nSalt = 100;
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.status.toStdString());
        CTransaction tx;
        tx.vin.resize(1);
        tx.vin[0].prevout = COutPoint(uint256(nSalt++), 0);
        // A lock time counts only if some input's sequence number is below the maximum. With the
        // maximum here the transaction would be final and would not show as open.
        tx.vin[0].nSequence = 0;
        tx.vout.push_back(CTxOut(COIN, script1));
        tx.nLockTime = c.nLockTime;
        StoreAndReport(CWalletTx(pwallet.get(), tx));
        // Lets the model handle the notification; before that RowOf() could return -1.
        guitest::DrainEvents();
        const int row = RowOf(tx.GetHash());
        ASSERT_GE(row, 0);
        // The decoration of an open transaction is a plain colour instead of an icon, so it is
        // compared directly and not through IconImage().
        EXPECT_EQ(Model().index(row, M::Status).data(Qt::DecorationRole), QColor(64, 64, 255));
        EXPECT_EQ(Model().index(row, M::Status).data(Qt::ToolTipRole).toString(),
                  c.status + "\nReceived with Alice (" + QString::fromStdString(AddressOf(vKeys[K1])) + ")");
    }
}

TEST_F(TransactionTablePresentationTest, Header)
{
    const char* vTitles[] = {"", "Date", "Type", "Address", "Amount"};
    const char* vTips[] = {"Transaction status. Hover over this field to show number of confirmations.",
                           "Date and time that the transaction was received.", "Type of transaction.",
                           "Destination address of transaction.", "Amount removed from or added to balance."};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(Model().headerData(i, Qt::Horizontal, Qt::DisplayRole).toString(), vTitles[i]);
        EXPECT_EQ(Model().headerData(i, Qt::Horizontal, Qt::ToolTipRole).toString(), vTips[i]);
        // 0x82 is Qt::AlignRight with Qt::AlignVCenter, for the amounts in column 4; 0x81 is the
        // same with Qt::AlignLeft.
        EXPECT_EQ(Model().headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                  i == 4 ? 0x82 : 0x81);
        EXPECT_FALSE(Model().headerData(i, Qt::Vertical, Qt::DisplayRole).isValid());
    }
}

} // namespace

namespace {

// The block at height 31 spends the coinbase of height 1 (K1) to outsiders: once confirmed its
// rows lose the grey and the brackets, and their negative amounts turn red.
class ConfirmedSendPresentationTest : public guitest::GuiWalletTest
{
};

// With the tip at 40, the block at height 31 has 40 - 31 + 1 = 10 confirmations. The coinbase of
// height 1 is stored as well, because the wallet must know the spent coin as its own for the
// record to be a send.
TEST_F(ConfirmedSendPresentationTest, NegativeConfirmedAmountIsRed)
{
    StartWithMainTo(40);
    StoreAndReport(CoinbaseRecord(1));
    const CBlock& block = vMain[31].block;
    // The first transaction of a block is its coinbase, so the spend is vtx[1], read just below;
    // the test has to stop here if it is absent.
    ASSERT_GE(block.vtx.size(), 2u);
    CWalletTx wtx(pwallet.get(), block.vtx[1]);
    {
        LOCK(ChainState().cs_main);
        // Ties the record to its block. Without this it would have depth 0 and keep the grey and
        // the brackets.
        wtx.SetMerkleBranch(&block);
    }
    StoreAndReport(wtx);
    // Declared before the wallet model, which is given its address, and so destroyed after it.
    OptionsModel options;
    WalletModel walletModel(pwallet.get(), &options);
    M& model = *walletModel.getTransactionTableModel();
    int nChecked = 0;
    for (int i = 0; i < model.rowCount(); i++) {
        QModelIndex idx = model.index(i, M::Amount);
        if (idx.data(M::TypeRole).toInt() != TransactionRecord::SentToAddress) continue;
        // Counts the rows that pass the filter, since a loop that matched nothing would otherwise
        // pass without checking anything.
        nChecked++;
        EXPECT_TRUE(idx.data(M::ConfirmedRole).toBool());
        EXPECT_LT(idx.data(M::AmountRole).toLongLong(), 0);
        EXPECT_EQ(idx.data(Qt::ForegroundRole), QColor(255, 0, 0));
        EXPECT_FALSE(idx.data(Qt::DisplayRole).toString().startsWith("["));
        EXPECT_FALSE(model.index(i, M::Date).data(Qt::ForegroundRole).isValid());
        EXPECT_EQ(IconImage(model.index(i, M::Status).data(Qt::DecorationRole)),
                  Resource(":/icons/transaction_confirmed"));
    }
    // The spend gives one row for each of its two outside outputs; the coinbase's row was skipped.
    EXPECT_EQ(nChecked, 2);
}

} // namespace
