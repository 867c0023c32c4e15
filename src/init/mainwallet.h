#ifndef SOLVENAR_INIT_MAINWALLET_H
#define SOLVENAR_INIT_MAINWALLET_H

// The one wallet that start-up loads from "wallet.dat" and shutdown deletes.

class CWallet;

// Set by start-up before the wallet file is loaded; null before that and after shutdown.
extern CWallet* pwalletMain;

// Makes the wallet the main one of the chain (mined coins, order keys) and of the JSON-RPC
// commands (its lock and getinfo figures).
void InstallMainWallet(CWallet* pwallet);
// Undoes InstallMainWallet and unregisters the wallet from the chain, deletes pwalletMain and
// clears it. Call only once the threads that use the wallet have ended.
void DeleteMainWallet();

#endif // SOLVENAR_INIT_MAINWALLET_H
