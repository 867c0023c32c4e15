#ifndef SOLVENAR_QT_TRANSACTIONDESC_H
#define SOLVENAR_QT_TRANSACTIONDESC_H

// The texts that describe one wallet transaction: a one-line status and the HTML details page,
// whose amounts are always in KOLT whatever the display unit.

#include "chain/chainstate.h"

#include <QObject>
#include <QString>

class CWallet;
class CWalletTx;

class TransactionDesc : public QObject
{
    Q_OBJECT

public:
    // The details page. Fills the transaction's amount caches; a money-range error met on the way
    // is thrown on and no page is made. Takes cs_main, then the wallet's cs_wallet (callers may
    // already hold both). With -debug on, opens the block-index database read-only for the list
    // of spent outputs.
    static QString longDescription(CWallet* wallet, CWalletTx& wtx);

private:
    TransactionDesc() = default;
    // "Open for %n block(s)", "Open until %1", "%1/offline", "%1/unconfirmed" or
    // "%1 confirmations". Callers hold cs_main.
    static QString statusText(const CWalletTx& wtx) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);
};

#endif // SOLVENAR_QT_TRANSACTIONDESC_H
