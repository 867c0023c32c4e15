// The overview page over a real wallet: its balances and count follow the wallet model, and its
// list shows the three newest transactions, newest first, painted in the delegate's colours; a
// transaction the wallet reports later moves into the three rows by itself.
#include "decimalpoint.h"
#include "guiwallettest.h"

#include "qt/guiutil.h"
#include "qt/optionsmodel.h"
#include "qt/overviewpage.h"
#include "qt/talvernunits.h"
#include "qt/transactiontablemodel.h"
#include "qt/walletmodel.h"

#include "script/standard.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QSignalSpy>
#include <QTest>

#include "qtprinters.h"

#include <gtest/gtest.h>

using guitest::ProcessEventsUntil;

namespace {

constexpr int64_t COIN = 100000000;

// A paint device that draws nothing and keeps every text item painted on it, with where it ends.
class TextRecorder : public QPaintEngine
{
public:
    struct Item
    {
        QString text;
        qreal right; // the x where the item's advance ends
    };
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& point, const QTextItem& item) override
    {
        items.push_back({item.text(), point.x() + item.width()});
    }
    Type type() const override { return QPaintEngine::User; }
    std::vector<Item> items;
};

class RecordingDevice : public QPaintDevice
{
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable TextRecorder engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return 2000;
        case PdmHeight: return 200;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY:
            return QImage(1, 1, QImage::Format_RGB32).logicalDpiX();
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return QPaintDevice::metric(metric);
        }
    }
};

class OverviewPageTest : public guitest::GuiWalletModelTest
{
protected:
    // The coinbases of K1 up to block 21 are mature at this height; the one of block 86 is not.
    static constexpr int HEIGHT = 90;
    std::vector<uint256> vMined; // hashes of the coinbase records, oldest block first

    void SetUp() override
    {
        GuiWalletTest::SetUp();
        StartWithMainTo(HEIGHT);
        for (int nHeight : {1, 6, 11, 16, 21, 86}) {
            CWalletTx wtx = CoinbaseRecord(nHeight);
            vMined.push_back(wtx.GetHash());
            StoreAndReport(wtx);
        }
        MakeModels();
    }

    static QListView* List(OverviewPage& page) { return page.findChild<QListView*>("listTransactions"); }
    static QLabel* Label(OverviewPage& page, const char* name) { return page.findChild<QLabel*>(name); }

    // The hashes of the rows the list shows, top to bottom.
    static std::vector<uint256> Shown(OverviewPage& page)
    {
        return ShownTransactions(List(page)->model());
    }

    // An unconfirmed payment from the wallet: the coinbase of block 1 less 3 coins to a foreign
    // address, the rest left as fee.
    CWalletTx Payment() const
    {
        CTransaction tx;
        tx.vin.resize(1);
        tx.vin[0].prevout = COutPoint(vMined[0], 0);
        CScript script;
        PayToDestination(script, CKeyID(uint160(0x4242)));
        tx.vout.push_back(CTxOut(3 * COIN, script));
        CWalletTx wtx(pwallet.get(), tx);
        wtx.fFromThisWallet = 1;
        return wtx;
    }

    // How the amount of a row is painted: the colours of the pixels where its text stands, at
    // the right end of the row's upper line.
    struct Ink
    {
        bool fRed = false;        // some pixel is exactly (255, 0, 0)
        bool fGrey = false;       // some pixel is exactly (128, 128, 128)
        int nDarkest = 255;       // least channel value of the grey pixels (r = g = b)
        bool fColourless = true;  // every inked pixel is a shade of grey
    };

    static Ink AmountInk(OverviewPage& page, int row)
    {
        QListView* list = List(page);
        // The whole page, so that the list's transparent background shows the window's.
        const QImage image = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QModelIndex index = list->model()->index(row, TransactionTableModel::ToAddress);
        const QRect rect = list->visualRect(index).translated(list->viewport()->mapTo(&page, QPoint(0, 0)));
        const int half = (rect.height() - 12) / 2;
        // The amount stands right-aligned; its text is wider than 60 pixels and the date on the
        // left of the line ends well before the last 60.
        const QRect amountRect(rect.right() - 60, rect.top() + 6, 60, half);
        const QColor background = image.pixelColor(rect.right() - 1, rect.bottom() - 1);
        Ink ink;
        for (int y = amountRect.top(); y <= amountRect.bottom(); y++)
            for (int x = amountRect.left(); x <= amountRect.right(); x++) {
                const QColor c = image.pixelColor(x, y);
                if (c == background) continue;
                if (c == QColor(255, 0, 0)) ink.fRed = true;
                if (c == QColor(128, 128, 128)) ink.fGrey = true;
                if (c.red() == c.green() && c.green() == c.blue()) ink.nDarkest = std::min(ink.nDarkest, c.red());
                else ink.fColourless = false;
            }
        return ink;
    }
};

