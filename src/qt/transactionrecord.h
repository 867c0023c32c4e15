#ifndef SOLVENAR_QT_TRANSACTIONRECORD_H
#define SOLVENAR_QT_TRANSACTIONRECORD_H

// One row of the transaction history. A wallet transaction becomes one or more records: one per
// wallet output it pays to the wallet, one per foreign output the wallet pays, or one summary
// record. A record's status is computed lazily from the chain and the wallet, once per best height.

#include "chain/chainstate.h"
#include "util/uint256.h"

#include <QList>

#include <cstdint>
#include <string>

class CWallet;
class CWalletTx;

// Whether the wallet owns every input of the transaction (it spent only its own coins), and
// whether it owns every output (it paid only itself).
bool AllInputsFromWallet(const CWallet& wallet, const CWalletTx& wtx);
bool AllOutputsToWallet(const CWallet& wallet, const CWalletTx& wtx);

class TransactionRecord
{
public:
    // Bit 1 << type is the record's bit in the history filter's type mask.
    enum Type {
        Other = 0,
        Mined = 1,
        SentToAddress = 2,
        SentToOther = 3,
        ReceivedWithAddress = 4,
        ReceivedFromOther = 5,
        PaymentToSelf = 6,
    };

    enum State {
        OpenUntilDate = 0, // not final; the lock time is a date
        OpenForBlocks = 1, // not final; the lock time is a block height
        Offline = 2,       // received more than 120 s ago and no peer asked for it
        Unconfirmed = 3,   // fewer than ConfirmationThreshold confirmations
        FullyConfirmed = 4,
    };

    enum Maturity {
        Immature = 0,
        Mature = 1,
        NotReceivedByPeers = 2,
        NotAccepted = 3,
    };

    struct Status
    {
        bool confirmed = false;
        std::string sortKey;
        Maturity maturity = Mature;
        int blocksToMaturity = 0;
        State state = Offline;
        int64_t depth = 0;
        // OpenUntilDate: the lock time; OpenForBlocks: blocks still to come; else 0.
        int64_t openLimit = 0;
        // nBestHeight at the last computation; -1 before the first.
        int computedAtHeight = -1;
    };

    // Confirmations from which the table shows a record as confirmed.
    static constexpr int ConfirmationThreshold = 3;

    uint256 hash;
    // When the transaction entered the wallet (never the block time).
    int64_t time = 0;
    Type type = Other;
    // Base58 address, a "from"/"to" note of the transaction, or empty.
    std::string address;
    int64_t debit = 0;  // negative or zero
    int64_t credit = 0; // zero or positive
    int partIndex = 0;
    Status status;

    TransactionRecord() = default;
    TransactionRecord(const uint256& hashIn, int64_t timeIn) : hash(hashIn), time(timeIn) {}

    // Whether the transaction gets rows: a coinbase only from depth 2 on. Callers hold cs_main and
    // the wallet's cs_wallet.
    static bool showTransaction(const CWalletTx& wtx) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);
    // The records of one transaction, in output order; may be empty. Fills the transaction's
    // amount caches; their range errors are thrown on. Callers hold cs_main and cs_wallet.
    static QList<TransactionRecord> decomposeTransaction(const CWallet* wallet, const CWalletTx& wtx)
        EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

    // Recomputes the status from the record's transaction. Callers hold cs_main and cs_wallet.
    void updateStatus(const CWalletTx& wtx) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);
    // The best height has moved since the last computation. Callers hold cs_main.
    bool statusUpdateNeeded() const EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);
    // The hash in hex, a dash and the part index in at least three digits.
    std::string getTxID() const;
};

#endif // SOLVENAR_QT_TRANSACTIONRECORD_H
