// Wallet encryption: every private key encrypted under one random master key, and the master key
// kept only encrypted under a key derived from the user's passphrase (with rounds tuned so that one
// derivation takes about 100 milliseconds). Encrypting, unlocking and changing the passphrase.

#include "db/db.h"
#include "db/dbenv.h"
#include "key/crypter.h"
#include "util/log.h"
#include "util/random.h"
#include "util/time.h"
#include "wallet/deriverounds.h"
#include "wallet/encryptiongate.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"
#include "wallet/walletfileerror.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {
// Megabytes of log that pass through the wallet file so that the log moves on to a new file: the
// log files are 10 MB each, and a write and its erase each log the whole value.
constexpr int LOG_FILL_MEGABYTES = 12;

// The log file in use when the keys were encrypted still holds the plain keys that the encryption
// erased. Filler writes (each with its erase, in a transaction of its own, so that nothing stays
// even after a crash) move the log on to a new file; a checkpoint then lets the old files go.
void MoveLogPastPlainKeys(const std::string& strFile)
{
    CWalletDB walletdb(strFile, "r+");
    const std::vector<unsigned char> vchFill(1 << 20, 0);
    for (int i = 0; i < LOG_FILL_MEGABYTES / 2; i++) {
        const std::pair<std::string, int> key(std::string("logfill"), i);
        if (!walletdb.TxnBegin()) break;
        walletdb.Write(key, vchFill);
        walletdb.Erase(key);
        if (!walletdb.TxnCommit()) break;
    }
}

void CheckpointAndRemoveOldLogs()
{
    LOCK(bitdb.cs_db);
    if (!bitdb.fStarted || !bitdb.dbenv) return;
    try {
        bitdb.dbenv->txn_checkpoint(0, 0, DB_FORCE);
        bitdb.dbenv->log_archive(nullptr, DB_ARCH_REMOVE);
    } catch (const DbException& e) {
        LogError("CWallet::EncryptWithPassphrase() : removing old log files failed: %s", e.what());
    }
}
} // namespace

int64_t CWallet::TimeDerivation(const LockedString& strPassphrase, const std::vector<unsigned char>& vchSalt,
                                unsigned int nRounds, unsigned int nMethod)
{
    CKeyCrypter crypter;
    const int64_t nStart = GetUnixTimeMillis();
    crypter.SetKeyFromPassphrase(strPassphrase, vchSalt, nRounds, nMethod);
    // The clock may not have advanced, or may have been set back.
    return std::max<int64_t>(GetUnixTimeMillis() - nStart, 1);
}

bool CWallet::WriteMasterKeyRecord(CWalletDB* pDB, uint32_t nId, const CMasterKey& kMasterKey)
{
    if (pDB) return pDB->WriteMasterKeyRecord(nId, kMasterKey);
    CWalletDB walletdb(strFileName, "r+");
    return walletdb.WriteMasterKeyRecord(nId, kMasterKey);
}

bool CWallet::EncryptWithPassphrase(const LockedString& strWalletPassphrase, std::string* pstrFileError)
{
    if (pstrFileError) pstrFileError->clear();
    if (IsEncrypted()) return false;
    const CEncryptionPass pass;
    if (!pass.Admitted()) return false;

    CSecureBytes vMasterKey(WALLET_CRYPTO_KEY_SIZE);
    RandAddSeed();
    if (RAND_bytes(vMasterKey.data(), (int)vMasterKey.size()) != 1) return false;

    CMasterKey kMasterKey;
    RandAddSeed();
    kMasterKey.vchSalt.resize(WALLET_CRYPTO_SALT_SIZE);
    if (RAND_bytes(kMasterKey.vchSalt.data(), (int)kMasterKey.vchSalt.size()) != 1) return false;

    const unsigned int nRounds = EstimateDeriveRounds(
        MIN_DERIVE_ROUNDS, TimeDerivation(strWalletPassphrase, kMasterKey.vchSalt, MIN_DERIVE_ROUNDS,
                                          kMasterKey.nDerivationMethod));
    kMasterKey.nDeriveIterations =
        AverageDeriveRounds(nRounds, TimeDerivation(strWalletPassphrase, kMasterKey.vchSalt, nRounds,
                                                    kMasterKey.nDerivationMethod));
    WriteDebugLog("Encrypting Wallet with an nDeriveIterations of %i\n", (int)kMasterKey.nDeriveIterations);

    {
        CKeyCrypter crypter;
        if (!crypter.SetKeyFromPassphrase(strWalletPassphrase, kMasterKey.vchSalt,
                                          kMasterKey.nDeriveIterations, kMasterKey.nDerivationMethod))
            return false;
        if (!crypter.Encrypt(vMasterKey, kMasterKey.vchCryptedKey)) return false;
    }

    {
        LOCK(cs_wallet);
        const uint32_t nId = ++nHighestMasterKeyId;
        mapMasterKeyRecords[nId] = kMasterKey;

        if (fHasWalletFile) {
            pEncryptionDB = new CWalletDB(strFileName, "r+");
            bool fStarted = pEncryptionDB->TxnBegin();
            // Without its master key the encrypted keys could never be read again: a failed write
            // is given up here, before any key is touched.
            if (fStarted && !WriteMasterKeyRecord(pEncryptionDB, nId, kMasterKey)) {
                pEncryptionDB->TxnAbort();
                fStarted = false;
            }
            if (!fStarted) {
                delete pEncryptionDB;
                pEncryptionDB = nullptr;
                mapMasterKeyRecords.erase(nId);
                nHighestMasterKeyId--;
                return false;
            }
        }

        if (!EncryptAllKeys(vMasterKey)) {
            // Keys are half encrypted in memory; the file keeps the plain wallet, which the next
            // start loads.
            if (pEncryptionDB) pEncryptionDB->TxnAbort();
            std::exit(1);
        }

        RaiseMinVersion(VERSION_ENCRYPTION, pEncryptionDB, true);

        if (fHasWalletFile) {
            // Committed with the encrypted keys or not at all.
            if (!pEncryptionDB->Write(std::string(PENDING_REWRITE_RECORD), 1)) {
                pEncryptionDB->TxnAbort();
                std::exit(1);
            }
            if (!pEncryptionDB->TxnCommit()) std::exit(1);
            delete pEncryptionDB;
            pEncryptionDB = nullptr;
        }

        Lock();
        UnlockWithPassphrase(strWalletPassphrase);
        // The keys are encrypted in the file: a new pool the full disk refuses leaves the wallet
        // without one, and never unlocked.
        std::string strFileError;
        try {
            NewKeyPool();
        } catch (const CWalletFileWriteError& e) {
            LogError("CWallet::EncryptWithPassphrase() : %s", e.what());
            strFileError = e.UserText();
        }
        Lock();

        if (fHasWalletFile && !FinishEncryptionRewrite() && strFileError.empty())
            strFileError = "the wallet file could not be rewritten: " + LastStorageWriteFailureText();
        if (pstrFileError) *pstrFileError = strFileError;
    }

    NotifyKeyStoreStatusChanged(this);
    return true;
}

