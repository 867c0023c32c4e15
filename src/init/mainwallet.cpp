#include "init/mainwallet.h"

#include "chain/blockindex.h"
#include "chain/walletregistry.h"
#include "rpc/mainwalletview.h"
#include "wallet/wallet.h"

#include <memory>

namespace {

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
