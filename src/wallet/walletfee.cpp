/*
 * Computes the user's size-based fee and, independently, a minimum that also weighs priority and
 * outputs.
 */
#include "wallet/walletfee.h"

#include "chain/policy.h"
#include "script/transaction.h"
#include "wallet/walletsettings.h"

int64_t GetPayFee(unsigned int nBytes)
{
    // Integer division: 999 bytes pay one unit, 1000 already two.
    return nTransactionFee.load() * (1 + (int64_t)nBytes / 1000);
}

int64_t GetWalletMinimumFee(const CTransaction& tx, unsigned int nBytes, double dPriority)
{
    int64_t nMinFee = MIN_TX_FEE * (1 + (int64_t)nBytes / 1000);
    if (nBytes > 0 && dPriority / nBytes > FREE_PRIORITY_THRESHOLD && nBytes < FREE_TX_SIZE_LIMIT) nMinFee = 0;
    // Added after the waiver, so small outputs cost even an otherwise free transaction.
    for (const CTxOut& txout : tx.vout) {
        if (txout.nValue < SMALL_OUTPUT_VALUE) nMinFee += MIN_TX_FEE;
    }
    if (nMinFee > MAX_MONEY) nMinFee = MAX_MONEY;
    return nMinFee;
}
