#include "init/mainwallet.h"

#include "chain/block.h"
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/walletregistry.h"
#include "init/walletfees.h"
#include "rpc/walletview.h"
#include "wallet/wallet.h"

#include <memory>

namespace {

// What the JSON-RPC commands see of the main wallet.
class CMainWalletView : public CRPCWalletView
{
public:
    explicit CMainWalletView(CWallet& walletIn) : wallet(walletIn) {}

    CRecursiveMutex& WalletLock() override { return wallet.cs_wallet; }
    int WalletVersion() override { return wallet.nCurrentVersion; }
    int64_t Balance() override { return wallet.GetBalance(); }
    int64_t KeyPoolOldestTime() override { return wallet.GetKeyPoolOldestTime(); }
    int64_t KeyPoolSize() override { return static_cast<int64_t>(wallet.setKeyPool.size()); }
    bool IsEncrypted() override { return wallet.IsEncrypted(); }
    int64_t TransactionFee() override { return nUserTxFee; }
    int64_t MinimumInput() override { return nMinInputValue; }

private:
    CWallet& wallet;
};

std::unique_ptr<CMainWalletView> pMainWalletView;

} // namespace

void InstallMainWallet(CWallet* pwallet)
{
    SetMainWallet(pwallet);
    pMainWalletView = std::make_unique<CMainWalletView>(*pwallet);
    pRPCWalletView = pMainWalletView.get();
}

void DeleteMainWallet()
{
    if (!pwalletMain) return;
    pRPCWalletView = nullptr;
    pMainWalletView.reset();
    if (GetMainWallet() == pwalletMain) SetMainWallet(nullptr);
    UnregisterWallet(pwalletMain);
    delete pwalletMain;
    pwalletMain = nullptr;
}

int ScanChainForWallet(CWallet* pwallet, const CBlockIndexEntry* pindexStart)
{
    int nAdded = 0;
    LOCK(cs_main);
    for (const CBlockIndexEntry* pindex = pindexStart ? pindexStart : pindexGenesis; pindex; pindex = pindex->pnext) {
        CBlock block;
        if (!ReadBlockFromDisk(block, pindex, true)) continue;
        LOCK(pwallet->cs_wallet);
        for (const CTransaction& tx : block.vtx)
            if (pwallet->AddTransactionIfMine(tx, &block, true, false)) nAdded++;
    }
    return nAdded;
}

void ReacceptMainWalletTransactions()
{
    // CWallet::ReacceptWalletTransactions on pwalletMain goes here once the wallet tracks its
    // transactions.
}
