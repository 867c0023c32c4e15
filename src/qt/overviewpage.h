#ifndef SOLVENAR_QT_OVERVIEWPAGE_H
#define SOLVENAR_QT_OVERVIEWPAGE_H

// The first page of the main window: the wallet's confirmed, unconfirmed and immature balances,
// its transaction count, a red out-of-sync warning while the node catches up, and the three newest
// transactions, each painted by TxViewDelegate as an icon with date, amount and address.

#include <QAbstractItemDelegate>
#include <QWidget>

class QModelIndex;
class TransactionFilterProxy;
class WalletModel;

namespace Ui {
class OverviewPage;
}

// Paints one recent transaction in a 64 x 64 row: the icon on the left; beside it a line with the
// date on the left and the signed amount on the right (bracketed while unconfirmed; red when
// negative, grey while unconfirmed, else the palette's text colour), and below it the address or
// label in the row's foreground colour.
class TxViewDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    explicit TxViewDelegate(QObject* parent = nullptr) : QAbstractItemDelegate(parent) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The width a row needs in the font so that its date and its amount, on one line, stand apart
    // and whole.
    int widthNeeded(const QFont& font, const QModelIndex& index) const;

    // The TalvernUnits unit the amounts are shown in; KOLT at first.
    int unit = 0;
};

class OverviewPage : public QWidget
{
    Q_OBJECT

public:
    explicit OverviewPage(QWidget* parent = nullptr);
    ~OverviewPage() override;

    // Binds the page to the wallet: the balances, the count and the three newest transactions
    // follow the model from then on. A null model, or one without an options model, leaves the
    // form as it is.
    void setModel(WalletModel* model);
    // Shows or hides both out-of-sync warnings.
    void showOutOfSync(bool fShow);

public slots:
    void setBalance(qint64 balance, qint64 unconfirmedBalance, qint64 immatureBalance);
    void setNumTransactions(int count);

signals:
    // A recent transaction was clicked; the index is one of the transaction table model itself.
    void transactionClicked(const QModelIndex& index);

private slots:
    void updateDisplayUnit();
    // Keeps the list of recent transactions at least as wide as its rows need.
    void updateListWidth();
    void handleTransactionClicked(const QModelIndex& index);

private:
    Ui::OverviewPage* ui;
    WalletModel* model = nullptr;
    qint64 currentBalance = -1;
    qint64 currentUnconfirmedBalance = -1;
    qint64 currentImmatureBalance = -1;
    TxViewDelegate* txdelegate;
    TransactionFilterProxy* filter = nullptr;
};

#endif // SOLVENAR_QT_OVERVIEWPAGE_H
