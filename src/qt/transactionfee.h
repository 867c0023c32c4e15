#ifndef SOLVENAR_QT_TRANSACTIONFEE_H
#define SOLVENAR_QT_TRANSACTIONFEE_H

// The fee in base units paid per started 1000 bytes of a transaction the wallet creates: set at
// start-up from -paytxfee and by the options, read when a transaction is built and by the fee
// question. Held here until the wallet's sending keeps it.

#include <atomic>
#include <cstdint>

extern std::atomic<int64_t> nTransactionFee;

#endif // SOLVENAR_QT_TRANSACTIONFEE_H
