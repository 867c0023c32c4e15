// The amounts of one wallet transaction against its owner: cached debit, credit, available credit
// and change, the confirmation test, the split into generated, received, sent and fee, and the
// share of one account.

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "script/standard.h"
#include "util/log.h"
#include "wallet/wallet.h"
#include "wallet/wallettx.h"

#include <set>
#include <stdexcept>

namespace {

// Whether the transaction is a coinbase that cannot be spent yet. Its maturity is read from the
// chain, so for a coinbase the caller holds cs_main.
bool IsImmatureCoinbase(const CMerkleBranchTx& tx)
{
    if (!tx.IsCoinbase()) return false;
    AssertLockHeld(ChainState().cs_main);
    return tx.BlocksUntilMature() > 0;
}

} // namespace

int CWalletTx::GetChainDepth() const
{
    AssertLockHeld(ChainState().cs_main);
    CBlockIndexEntry* pindex = nullptr;
    return CMerkleBranchTx::GetChainDepth(pindex);
}

int64_t CWalletTx::GetDebit() const
{
    if (vin.empty()) return 0;
    if (fDebitValid) return nDebitCache;
    nDebitCache = pwalletOwner->GetDebit(*this);
    fDebitValid = true;
    return nDebitCache;
}

int64_t CWalletTx::GetCredit() const
{
    // An immature coinbase is worth nothing yet.
    if (IsImmatureCoinbase(*this)) return 0;
    if (fCreditValid) return nCreditCache;
    nCreditCache = pwalletOwner->GetCredit(*this);
    fCreditValid = true;
    return nCreditCache;
}

int64_t CWalletTx::GetAvailableCredit() const
{
    if (IsImmatureCoinbase(*this)) return 0;
    if (fAvailableCreditValid) return nAvailableCreditCache;

    int64_t nCredit = 0;
    for (unsigned int i = 0; i < vout.size(); i++) {
        if (i < vfOutputSpent.size() && vfOutputSpent[i]) continue;
        nCredit += pwalletOwner->GetCredit(vout[i]);
        if ((uint64_t)nCredit > (uint64_t)1000000000000000000LL)
            throw std::runtime_error("CWalletTx::GetAvailableCredit() : value out of range");
    }
    nAvailableCreditCache = nCredit;
    fAvailableCreditValid = true;
    return nCredit;
}

int64_t CWalletTx::GetChange() const
{
    if (fChangeValid) return nChangeCache;
    nChangeCache = pwalletOwner->GetChange(*this);
    fChangeValid = true;
    return nChangeCache;
}

bool CWalletTx::IsConfirmed() const
{
    AssertLockHeld(ChainState().cs_main);
    if (!IsFinalTx(*this)) return false;
    if (GetChainDepth() >= 1) return true;
    if (!IsFromMe()) return false;

    // Every unconfirmed ancestor must be from this wallet too; ancestors are looked for among the
    // transactions carried with the record only. Each one is checked once, however many paths
    // lead to it: a chain of payments that each spend the change of the one before and something
    // else of it reaches its old ancestors along a number of paths that doubles with every step.
    std::map<uint256, const CMerkleBranchTx*> mapSupporting;
    std::set<const CMerkleBranchTx*> setQueued;
    std::vector<const CMerkleBranchTx*> vWorkQueue;
    vWorkQueue.reserve(vtxSupporting.size() + 1);
    vWorkQueue.push_back(this);
    setQueued.insert(this);
    for (size_t i = 0; i < vWorkQueue.size(); i++) {
        const CMerkleBranchTx* ptx = vWorkQueue[i];
        if (!IsFinalTx(*ptx)) return false;
        CBlockIndexEntry* pindex = nullptr;
        if (ptx->GetChainDepth(pindex) >= 1) continue;
        if (pwalletOwner->GetDebit(*ptx) <= 0) return false;

        if (mapSupporting.empty())
            for (const CMerkleBranchTx& tx : vtxSupporting)
                mapSupporting[tx.GetHash()] = &tx;

        for (const CTxIn& txin : ptx->vin) {
            std::map<uint256, const CMerkleBranchTx*>::const_iterator mi =
                mapSupporting.find(txin.prevout.hash);
            if (mi == mapSupporting.end()) return false;
            if (setQueued.insert(mi->second).second) vWorkQueue.push_back(mi->second);
        }
    }
    return true;
}

void CWalletTx::GetAmounts(int64_t& nGeneratedImmature, int64_t& nGeneratedMature,
                           std::list<std::pair<CDestination, int64_t>>& listReceived,
                           std::list<std::pair<CDestination, int64_t>>& listSent, int64_t& nFee,
                           std::string& strSentAccount) const
{
    nGeneratedImmature = nGeneratedMature = nFee = 0;
    listReceived.clear();
    listSent.clear();
    strSentAccount = strSendingAccount;

    if (IsCoinbase()) {
        if (IsImmatureCoinbase(*this))
            nGeneratedImmature = pwalletOwner->GetCredit(*this);
        else
            nGeneratedMature = GetCredit();
        return;
    }

    const int64_t nDebit = GetDebit();
    if (nDebit > 0) nFee = nDebit - GetValueOut();

    for (const CTxOut& txout : vout) {
        CDestination address;
        if (!GetScriptDestination(txout.scriptPubKey, address)) {
            WriteDebugLog("CWalletTx::GetAmounts: Unknown transaction type found, txid %s\n",
                          GetHash().ToHex().c_str());
            address = CNoDestination();
        }
        if (nDebit > 0 && pwalletOwner->IsChangeOutput(txout)) continue;
        if (nDebit > 0) listSent.push_back(std::make_pair(address, txout.nValue));
        if (pwalletOwner->IsMineOutput(txout)) listReceived.push_back(std::make_pair(address, txout.nValue));
    }
}

void CWalletTx::GetAccountTotals(const std::string& strAccount, int64_t& nGenerated, int64_t& nReceived,
                                 int64_t& nSent, int64_t& nFee) const
{
    nGenerated = nReceived = nSent = nFee = 0;

    int64_t nGeneratedImmature, nGeneratedMature, nAmountsFee;
    std::string strSentAccount;
    std::list<std::pair<CDestination, int64_t>> listReceived;
    std::list<std::pair<CDestination, int64_t>> listSent;
    GetAmounts(nGeneratedImmature, nGeneratedMature, listReceived, listSent, nAmountsFee, strSentAccount);

    if (strAccount.empty()) nGenerated = nGeneratedMature;
    if (strAccount == strSentAccount) {
        for (const std::pair<CDestination, int64_t>& s : listSent)
            nSent += s.second;
        nFee = nAmountsFee;
    }

    LOCK(pwalletOwner->cs_wallet);
    for (const std::pair<CDestination, int64_t>& r : listReceived) {
        const std::optional<std::string> label = pwalletOwner->FindAddressLabel(r.first);
        if (label) {
            if (*label == strAccount) nReceived += r.second;
        } else if (strAccount.empty()) {
            nReceived += r.second;
        }
    }
}
