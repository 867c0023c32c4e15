// Wallet encryption: every private key encrypted under one random master key, and the master key
// kept only encrypted under a key derived from the user's passphrase (with rounds tuned so that one
// derivation takes about 100 milliseconds). Encrypting, unlocking and changing the passphrase.

#include "db/db.h"
#include "db/dbenv.h"
#include "key/crypter.h"
#include "util/log.h"
#include "util/random.h"
#include "util/time.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>

namespace {
// The fewest rounds a passphrase key is ever derived with.
constexpr unsigned int MIN_DERIVE_ROUNDS = 25000;
// The most: a clock that jumps can fake a very fast machine, and a derivation must not stall.
constexpr unsigned int MAX_DERIVE_ROUNDS = 1000 * MIN_DERIVE_ROUNDS;
// The time one derivation should take, in milliseconds.
constexpr double TARGET_DERIVE_MILLIS = 100.0;

// Rounds that take the target time, estimated from nRounds taking nMillis (at least 1).
double RoundsForTarget(double nRounds, int64_t nMillis)
{
    return nRounds * (TARGET_DERIVE_MILLIS / (double)std::max<int64_t>(nMillis, 1));
}

unsigned int ClampRounds(double nRounds)
{
    if (!(nRounds >= MIN_DERIVE_ROUNDS)) return MIN_DERIVE_ROUNDS;
    if (nRounds > MAX_DERIVE_ROUNDS) return MAX_DERIVE_ROUNDS;
    return (unsigned int)nRounds;
}

// Removes the log files that the checkpoint made unnecessary: they can hold the plain keys that
// the encryption has just erased.
void CheckpointAndRemoveOldLogs()
{
    LOCK(bitdb.cs_db);
    if (!bitdb.fStarted || !bitdb.dbenv) return;
    try {
        bitdb.dbenv->txn_checkpoint(0, 0, 0);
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

bool CWallet::EncryptWithPassphrase(const LockedString& strWalletPassphrase)
{
    if (IsEncrypted()) return false;

    CSecureBytes vMasterKey(WALLET_CRYPTO_KEY_SIZE);
    RandAddSeed();
    if (RAND_bytes(vMasterKey.data(), (int)vMasterKey.size()) != 1) return false;

    CMasterKey kMasterKey;
    RandAddSeed();
    kMasterKey.vchSalt.resize(WALLET_CRYPTO_SALT_SIZE);
    if (RAND_bytes(kMasterKey.vchSalt.data(), (int)kMasterKey.vchSalt.size()) != 1) return false;

    double nRounds = RoundsForTarget(MIN_DERIVE_ROUNDS,
                                     TimeDerivation(strWalletPassphrase, kMasterKey.vchSalt, MIN_DERIVE_ROUNDS,
                                                    kMasterKey.nDerivationMethod));
    nRounds = ClampRounds(nRounds);
    const int64_t nMillis =
        TimeDerivation(strWalletPassphrase, kMasterKey.vchSalt, (unsigned int)nRounds, kMasterKey.nDerivationMethod);
    kMasterKey.nDeriveIterations = ClampRounds((nRounds + RoundsForTarget(nRounds, nMillis)) / 2);
    WriteDebugLog("Encrypting Wallet with an nDeriveIterations of %i\n", (int)kMasterKey.nDeriveIterations);

    {
        CKeyCrypter crypter;
        if (!crypter.SetKeyFromPassphrase(strWalletPassphrase, kMasterKey.vchSalt, kMasterKey.nDeriveIterations,
                                          kMasterKey.nDerivationMethod))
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
            if (!pEncryptionDB->TxnCommit()) std::exit(1);
            delete pEncryptionDB;
            pEncryptionDB = nullptr;
        }

        Lock();
        UnlockWithPassphrase(strWalletPassphrase);
        NewKeyPool();
        Lock();

        if (fHasWalletFile) {
            // A fresh copy of the file leaves no page behind that held a plain key.
            if (!CDB::Rewrite(strFileName))
                LogError("CWallet::EncryptWithPassphrase() : rewriting %s failed; it may still hold plain keys",
                         strFileName.c_str());
            CheckpointAndRemoveOldLogs();
        }
    }

    NotifyKeyStoreStatusChanged(this);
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
        if (!crypter.SetKeyFromPassphrase(strWalletPassphrase, kMasterKey.vchSalt, kMasterKey.nDeriveIterations,
                                          kMasterKey.nDerivationMethod))
            return false;
        if (!crypter.Decrypt(kMasterKey.vchCryptedKey, vMasterKey)) return false;
        if (CCryptoKeyStore::Unlock(vMasterKey)) return true;
    }
    return false;
}

bool CWallet::ChangePassphrase(const LockedString& strOldWalletPassphrase,
                               const LockedString& strNewWalletPassphrase)
{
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
        double nRounds = RoundsForTarget(kNew.nDeriveIterations,
                                         TimeDerivation(strNewWalletPassphrase, kNew.vchSalt, kNew.nDeriveIterations,
                                                        kNew.nDerivationMethod));
        nRounds = ClampRounds(nRounds);
        const int64_t nMillis =
            TimeDerivation(strNewWalletPassphrase, kNew.vchSalt, (unsigned int)nRounds, kNew.nDerivationMethod);
        kNew.nDeriveIterations = ClampRounds((nRounds + RoundsForTarget(nRounds, nMillis)) / 2);
        WriteDebugLog("Wallet passphrase changed to an nDeriveIterations of %i\n", (int)kNew.nDeriveIterations);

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
