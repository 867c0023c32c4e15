/*
 * Looks up wallet transactions and counts requests by hash, under cs_wallet.
 */
#include "wallet/wallet.h"

void CWallet::ResendWalletTransactions()
{
}

bool CWallet::LookupTransactionFromMe(const uint256& hashTx, bool& fFromMe) const
{
    LOCK(cs_wallet);
    auto mi = mapWallet.find(hashTx);
    // An unknown hash leaves fFromMe unchanged.
    if (mi == mapWallet.end()) return false;
    fFromMe = mi->second.IsFromMe();
    return true;
}

void CWallet::CountRequest(const uint256& hash)
{
    LOCK(cs_wallet);
    // Unlike operator[], find adds no entry for untracked hashes.
    auto mi = mapTimesRequested.find(hash);
    if (mi != mapTimesRequested.end()) mi->second++;
}
