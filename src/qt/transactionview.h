#ifndef SOLVENAR_QT_TRANSACTIONVIEW_H
#define SOLVENAR_QT_TRANSACTIONVIEW_H

// The transaction history page: the wallet's transactions in a table through a filter proxy, with
// a row of filters above it (period, type, address or label text, least amount), a row for a
// custom date range, a context menu (copy a value, edit the label, details) and the export of the
// rows shown to a CSV file. The widgets are built in code.

#include <QWidget>

class QComboBox;
class QDate;
class QDateTimeEdit;
class QFrame;
class QLineEdit;
class QMenu;
class QModelIndex;
class QTableView;
class TransactionFilterProxy;
class WalletModel;

class TransactionView : public QWidget
{
    Q_OBJECT

public:
    explicit TransactionView(QWidget* parent = nullptr);

    // Builds the proxy over the wallet's transaction table and shows it, newest first. A null
    // model is stored and nothing else happens; the filter slots do nothing until a model is set.
    void setModel(WalletModel* model);

    // The local date the periods count from: the clock's, unless a test has fixed one (an
    // invalid date gives the clock back). Read when a period is chosen and when a page is built.
    static void setToday(const QDate& date);

    // Item data of the period combo box.
    enum DateFilter {
        AllDates = 0,
        Today = 1,
        ThisWeek = 2,
        ThisMonth = 3,
        LastMonth = 4,
        ThisYear = 5,
        CustomRange = 6,
    };

signals:
    // The table's double click; the index is one of the proxy.
    void doubleClicked(const QModelIndex& index);

public slots:
    void chooseDate(int idx);
    void chooseType(int idx);
    void changedPrefix(const QString& prefix);
    void changedAmount(const QString& amount);
    // Asks for a file name and writes the rows shown, in the order shown.
    void exportClicked();
    // Scrolls to a row of the transaction table model (not of the proxy) and makes it current.
    void focusTransaction(const QModelIndex& index);

private slots:
    void contextualMenu(const QPoint& point);
    void dateRangeChanged();
    void showDetails();
    void copyAddress();
    void editLabel();
    void copyLabel();
    void copyAmount();

private:
    QWidget* createDateRangeWidget();
    static QDate today();

    WalletModel* walletModel = nullptr;
    TransactionFilterProxy* filterProxy = nullptr;
    QTableView* tableView;
    QComboBox* dateCombo;
    QComboBox* typeCombo;
    QLineEdit* searchEdit;
    QLineEdit* minAmountEdit;
    QMenu* contextMenu;
    QFrame* rangeFrame;
    QDateTimeEdit* rangeFromEdit;
    QDateTimeEdit* rangeToEdit;
};

#endif // SOLVENAR_QT_TRANSACTIONVIEW_H
