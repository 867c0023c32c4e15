#ifndef SOLVENAR_WALLET_WALLETBACKUP_H
#define SOLVENAR_WALLET_WALLETBACKUP_H

#include <string>

class CWallet;

// Copies the wallet's file to strDest: a path to a new file, or to an existing directory, in which
// the copy takes the wallet file's name. Waits (in steps of 100 milliseconds) until no handle uses
// the file, then closes its database and resets its log sequence numbers, so that the copy is
// complete without the environment's log files, and copies under bitdb.cs_db. Never replaces an
// existing file; the copy is readable and writable by its owner only, written beside the
// destination and renamed to it once complete and on the disk. False for a wallet that is not kept
// in a file, for a destination holding a NUL character, when shutdown begins while it waits, when
// the file cannot be made self-contained (a full disk), or when the copy fails (logged, and no
// partial copy is left under the destination's name).
bool BackupWalletFile(const CWallet& wallet, const std::string& strDest);

#endif // SOLVENAR_WALLET_WALLETBACKUP_H
