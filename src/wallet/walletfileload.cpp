// Loading the wallet file into the wallet, as start-up does it.

#include "db/db.h"
#include "util/log.h"
#include "wallet/encryptiongate.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"
#include "wallet/walletflush.h"

int CWallet::LoadWalletFile(bool& fFirstRun)
{
    if (!fHasWalletFile) return LOAD_OK;
    fFirstRun = false;

    int nLoadResult;
    bool fRewritePending = false;
    {
        CWalletDB walletdb(strFileName, "cr+");
        nLoadResult = walletdb.LoadWallet(this);
        int nPending = 0;
        fRewritePending = nLoadResult == LOAD_OK && walletdb.Read(std::string(PENDING_REWRITE_RECORD), nPending);
    }
    // An encryption that ended with the process before its rewrite: the file and the log may still
    // hold the plain keys it erased.
    if (fRewritePending) {
        WriteDebugLog("Finishing the rewrite of the encrypted %s\n", strFileName.c_str());
        FinishEncryptionRewrite();
    }

    if (nLoadResult == LOAD_NEEDS_REWRITE) {
        // The length-prefixed type "pool": every key-pool record.
        if (CDB::Rewrite(strFileName, "\x04pool")) {
            LOCK(cs_wallet);
            setKeyPool.clear();
        }
        return nLoadResult;
    }
    if (nLoadResult != LOAD_OK) return nLoadResult;

    {
        LOCK(cs_wallet);
        fFirstRun = !IsValidPubKey(vchDefaultPubKey);
    }

    // strFileName lives as long as the wallet, and shutdown waits for the thread before it deletes
    // the wallet.
    StartWalletFlushThread(strFileName);
    return LOAD_OK;
}
