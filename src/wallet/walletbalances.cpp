// What of a transaction belongs to the wallet, and the wallet's three balances.

#include "chain/blockindex.h"
#include "script/standard.h"
#include "wallet/wallet.h"

#include <stdexcept>

namespace {
// From 0 to 10^18 inclusive; compared unsigned, so every negative amount fails.
bool IsAmountInRange(int64_t nValue)
{
    return (uint64_t)nValue <= (uint64_t)1000000000000000000LL;
}

void CheckRange(int64_t nValue, const char* pszError)
{
    if (!IsAmountInRange(nValue)) throw std::runtime_error(pszError);
}
} // namespace

bool CWallet::IsMineOutput(const CTxOut& txout) const
{
    return ::IsMine(*this, txout.scriptPubKey);
}

// Finds the spent output through the wallet's own transactions. The result is 0 when the previous
// transaction is not in mapWallet, when the index lies past its outputs, or when the output is not
// the wallet's.
int64_t CWallet::GetDebit(const CTxIn& txin) const
{
    LOCK(cs_wallet);
    std::map<uint256, CWalletTx>::const_iterator mi = mapWallet.find(txin.prevout.hash);
    if (mi == mapWallet.end()) return 0;
    const CWalletTx& prev = mi->second;
    if (txin.prevout.n >= prev.vout.size()) return 0;
    if (!IsMineOutput(prev.vout[txin.prevout.n])) return 0;
    return prev.vout[txin.prevout.n].nValue;
}

// Not the same as GetDebit being above 0: an owned output worth 0 also makes the input the
// wallet's.
bool CWallet::IsMineInput(const CTxIn& txin) const
{
    LOCK(cs_wallet);
    std::map<uint256, CWalletTx>::const_iterator mi = mapWallet.find(txin.prevout.hash);
    if (mi == mapWallet.end()) return false;
    const CWalletTx& prev = mi->second;
    return txin.prevout.n < prev.vout.size() && IsMineOutput(prev.vout[txin.prevout.n]);
}

// Change is told by the address book alone: an owned destination without an entry. Adding an
// entry, even with an empty label, stops outputs to that address from counting as change.
bool CWallet::IsChangeOutput(const CTxOut& txout) const
{
    CDestination address;
    if (!GetScriptDestination(txout.scriptPubKey, address)) return false;
    if (!::IsMine(*this, address)) return false;
    LOCK(cs_wallet);
    return mapAddressBook.count(address) == 0;
}

int64_t CWallet::GetCredit(const CTxOut& txout) const
{
    // The range is checked before ownership, so a bad amount throws even when the output is not
    // the wallet's.
    CheckRange(txout.nValue, "CWallet::GetCredit() : value out of range");
    return IsMineOutput(txout) ? txout.nValue : 0;
}

int64_t CWallet::GetChange(const CTxOut& txout) const
{
    CheckRange(txout.nValue, "CWallet::GetChange() : value out of range");
    return IsChangeOutput(txout) ? txout.nValue : 0;
}

int64_t CWallet::GetCredit(const CTransaction& tx) const
{
    int64_t nCredit = 0;
    for (const CTxOut& txout : tx.vout) {
        nCredit += GetCredit(txout);
        // Checked after each addition, which keeps the sum from overflowing: two values of at most
        // 10^18 make at most 2 * 10^18, while int64_t holds about 9.2 * 10^18.
        CheckRange(nCredit, "CWallet::GetCredit() : value out of range");
    }
    return nCredit;
}

int64_t CWallet::GetDebit(const CTransaction& tx) const
{
    int64_t nDebit = 0;
    for (const CTxIn& txin : tx.vin) {
        nDebit += GetDebit(txin);
        CheckRange(nDebit, "CWallet::GetDebit() : value out of range");
    }
    return nDebit;
}

int64_t CWallet::GetChange(const CTransaction& tx) const
{
    int64_t nChange = 0;
    for (const CTxOut& txout : tx.vout) {
        nChange += GetChange(txout);
        CheckRange(nChange, "CWallet::GetChange() : value out of range");
    }
    return nChange;
}

void CWallet::ClearBalanceCaches()
{
    LOCK(cs_wallet);
    for (std::map<uint256, CWalletTx>::value_type& entry : mapWallet)
        entry.second.InvalidateCaches();
}

int64_t CWallet::GetBalance() const
{
    LOCK(cs_wallet);
    int64_t nTotal = 0;
    for (const std::map<uint256, CWalletTx>::value_type& entry : mapWallet) {
        const CWalletTx& wtx = entry.second;
        // Conflicted transactions are left out here and in GetUnconfirmedBalance, so they add to
        // neither sum.
        if (setConflicted.count(entry.first)) continue;
        if (IsFinalTx(wtx) && wtx.IsConfirmed()) nTotal += wtx.GetAvailableCredit();
    }
    return nTotal;
}

int64_t CWallet::GetUnconfirmedBalance() const
{
    LOCK(cs_wallet);
    int64_t nTotal = 0;
    for (const std::map<uint256, CWalletTx>::value_type& entry : mapWallet) {
        const CWalletTx& wtx = entry.second;
        if (setConflicted.count(entry.first)) continue;
        // The exact negation of the test in GetBalance, so a transaction that is not conflicted
        // counts in one of the two sums and never in both. A change to one test needs the matching
        // change in the other.
        if (!IsFinalTx(wtx) || !wtx.IsConfirmed()) nTotal += wtx.GetAvailableCredit();
    }
    return nTotal;
}

int64_t CWallet::GetImmatureBalance() const
{
    // The caller holds cs_main and cs_wallet is taken after it, the same order as in
    // CollectAvailableCoins.
    AssertLockHeld(ChainState().cs_main);
    LOCK(cs_wallet);
    int64_t nTotal = 0;
    for (const std::map<uint256, CWalletTx>::value_type& entry : mapWallet) {
        const CWalletTx& wtx = entry.second;
        // A coinbase at depth 1 is not counted yet; it enters the sum from depth 2 and leaves it
        // at maturity.
        if (wtx.IsCoinbase() && wtx.BlocksUntilMature() > 0 && wtx.GetChainDepth() >= 2)
            nTotal += GetCredit(wtx);
    }
    return nTotal;
}
