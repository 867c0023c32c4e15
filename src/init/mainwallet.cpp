/*
 * Owns the main wallet and publishes it in two stages: pwalletMain on creation, then SetMainWallet
 * and the JSON-RPC view on installation.
 */
#include "init/mainwallet.h"

#include "chain/blockindex.h"
#include "chain/walletregistry.h"
#include "rpc/mainwalletview.h"
#include "util/check.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"

#include <memory>

namespace {

// The main wallet itself; pwalletMain points at it while it lives.
std::unique_ptr<CWallet> pwalletOwned;
std::unique_ptr<CMainWalletView> pMainWalletView;

} // namespace

CWallet& CreateMainWallet(const std::string& strWalletFile)
{
    ALWAYS_ASSERT(!pwalletOwned);
    pwalletOwned = std::make_unique<CWallet>(strWalletFile);
    pwalletMain = pwalletOwned.get();
    return *pwalletOwned;
}

void InstallMainWallet(CWallet* pwallet)
{
    SetMainWallet(pwallet);
    pMainWalletView = std::make_unique<CMainWalletView>(*pwallet);
    pRPCWalletView = pMainWalletView.get();
}

void DeleteMainWallet()
{
    if (!pwalletOwned) return;
    // Taken down in reverse: the JSON-RPC pointer goes before the view it points at, and the view
    // before its wallet.
    pRPCWalletView = nullptr;
    pMainWalletView.reset();
    // A different wallet installed in the meantime stays installed.
    if (GetMainWallet() == pwalletOwned.get()) SetMainWallet(nullptr);
    UnregisterWallet(pwalletOwned.get());
    pwalletMain = nullptr;
    pwalletOwned.reset();
}