bool CWallet::FinishEncryptionRewrite()
{
    if (!fHasWalletFile) return true;
    MoveLogPastPlainKeys(strFileName);
    // A fresh copy of the file leaves no page behind that held a plain key.
    if (!CDB::Rewrite(strFileName)) {
        LogError("CWallet::FinishEncryptionRewrite() : rewriting %s failed; it may still hold plain keys",
                 strFileName.c_str());
        return false;
    }
    CheckpointAndRemoveOldLogs();
    CWalletDB walletdb(strFileName, "r+");
    if (!walletdb.Erase(std::string(PENDING_REWRITE_RECORD))) {
        LogError("CWallet::FinishEncryptionRewrite() : cannot erase the pending rewrite of %s", strFileName.c_str());
        return false;
    }
    return true;
}

bool CWallet::UnlockWithPassphrase(const LockedString& strWalletPassphrase)
{
    if (!IsEncrypted() || !IsLocked()) return false;

    LOCK(cs_wallet);
    for (const std::map<uint32_t, CMasterKey>::value_type& entry : mapMasterKeyRecords) {
        const CMasterKey& kMasterKey = entry.second;
        CKeyCrypter crypter;
        CSecureBytes vMasterKey;
        if (!crypter.SetKeyFromPassphrase(strWalletPassphrase, kMasterKey.vchSalt,
                                          kMasterKey.nDeriveIterations, kMasterKey.nDerivationMethod))
            return false;
        if (!crypter.Decrypt(kMasterKey.vchCryptedKey, vMasterKey)) return false;
        if (CCryptoKeyStore::Unlock(vMasterKey)) return true;
    }
    return false;
}

bool CWallet::ChangePassphrase(const LockedString& strOldWalletPassphrase,
                               const LockedString& strNewWalletPassphrase)
{
    // Locking a plain store without keys would switch it to encrypted mode, with no master key to
    // open it: a plain wallet has no passphrase to change.
    if (!IsEncrypted()) return false;
    const bool fWasLocked = IsLocked();

    LOCK(cs_wallet);
    Lock();

    for (std::map<uint32_t, CMasterKey>::value_type& entry : mapMasterKeyRecords) {
        CSecureBytes vMasterKey;
        {
            CKeyCrypter crypter;
            if (!crypter.SetKeyFromPassphrase(strOldWalletPassphrase, entry.second.vchSalt,
                                              entry.second.nDeriveIterations, entry.second.nDerivationMethod))
                return false;
            if (!crypter.Decrypt(entry.second.vchCryptedKey, vMasterKey)) return false;
        }
        if (!CCryptoKeyStore::Unlock(vMasterKey)) continue;

        // The new record is built apart and replaces the old one only once it is on file, so that
        // a failure leaves the old passphrase working in memory and on disk.
        CMasterKey kNew = entry.second;
        const unsigned int nRounds = EstimateDeriveRounds(
            kNew.nDeriveIterations, TimeDerivation(strNewWalletPassphrase, kNew.vchSalt,
                                                   kNew.nDeriveIterations, kNew.nDerivationMethod));
        kNew.nDeriveIterations = AverageDeriveRounds(
            nRounds, TimeDerivation(strNewWalletPassphrase, kNew.vchSalt, nRounds, kNew.nDerivationMethod));
        WriteDebugLog("Wallet passphrase changed to an nDeriveIterations of %i\n",
                      (int)kNew.nDeriveIterations);

        bool fOk;
        {
            CKeyCrypter crypter;
            fOk = crypter.SetKeyFromPassphrase(strNewWalletPassphrase, kNew.vchSalt, kNew.nDeriveIterations,
                                               kNew.nDerivationMethod) &&
                  crypter.Encrypt(vMasterKey, kNew.vchCryptedKey);
        }
        if (fOk && fHasWalletFile) fOk = WriteMasterKeyRecord(nullptr, entry.first, kNew);
        if (!fOk) {
            Lock();
            return false;
        }
        entry.second = kNew;
        if (fWasLocked) Lock();
        return true;
    }
    return false;
}
