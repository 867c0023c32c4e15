#ifndef SOLVENAR_INIT_MAINWALLET_H
#define SOLVENAR_INIT_MAINWALLET_H

// The owner of the main wallet, the one on "wallet.dat": start-up creates and installs it,
// shutdown deletes it. Everyone else reads it through its handle, pwalletMain
// (wallet/mainwallet.h).

#include <string>

class CWallet;

// Creates the main wallet on the file (not loaded yet) and points pwalletMain at it. Call once,
// before any other thread uses the wallet; the wallet lives until DeleteMainWallet.
CWallet& CreateMainWallet(const std::string& strWalletFile);
// Makes the wallet the main one of the chain (mined coins, order keys) and of the JSON-RPC
// commands (its lock and getinfo figures).
void InstallMainWallet(CWallet* pwallet);
// Undoes InstallMainWallet and unregisters the wallet from the chain, clears pwalletMain and
// deletes the wallet; nothing when there is none. Call only once the threads that use the wallet
// have ended.
void DeleteMainWallet();

#endif // SOLVENAR_INIT_MAINWALLET_H