TEST_F(OverviewPageTest, ListsTheThreeNewestInTheirColoursAndANewTransactionMovesIn)
{
    OverviewPage page;
    page.setModel(walletModel.get());
    // Wide enough that the date and the amount of a row stand apart.
    page.resize(1000, 342);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    // Newest first: the immature coinbase of block 86, then those of blocks 21 and 16.
    EXPECT_EQ(Shown(page), (std::vector<uint256>{vMined[5], vMined[4], vMined[3]}));
    EXPECT_EQ(List(page)->sizeHintForRow(0), 64);

    // Not yet mature: grey, and nothing darker than that grey.
    Ink immature = AmountInk(page, 0);
    EXPECT_TRUE(immature.fGrey);
    EXPECT_FALSE(immature.fRed);
    EXPECT_TRUE(immature.fColourless);
    EXPECT_GE(immature.nDarkest, 128);
    // Confirmed: the palette's text colour, black here.
    for (int row : {1, 2}) {
        Ink confirmed = AmountInk(page, row);
        EXPECT_FALSE(confirmed.fRed) << row;
        EXPECT_TRUE(confirmed.fColourless) << row;
        EXPECT_LT(confirmed.nDarkest, 64) << row;
    }

    // A payment the wallet reports from another thread: unconfirmed, it sorts above every block.
    const CWalletTx payment = Payment();
    guitest::OnWorkerThread([&] { StoreAndReport(payment); });
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Shown(page).empty() && Shown(page)[0] == payment.GetHash(); }));
    EXPECT_EQ(Shown(page), (std::vector<uint256>{payment.GetHash(), vMined[5], vMined[4]}));
    // Its amount is drawn red once the row has been laid out again.
    EXPECT_TRUE(ProcessEventsUntil([&] { return AmountInk(page, 0).fRed; }));
    Ink sent = AmountInk(page, 0);
    EXPECT_FALSE(sent.fGrey && sent.fColourless);
    EXPECT_TRUE(AmountInk(page, 1).fGrey);
    EXPECT_LT(AmountInk(page, 2).nDarkest, 64);
    // The count follows the wallet model.
    ASSERT_TRUE(ProcessEventsUntil([&] { return Label(page, "labelNumTransactions")->text() == "7"; }));
}

TEST_F(OverviewPageTest, AClickedRowIsReportedAsARowOfTheTransactionTable)
{
    OverviewPage page;
    page.setModel(walletModel.get());
    page.resize(573, 342);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    QSignalSpy clicked(&page, &OverviewPage::transactionClicked);
    QListView* list = List(page);
    const QRect second = list->visualRect(list->model()->index(1, TransactionTableModel::ToAddress));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    ASSERT_EQ(clicked.count(), 1);
    const QModelIndex index = clicked.at(0).at(0).value<QModelIndex>();
    EXPECT_EQ(index.model(), walletModel->getTransactionTableModel());
    EXPECT_TRUE(index.data(TransactionTableModel::TxIDRole).toString().startsWith(
        QString::fromStdString(vMined[4].ToHex())));
}

TEST_F(OverviewPageTest, BalancesCountAndUnitFollowTheModels)
{
    OverviewPage page;
    // Before a model the form's texts stay, and the warning shows.
    EXPECT_EQ(Label(page, "labelNumTransactions")->text(), "0");
    EXPECT_FALSE(Label(page, "labelWalletStatus")->isHidden());
    EXPECT_EQ(Label(page, "labelWalletStatus")->text(), "(Out of sync)");
    page.showOutOfSync(false);
    EXPECT_TRUE(Label(page, "labelWalletStatus")->isHidden());
    EXPECT_TRUE(Label(page, "labelTransactionsStatus")->isHidden());

    page.setModel(walletModel.get());
    const qint64 nBalance = walletModel->getBalance();
    const qint64 nImmature = walletModel->getImmatureBalance();
    ASSERT_GT(nBalance, 0);
    ASSERT_GT(nImmature, 0);
    EXPECT_EQ(Label(page, "labelBalance")->text(), TalvernUnits::formatWithUnit(TalvernUnits::KOLT, nBalance));
    EXPECT_EQ(Label(page, "labelUnconfirmed")->text(), "0.00 KOLT");
    EXPECT_EQ(Label(page, "labelImmature")->text(), TalvernUnits::formatWithUnit(TalvernUnits::KOLT, nImmature));
    EXPECT_FALSE(Label(page, "labelImmature")->isHidden());
    EXPECT_FALSE(Label(page, "labelImmatureText")->isHidden());
    EXPECT_EQ(Label(page, "labelNumTransactions")->text(), "6");

    ASSERT_TRUE(optionsModel->setData(optionsModel->index(OptionsModel::DisplayUnit), TalvernUnits::mKOLT));
    EXPECT_EQ(Label(page, "labelBalance")->text(), TalvernUnits::formatWithUnit(TalvernUnits::mKOLT, nBalance));
    EXPECT_TRUE(Label(page, "labelImmature")->text().endsWith(" mKOLT"));
    EXPECT_EQ(page.findChild<TxViewDelegate*>()->unit, TalvernUnits::mKOLT);

    // A zero immature balance hides both of its labels; any other, negative too, shows them.
    page.setBalance(nBalance, 0, 0);
    EXPECT_TRUE(Label(page, "labelImmature")->isHidden());
    EXPECT_TRUE(Label(page, "labelImmatureText")->isHidden());
    page.setBalance(nBalance, 0, -1);
    EXPECT_FALSE(Label(page, "labelImmature")->isHidden());
    EXPECT_FALSE(Label(page, "labelImmatureText")->isHidden());

    page.setNumTransactions(1234567);
    EXPECT_EQ(Label(page, "labelNumTransactions")->text(), QLocale().toString(qlonglong(1234567)));
}

} // namespace

