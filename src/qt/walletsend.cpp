/*
 * Holds the fee setting, an atomic that threads can read without a lock, and a build and a commit
 * that both return false.
 */
#include "qt/walletsend.h"

#include "qt/transactionfee.h"

std::atomic<int64_t> nTransactionFee{0};

bool BuildWalletTransaction(CWallet& /*wallet*/, const std::vector<std::pair<CScript, int64_t>>& /*vecSend*/,
                            CWalletTx& /*wtxNew*/, CReserveKey& /*reservekey*/, int64_t& nFeeRequired)
{
    nFeeRequired = nTransactionFee;
    return false;
}

bool CommitWalletTransaction(CWallet& /*wallet*/, CWalletTx& /*wtxNew*/, CReserveKey& /*reservekey*/)
{
    return false;
}
