#ifndef SOLVENAR_WALLET_MAINWALLET_H
#define SOLVENAR_WALLET_MAINWALLET_H

// The handle of the node's main wallet, the one on "wallet.dat". Start-up (init/mainwallet.h)
// owns it: it creates the wallet and sets this handle before loading the file, registers it with
// the chain and the JSON-RPC side, and at shutdown unregisters it, clears the handle and deletes
// the wallet once the threads that use it have ended. Every other user (the JSON-RPC wallet
// commands, the miner's starter, the window's models) reads the wallet through this handle and
// never deletes it. Tests that stand in their own wallet set it and clear it again themselves.

class CWallet;

// Not owned by its readers; null before start-up has created the wallet and after shutdown. Set
// and cleared only while no other thread uses the wallet. The wallet commands run under the
// dispatcher, which holds cs_main and then pwalletMain->cs_wallet for the whole call.
extern CWallet* pwalletMain;

#endif // SOLVENAR_WALLET_MAINWALLET_H
