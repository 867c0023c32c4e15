#ifndef SOLVENAR_RPC_MAINWALLET_H
#define SOLVENAR_RPC_MAINWALLET_H

// The single main wallet that the wallet commands read and change. Start-up sets it once the
// wallet is loaded, before the server starts (together with pRPCWalletView, whose lock must be
// this wallet's cs_wallet), and clears it at shutdown after the server has stopped.

class CWallet;

// Not owned; null while there is no wallet. The wallet commands run only under the dispatcher,
// which holds cs_main and then pwalletMain->cs_wallet for the whole call.
extern CWallet* pwalletMain;

#endif // SOLVENAR_RPC_MAINWALLET_H
