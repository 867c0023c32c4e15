#ifndef SOLVENAR_WALLET_ACCOUNTAMOUNT_H
#define SOLVENAR_WALLET_ACCOUNTAMOUNT_H

// Totals of account amounts. An account's balance may be negative (a move may overdraw it), but
// it may not leave -MAX_MONEY to MAX_MONEY: beyond that it is no amount the wallet can hold, and a
// signed 64-bit sum would soon wrap. Terms are added in 128 bits, so that no order of the stored
// entries can wrap on the way, and the total is checked when it is taken.

#include "script/transaction.h"

#include <cstdint>
#include <stdexcept>

// Whether the amount lies in -MAX_MONEY to MAX_MONEY.
inline bool IsAccountAmountInRange(int64_t nAmount)
{
    return nAmount >= -MAX_MONEY && nAmount <= MAX_MONEY;
}

class CAccountTotal
{
public:
    void Add(int64_t nAmount) { nTotal += nAmount; }
    void Subtract(int64_t nAmount) { nTotal -= nAmount; }

    // The total; throws std::runtime_error with the text given when it lies outside -MAX_MONEY to
    // MAX_MONEY.
    int64_t Get(const char* pszError) const
    {
        if (nTotal < -MAX_MONEY || nTotal > MAX_MONEY) throw std::runtime_error(pszError);
        return static_cast<int64_t>(nTotal);
    }

private:
    __extension__ typedef __int128 Wide;
    // At most 2^63 per term: no count of terms a wallet can hold reaches 2^127.
    Wide nTotal = 0;
};

#endif // SOLVENAR_WALLET_ACCOUNTAMOUNT_H
