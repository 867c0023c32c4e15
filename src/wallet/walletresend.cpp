// Rebroadcast of the wallet's transactions that have not made it into a block.

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/txdb.h"
#include "util/log.h"
#include "util/random.h"
#include "util/time.h"
#include "wallet/wallet.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Only used from the peer message thread.
int64_t nNextResendTime = 0;
int64_t nLastResendTime = 0;

// A transaction that entered the wallet this long before the best block arrived is overdue.
constexpr int64_t RESEND_MIN_AGE_SECONDS = 300;
// The next rebroadcast may run at a random time below this many seconds from now.
constexpr uint64_t RESEND_INTERVAL_SECONDS = 1800;

} // namespace

void ResetWalletResendTimer()
{
    nNextResendTime = 0;
    nLastResendTime = 0;
}

// Runs on the send pass, which holds cs_main (asserted): the tip's arrival time is read before
// the function's own take of cs_main and cs_wallet below. The analysis knows no re-entrant locks
// and would take that second take of cs_main for a fault, so it is off for this function (the
// re-entry is intended).
void CWallet::ResendWalletTransactions() NO_THREAD_SAFETY_ANALYSIS
{
    AssertLockHeld(ChainState().cs_main);
    const int64_t nNow = GetUnixTime();
    if (nNow < nNextResendTime) return;
    const bool fFirst = nNextResendTime == 0;
    nNextResendTime = nNow + (int64_t)GetRandomUint64Below(RESEND_INTERVAL_SECONDS);
    if (fFirst) return;

    // Nothing new to resend until a block has arrived since the last rebroadcast.
    if (ChainState().nTipArrivalTime < nLastResendTime) return;
    nLastResendTime = nNow;
    WriteDebugLog("ResendWalletTransactions()\n");

    CTxDB txdb("r");
    LOCK2(ChainState().cs_main, cs_wallet);
    std::vector<std::pair<uint32_t, CWalletTx*>> vSorted;
    for (std::map<uint256, CWalletTx>::value_type& entry : mapWallet) {
        CWalletTx& wtx = entry.second;
        if (ChainState().nTipArrivalTime - (int64_t)wtx.nReceivedTime > RESEND_MIN_AGE_SECONDS)
            vSorted.push_back(std::make_pair(wtx.nReceivedTime, &wtx));
    }
    std::stable_sort(vSorted.begin(), vSorted.end(),
                     [](const std::pair<uint32_t, CWalletTx*>& a, const std::pair<uint32_t, CWalletTx*>& b) {
                         return a.first < b.first;
                     });
    for (const std::pair<uint32_t, CWalletTx*>& item : vSorted)
        item.second->RelayWithPrevious(txdb);
}
