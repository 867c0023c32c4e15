// The history filter over a small source model that answers the roles the filter reads: types,
// inclusive dates, case-insensitive substring search of address or label, the least absolute
// amount and the row cap.
#include "qt/transactionfilterproxy.h"
#include "qt/transactionrecord.h"
#include "qt/transactiontablemodel.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

constexpr qint64 COIN = 100000000;

struct Row
{
    int type;
    qint64 time;
    const char* address;
    const char* label;
    qint64 amount;
};

// Builds a one-column model whose items carry the same roles as the real table. The address is
// also stored as display text so that Shown can identify rows; appendRow hands each item to the
// model, which deletes it.
std::unique_ptr<QStandardItemModel> Source(const std::vector<Row>& vRows)
{
    auto model = std::make_unique<QStandardItemModel>();
    for (const Row& r : vRows) {
        auto* item = new QStandardItem();
        item->setData(r.type, TransactionTableModel::TypeRole);
        item->setData(QDateTime::fromSecsSinceEpoch(r.time), TransactionTableModel::DateRole);
        item->setData(QString(r.address), TransactionTableModel::AddressRole);
        item->setData(QString(r.label), TransactionTableModel::LabelRole);
        item->setData(r.amount, TransactionTableModel::AmountRole);
        item->setData(QString(r.address), Qt::DisplayRole);
        model->appendRow(item);
    }
    return model;
}

// Reads through the proxy, so the list reflects filter, sort order and row cap together.
QStringList Shown(const TransactionFilterProxy& proxy)
{
    QStringList list;
    for (int i = 0; i < proxy.rowCount(); i++)
        list << proxy.index(i, 0).data(Qt::DisplayRole).toString();
    return list;
}

// The letters abc occur in the address of the first row and in the label of the third, in
// different case. Amounts are negative for outgoing rows, and the last row sits exactly at the
// earliest date, 0.
const std::vector<Row> ROWS = {
    {TransactionRecord::SentToAddress, 1000, "sABCx", "", -5 * COIN},
    {TransactionRecord::SentToOther, 2000, "s2", "shop", -COIN},
    {TransactionRecord::ReceivedWithAddress, 3000, "r1", "xAbCy", 2 * COIN},
    {TransactionRecord::Mined, 4000, "m1", "", 50 * COIN},
    {TransactionRecord::PaymentToSelf, 0, "p1", "", -100000},
};

TEST(TransactionFilterProxyTest, FilterCases)
{
    std::unique_ptr<QStandardItemModel> source = Source(ROWS);
    struct Case
    {
        const char* name;
        std::function<void(TransactionFilterProxy&)> set;
        QStringList expected;
    };
    // The type filter is a bit mask: 12 is 4 + 8, two types at once. The minimum compares
    // magnitudes, so -5 COIN passes a minimum of 5 COIN but fails one unit more. No case sorts, so
    // rows keep their source order.
    const std::vector<Case> vCases = {
        {"a new proxy accepts every row", [](TransactionFilterProxy&) {}, {"sABCx", "s2", "r1", "m1", "p1"}},
        {"only sent types (12)", [](TransactionFilterProxy& p) { p.setTypeFilter(12); }, {"sABCx", "s2"}},
        {"substring of address or label, any case", [](TransactionFilterProxy& p) { p.setAddressPrefix("abc"); },
         {"sABCx", "r1"}},
        {"absolute amount reaches the minimum", [](TransactionFilterProxy& p) { p.setMinAmount(5 * COIN); },
         {"sABCx", "m1"}},
        {"one base unit more", [](TransactionFilterProxy& p) { p.setMinAmount(5 * COIN + 1); }, {"m1"}},
        {"both date bounds inclusive",
         [](TransactionFilterProxy& p) {
             // The bounds are the exact times of s2 and r1; moving each inward by one second, as
             // the next case does, drops both rows.
             p.setDateRange(QDateTime::fromSecsSinceEpoch(2000), QDateTime::fromSecsSinceEpoch(3000));
         },
         {"s2", "r1"}},
        {"one second past the end",
         [](TransactionFilterProxy& p) {
             p.setDateRange(QDateTime::fromSecsSinceEpoch(2001), QDateTime::fromSecsSinceEpoch(2999));
         },
         {}},
        {"limit 3 over 5", [](TransactionFilterProxy& p) { p.setLimit(3); }, {"sABCx", "s2", "r1"}},
        {"limit 3 over 2",
         [](TransactionFilterProxy& p) {
             // The cap counts accepted rows, not source rows: m1 and p1 are fourth and fifth in
             // the source, yet a limit of 3 shows both.
             p.setLimit(3);
             p.setTypeFilter(TransactionFilterProxy::TYPE(TransactionRecord::Mined) |
                             TransactionFilterProxy::TYPE(TransactionRecord::PaymentToSelf));
         },
         {"m1", "p1"}},
        {"limit 0", [](TransactionFilterProxy& p) { p.setLimit(0); }, {}},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.name);
        // A new proxy for each case keeps one case's filters from leaking into the next; the
        // source is only read and can be shared.
        TransactionFilterProxy proxy;
        proxy.setSourceModel(source.get());
        c.set(proxy);
        EXPECT_EQ(Shown(proxy), c.expected);
    }
}

TEST(TransactionFilterProxyTest, LimitTakesTheFirstRowsInSortOrder)
{
    std::unique_ptr<QStandardItemModel> source = Source(ROWS);
    TransactionFilterProxy proxy;
    proxy.setSourceModel(source.get());
    proxy.setSortRole(TransactionTableModel::AmountRole);
    // Set before sorting on purpose: the cap must follow the sorted order. By amount the rows run
    // 50, 2, -0.001, -1, -5, so m1 and r1 remain, where the source order would have kept sABCx and
    // s2.
    proxy.setLimit(2);
    proxy.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(Shown(proxy), QStringList({"m1", "r1"}));
    // This is 2^32 - 1, the largest time a 32-bit unsigned field can hold.
    EXPECT_EQ(TransactionFilterProxy::MAX_DATE.toSecsSinceEpoch(), 4294967295LL);
    EXPECT_EQ(TransactionFilterProxy::MIN_DATE.toSecsSinceEpoch(), 0);
}

} // namespace