namespace {

TEST_F(OverviewPageTest, TheAmountsOfTheListsAreDrawnInFiguresWhosePointStandsApart)
{
    TransactionTableModel* table = walletModel->getTransactionTableModel();
    ASSERT_GT(table->rowCount(), 0);
    const QVariant font = table->index(0, TransactionTableModel::Amount).data(Qt::FontRole);
    ASSERT_TRUE(font.canConvert<QFont>());
    EXPECT_EQ(guitest::DecimalPointFault(qvariant_cast<QFont>(font)), "");
    // The other columns keep the window's font.
    EXPECT_FALSE(table->index(0, TransactionTableModel::Date).data(Qt::FontRole).isValid());
}

TEST_F(OverviewPageTest, ANarrowRowEndsItsAddressWithAnEllipsisInsideTheRow)
{
    // A payment to a foreign address: its row shows the address itself.
    const CWalletTx payment = Payment();
    guitest::OnWorkerThread([&] { StoreAndReport(payment); });
    OverviewPage page;
    page.setModel(walletModel.get());
    QListView* list = List(page);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Shown(page).empty() && Shown(page)[0] == payment.GetHash(); }));
    const QModelIndex index = list->model()->index(0, TransactionTableModel::ToAddress);
    const QString address = index.data(Qt::DisplayRole).toString();
    ASSERT_GT(address.size(), 20) << address.toStdString();
    const struct {
        int nTextWidth; // the row's room right of the icon
        bool fWhole;
    } cases[] = {{1000, true}, {QFontMetrics(list->font()).horizontalAdvance(address) / 2, false}, {40, false}};
    for (const auto& c : cases) {
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.font = list->font();
        option.rect = QRect(0, 0, 64 + 8 + 4 + c.nTextWidth, 64);
        RecordingDevice device;
        {
            QPainter painter(&device);
            painter.setFont(list->font());
            list->itemDelegate()->paint(&painter, option, index);
        }
        QString drawn;
        for (const TextRecorder::Item& item : device.engine.items) {
            drawn += item.text + "|";
            // The address is not cut at the row's end: it ends inside it (the date and the
            // amount of the upper line are another test's).
            const bool fAddressLine = item.text.contains(QChar(0x2026)) || address.contains(item.text);
            if (fAddressLine) {
                EXPECT_LE(item.right, option.rect.right() + 1) << c.nTextWidth << ": " << item.text.toStdString();
            }
        }
        EXPECT_EQ(drawn.contains(address), c.fWhole) << c.nTextWidth << ": " << drawn.toStdString();
        EXPECT_EQ(drawn.contains(QChar(0x2026)), !c.fWhole) << c.nTextWidth << ": " << drawn.toStdString();
    }
}

TEST_F(OverviewPageTest, AtItsNarrowestTheDatesAndAmountsOfTheListStandApart)
{
    OverviewPage page;
    page.setModel(walletModel.get());
    page.showOutOfSync(false);
    page.show();
    guitest::DrainEvents();
    page.resize(1, page.height());
    guitest::DrainEvents();
    QListView* list = List(page);
    ASSERT_EQ(list->model()->rowCount(), 3);
    const QFontMetrics metrics(list->font());
    const QFontMetrics amountMetrics(GUIUtil::amountFont(list->font()));
    for (int row = 0; row < list->model()->rowCount(); row++) {
        const QModelIndex index = list->model()->index(row, TransactionTableModel::ToAddress);
        // The date at the left of the upper line, after the icon; the amount at its right end.
        const QString date = GUIUtil::dateTimeStr(index.data(TransactionTableModel::DateRole).toDateTime());
        QString amount = TalvernUnits::formatWithUnit(TalvernUnits::KOLT,
                                                      index.data(TransactionTableModel::AmountRole).toLongLong(), true);
        if (!index.data(TransactionTableModel::ConfirmedRole).toBool()) amount = "[" + amount + "]";
        const int nRoom = list->visualRect(index).width() - 64 - 8;
        EXPECT_LT(metrics.horizontalAdvance(date) + amountMetrics.horizontalAdvance(amount), nRoom)
            << "row " << row << ": " << date.toStdString() << " / " << amount.toStdString() << " in " << nRoom;
    }
}

} // namespace
