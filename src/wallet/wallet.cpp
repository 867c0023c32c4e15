/*
 * Keeps keys, scripts, the version and the default key in step between memory and the wallet file,
 * and answers lookups on the wallet's transactions and request counts. A new key goes into the key
 * store first and then into a record, written through a handle that is already open for a larger
 * transaction or else through a short-lived one. The Load methods stop at the store, since their
 * data comes from the file. cs_wallet is recursive, so GenerateNewKey can hold it across
 * RaiseMinVersion and AddKey, which take it again.
 */
#include "wallet/wallet.h"

#include "chain/block.h"
#include "chain/chainlocator.h"
#include "db/db.h"
#include "util/check.h"
#include "util/log.h"
#include "util/random.h"
#include "util/version.h"
#include "wallet/walletdb.h"
#include "wallet/walletfileerror.h"

#include <memory>
#include <stdexcept>

CWallet::CWallet(const std::string& strFileNameIn) : fHasWalletFile(true), strFileName(strFileNameIn) {}

// strFileName stays empty here, so each method below that opens the file tests fHasWalletFile
// first.
CWallet::CWallet() : fHasWalletFile(false) {}

CWallet::~CWallet()
{
    // pEncryptionDB belongs to the encryption that set it.
}

bool CWallet::SetMaxAllowedVersion(int nVersion)
{
    LOCK(cs_wallet);
    // Keeps nCurrentVersion from ever exceeding the maximum: a wallet already at 60000 refuses
    // 40000.
    if (nCurrentVersion > nVersion) return false;
    nMaxAllowedVersion = nVersion;
    return true;
}

bool CWallet::RaiseMinVersion(int nVersion, CWalletDB* pDB, bool fExplicit)
{
    LOCK(cs_wallet);
    if (nCurrentVersion >= nVersion) return true;

    // With the maximum at 40000, an explicit request for 50000 becomes 60000; without fExplicit
    // the version becomes 50000 and the maximum follows it up.
    if (fExplicit && nVersion > nMaxAllowedVersion) nVersion = VERSION_NEWEST;
    nCurrentVersion = nVersion;
    if (nMaxAllowedVersion < nVersion) nMaxAllowedVersion = nVersion;

    if (fHasWalletFile) {
        std::unique_ptr<CWalletDB> pOwnDB;
        // An open batch is preferred to a new handle, so the version record commits or rolls back
        // with the rest of that transaction.
        CWalletDB* pWriteDB = pDB ? pDB : pBatchDB;
        if (!pWriteDB) {
            pOwnDB.reset(new CWalletDB(strFileName, "r+"));
            pWriteDB = pOwnDB.get();
        }
        if (nCurrentVersion >= VERSION_ENCRYPTION)
            pWriteDB->WriteSettingRecord(std::string("addrIncoming"), (int)CLIENT_VERSION_NUMBER);
        if (nCurrentVersion > VERSION_ENCRYPTION) pWriteDB->WriteMinVersionRecord(nCurrentVersion);
    }
    return true;
}

bool CWallet::GetFileName(std::string& strFileNameOut) const
{
    if (!fHasWalletFile) return false;
    strFileNameOut = strFileName;
    return true;
}

CPublicKey CWallet::GenerateNewKey()
{
    LOCK(cs_wallet);
    // The allowed maximum decides, not the current version: a wallet still at 40000 with a maximum
    // of 60000 gets a compressed key.
    const bool fCompressed = (nMaxAllowedVersion >= VERSION_COMPRESSED_KEYS);

    RandAddSeed();
    CKey key;
    key.MakeNewKey(fCompressed);

    // Raised before the key is stored, so the version records are written ahead of the first
    // compressed key. The raise stays even if AddKey then fails.
    if (fCompressed) RaiseMinVersion(VERSION_COMPRESSED_KEYS);

    if (!AddKey(key)) {
        // With a file, the store refuses a key only when its record cannot be written.
        if (fHasWalletFile) throw CWalletFileWriteError("CWallet::GenerateNewKey() : AddKey failed");
        throw std::runtime_error("CWallet::GenerateNewKey() : AddKey failed");
    }
    return key.GetPubKey();
}

bool CWallet::ChangeDefaultKey(const CPublicKey& vchPubKey)
{
    LOCK(cs_wallet);
    if (fHasWalletFile) {
        CWalletDB walletdb(strFileName, "r+");
        // File first, memory second, the reverse of AddKey: a failed write leaves the old default
        // key in use.
        if (!walletdb.WriteDefaultKeyRecord(vchPubKey)) return false;
    }
    vchDefaultPubKey = vchPubKey;
    return true;
}

void CWallet::AssertKeyLockOrder() const
{
    // Taking cs_wallet while the store's lock is held would invert the lock order.
    ALWAYS_ASSERT(LockHeldByThisThread(cs_wallet) || !LockHeldByThisThread(cs_KeyStore));
}

bool CWallet::AddKey(const CKey& key)
{
    // cs_wallet before the store's lock: in encrypted mode the store calls AddCryptedKey back.
    AssertKeyLockOrder();
    LOCK(cs_wallet);
    if (!CCryptoKeyStore::AddKey(key)) return false;
    // In encrypted mode the base call has already come back through AddCryptedKey, which wrote the
    // encrypted record. Going on would put the plain key on disk.
    if (!fHasWalletFile || IsEncrypted()) return true;

    // The DER form lives in locked memory and is wiped when it goes.
    const CPrivKey vchPrivKey = key.GetPrivKey();
    if (pBatchDB) return pBatchDB->WriteKeyRecord(key.GetPubKey(), vchPrivKey);
    CWalletDB walletdb(strFileName, "r+");
    return walletdb.WriteKeyRecord(key.GetPubKey(), vchPrivKey);
}

