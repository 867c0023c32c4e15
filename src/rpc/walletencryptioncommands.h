#ifndef SOLVENAR_RPC_WALLETENCRYPTIONCOMMANDS_H
#define SOLVENAR_RPC_WALLETENCRYPTIONCOMMANDS_H

// The commands of the wallet's passphrase and key material: encrypting, timed unlocking, changing
// the passphrase, locking, refilling the key pool and copying the wallet file.
//
// walletpassphrase, walletpassphrasechange and walletlock apply to an encrypted wallet only, and
// encryptwallet to an unencrypted one: in the other state they answer -15, or true when asked for
// their help (so that the help listing leaves them out).

#include "rpc/jsonvalue.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"

CJsonValue encryptwallet(const CJsonArray& params, bool fHelp);
CJsonValue walletpassphrase(const CJsonArray& params, bool fHelp);
CJsonValue walletpassphrasechange(const CJsonArray& params, bool fHelp);
CJsonValue walletlock(const CJsonArray& params, bool fHelp);
CJsonValue keypoolrefill(const CJsonArray& params, bool fHelp)
    EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet);
CJsonValue backupwallet(const CJsonArray& params, bool fHelp);

#endif // SOLVENAR_RPC_WALLETENCRYPTIONCOMMANDS_H
