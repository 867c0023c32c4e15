#ifndef SOLVENAR_QT_WALLETSEND_H
#define SOLVENAR_QT_WALLETSEND_H

// The wallet's build and commit of a payment, as the wallet model calls them. They forward to the
// wallet's own sending once it exists; until then a build always fails with the configured fee as
// the required fee, and nothing is committed.

#include "script/script.h"

#include <cstdint>
#include <utility>
#include <vector>

class CReserveKey;
class CWallet;
class CWalletTx;

// Selects coins, adds change to the reserved key, signs; nFeeRequired holds the last attempt's fee
// also when it fails. The caller holds cs_main and cs_wallet.
bool BuildWalletTransaction(CWallet& wallet, const std::vector<std::pair<CScript, int64_t>>& vecSend,
                            CWalletTx& wtxNew, CReserveKey& reservekey, int64_t& nFeeRequired);
// Keeps the change key, records the transaction in the wallet and relays it.
bool CommitWalletTransaction(CWallet& wallet, CWalletTx& wtxNew, CReserveKey& reservekey);

#endif // SOLVENAR_QT_WALLETSEND_H