bool CWallet::AddCScript(const CScript& redeemScript)
{
    AssertKeyLockOrder();
    LOCK(cs_wallet);
    if (!CBasicKeyStore::AddCScript(redeemScript)) return false;
    if (!fHasWalletFile) return true;

    CWalletDB walletdb(strFileName, "r+");
    return walletdb.WriteScriptRecord(GetScriptID(redeemScript), redeemScript);
}

bool CWallet::AddCryptedKey(const CPublicKey& vchPubKey, const std::vector<unsigned char>& vchCryptedSecret)
{
    // Every path into the store that calls back here must have taken cs_wallet first.
    AssertKeyLockOrder();
    LOCK(cs_wallet);
    if (!CCryptoKeyStore::AddCryptedKey(vchPubKey, vchCryptedSecret)) return false;
    if (!fHasWalletFile) return true;

    // The encryption's handle comes first, so the keys it converts all land in its one
    // transaction.
    if (pEncryptionDB) return pEncryptionDB->WriteCryptedKeyRecord(vchPubKey, vchCryptedSecret, true);
    if (pBatchDB) return pBatchDB->WriteCryptedKeyRecord(vchPubKey, vchCryptedSecret, true);
    CWalletDB walletdb(strFileName, "r+");
    return walletdb.WriteCryptedKeyRecord(vchPubKey, vchCryptedSecret, true);
}

bool CWallet::LoadKey(const CKey& key)
{
    AssertKeyLockOrder();
    LOCK(cs_wallet);
    // The qualified call bypasses this class's own AddKey, so a plain key just read is not written
    // back.
    return CCryptoKeyStore::AddKey(key);
}

bool CWallet::LoadKey(const CPublicKey& vchPubKey, const CKeySecret& vchSecret, bool fCompressed)
{
    AssertKeyLockOrder();
    LOCK(cs_wallet);
    return CCryptoKeyStore::AddStoredKey(vchPubKey, vchSecret, fCompressed);
}

bool CWallet::LoadCryptedKey(const CPublicKey& vchPubKey, const std::vector<unsigned char>& vchCryptedSecret)
{
    AssertKeyLockOrder();
    LOCK(cs_wallet);
    // Only a wallet below 40000 is changed by this; for later encrypted keys the call returns at
    // its first test.
    RaiseMinVersion(VERSION_ENCRYPTION);
    return CCryptoKeyStore::AddCryptedKey(vchPubKey, vchCryptedSecret);
}

bool CWallet::LoadCScript(const CScript& redeemScript)
{
    AssertKeyLockOrder();
    LOCK(cs_wallet);
    return CBasicKeyStore::AddCScript(redeemScript);
}

void CWallet::ReportTransactionUpdated(const uint256& hashTx)
{
    LOCK(cs_wallet);
    // Tested with count because indexing would insert an empty record for an unknown hash.
    if (mapWallet.count(hashTx)) NotifyTransactionChanged(this, hashTx, CT_UPDATED);
}

void CWallet::RecordBestBlock(const CChainLocator& locator)
{
    // A wallet without file has no name to open.
    if (!fHasWalletFile) return;
    CWalletDB walletdb(strFileName, "r+");
    walletdb.WriteBestBlockRecord(locator);
}

void CWallet::PrintCoinbaseStatus(const CBlock& block)
{
    // The depth and maturity logged below depend on the main chain, so it must not change
    // meanwhile.
    AssertLockHeld(ChainState().cs_main);
    {
        LOCK(cs_wallet);
        if (!block.vtx.empty()) {
            std::map<uint256, CWalletTx>::const_iterator mi = mapWallet.find(block.vtx[0].GetHash());
            if (mi != mapWallet.end()) {
                const CWalletTx& wtx = mi->second;
                WriteDebugLog("    mine:  %d  %d  %" PRId64, wtx.GetChainDepth(), wtx.BlocksUntilMature(),
                              wtx.GetCredit());
            }
        }
    }
    WriteDebugLog("\n");
}

bool CWallet::LookupTransactionFromMe(const uint256& hashTx, bool& fFromMe) const
{
    LOCK(cs_wallet);
    std::map<uint256, CWalletTx>::const_iterator mi = mapWallet.find(hashTx);
    // fFromMe keeps the caller's value here, so it means something only when the result is true.
    if (mi == mapWallet.end()) return false;
    fFromMe = mi->second.fFromThisWallet != 0;
    return true;
}

void CWallet::CountRequest(const uint256& hash)
{
    LOCK(cs_wallet);
    std::map<uint256, int>::iterator mi = mapTimesRequested.find(hash);
    // Hashes that TrackRequests never registered are ignored, so peers asking for other items
    // cannot grow the map. A tracked hash asked for twice goes from 0 to 2.
    if (mi != mapTimesRequested.end()) mi->second++;
}

void CWallet::TrackRequests(const uint256& hash)
{
    LOCK(cs_wallet);
    mapTimesRequested[hash] = 0;
}

bool CWallet::LookupTransaction(const uint256& hashTx, CWalletTx& wtxOut) const
{
    LOCK(cs_wallet);
    std::map<uint256, CWalletTx>::const_iterator mi = mapWallet.find(hashTx);
    if (mi == mapWallet.end()) return false;
    // A copy, not a pointer, so the caller can go on using it after cs_wallet is released.
    wtxOut = mi->second;
    return true;
}
