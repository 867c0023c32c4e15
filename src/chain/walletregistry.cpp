/*
 * Keeps a set of wallet pointers and passes chain events on to them by calling the matching
 * interface member on each in turn. The main wallet is a separate atomic pointer: setting it does
 * not register the wallet, and unregistering a wallet does not clear it.
 */
#include "chain/walletregistry.h"

#include "chain/block.h"
#include "script/transaction.h"

#include <atomic>

std::set<CWalletInterface*> setpwalletRegistered;
CRecursiveMutex cs_setpwalletRegistered;

namespace {

std::atomic<CWalletInterface*> pwalletMainInterface{nullptr};

} // namespace

void RegisterWallet(CWalletInterface* pwallet)
{
    // This orders writers among themselves only. The loops below take no lock, so the set must not
    // change while one of them runs.
    LOCK(cs_setpwalletRegistered);
    setpwalletRegistered.insert(pwallet);
}

void UnregisterWallet(CWalletInterface* pwallet)
{
    LOCK(cs_setpwalletRegistered);
    // Only the pointer is dropped. The owner has to do this before destroying the wallet, or a
    // later notification would call into a dead object.
    setpwalletRegistered.erase(pwallet);
}

void OfferTxToWallets(const CTransaction& tx, const CBlock* pblock, bool fUpdate)
{
    for (CWalletInterface* pwallet : setpwalletRegistered)
        pwallet->AddTransactionIfMine(tx, pblock, fUpdate, false);
}

void WalletsTxUpdated(const uint256& hashTx)
{
    for (CWalletInterface* pwallet : setpwalletRegistered)
        pwallet->ReportTransactionUpdated(hashTx);
}

void WalletsSetBestChain(const CChainLocator& locator)
{
    for (CWalletInterface* pwallet : setpwalletRegistered)
        pwallet->RecordBestBlock(locator);
}

void WalletsChainTipChanged(CTxDB& txdb)
{
    for (CWalletInterface* pwallet : setpwalletRegistered)
        pwallet->ChainTipChanged(txdb);
}

void WalletsPrintBlock(const CBlock& block)
{
    for (CWalletInterface* pwallet : setpwalletRegistered)
        pwallet->PrintCoinbaseStatus(block);
}

void WalletsResendTransactions()
{
    for (CWalletInterface* pwallet : setpwalletRegistered)
        pwallet->ResendWalletTransactions();
}

bool WalletsSentTransaction(const uint256& hashTx)
{
    for (CWalletInterface* pwallet : setpwalletRegistered) {
        bool fFromMe = false;
        // A holder that answers false also ends the search, so a later wallet that would say true
        // is not asked.
        if (pwallet->LookupTransactionFromMe(hashTx, fFromMe)) return fFromMe;
    }
    return false;
}

void CountRequestInWallets(const uint256& hash)
{
    for (CWalletInterface* pwallet : setpwalletRegistered)
        pwallet->CountRequest(hash);
}

void SetMainWallet(CWalletInterface* pwallet)
{
    pwalletMainInterface.store(pwallet);
}

CWalletInterface* GetMainWallet()
{
    return pwalletMainInterface.load();
}
