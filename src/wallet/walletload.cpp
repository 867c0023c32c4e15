#include "wallet/walletdb.h"

#include "script/base58.h"
#include "util/log.h"
#include "util/sync.h"
#include "wallet/cursorcloser.h"
#include "wallet/wallet.h"
#include "wallet/wallettx.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Older clients left values of this range in the time-received-is-tx-time field of a transaction,
// with the sending account after the record's end: such records are converted on load.
const uint32_t TX_UPGRADE_FIRST = 31404;
const uint32_t TX_UPGRADE_LAST = 31703;
// Files of one early client carry this number for version 300.
const int FILE_VERSION_MISWRITTEN = 10300;

// One record of the file, key and value as they were read at the cursor.
typedef std::pair<CDataStream, CDataStream> CWalletFileRecord;

// Reads every record at the cursor, in key order. The records are taken in one pass and the
// cursor is closed before any of them is handed to the wallet: a handler that writes the file
// through a second handle (the first encrypted key of an old wallet raises its version) would
// otherwise wait forever for the page lock that the positioned cursor holds. Returns 0 or the
// cursor's failure code.
int ReadAllRecords(CDB& db, Dbc* pcursor, std::vector<CWalletFileRecord>& vRecords)
{
    CCursorCloser closer(pcursor);
    while (true) {
        CDataStream ssKey(SERIAL_DISK, CLIENT_VERSION_NUMBER);
        CDataStream ssValue(SERIAL_DISK, CLIENT_VERSION_NUMBER);
        int ret = db.ReadAtCursor(pcursor, ssKey, ssValue, DB_NEXT);
        if (ret == DB_NOTFOUND) return 0;
        if (ret != 0) return ret;
        vRecords.emplace_back(std::move(ssKey), std::move(ssValue));
    }
}

// The outcome of checking one plain key record ("key" or "wkey") against the rules of the load.
struct CPlainKeyCheck
{
    enum Result { GOOD, NO_PUBLIC_KEY, INCONSISTENT, INVALID };
    Result result = INVALID;
    CPublicKey vchPubKey;
    // The key's secret and compressed flag, for a GOOD record.
    CKeySecret vchSecret;
    bool fCompressed = false;
    // A key or value that ended early: thrown again where the record is loaded.
    std::exception_ptr exception;
};

// The private-key structure as the key library writes it for a key on secp256k1 with the curve
// named: SEQUENCE { INTEGER 1, OCTET STRING (32-byte secret), [0] curve OID, [1] BIT STRING (the
// public key) }. Every key this program writes has it, with a 33-byte or a 65-byte public key.
const unsigned char STANDARD_PRIVKEY_HEAD[] = {0x02, 0x01, 0x01, 0x04, 0x20};
const unsigned char STANDARD_PRIVKEY_CURVE[] = {0xa0, 0x07, 0x06, 0x05, 0x2b, 0x81, 0x04, 0x00, 0x0a};

// Reads the secret and the public key bytes out of a private-key structure of exactly the
// standard form, without the key library; false for any other bytes (which the library reads).
bool ReadStandardPrivKey(const CPrivKey& vchPrivKey, CKeySecret& vchSecret, CPublicKey& vchPubKey)
{
    const size_t nSize = vchPrivKey.size();
    if (nSize != 86 && nSize != 118) return false;
    const size_t nPubKey = nSize == 86 ? 33 : 65;
    const unsigned char* p = vchPrivKey.data();
    if (p[0] != 0x30 || p[1] != nSize - 2) return false;
    p += 2;
    if (!std::equal(std::begin(STANDARD_PRIVKEY_HEAD), std::end(STANDARD_PRIVKEY_HEAD), p)) return false;
    p += sizeof(STANDARD_PRIVKEY_HEAD);
    const unsigned char* pSecret = p;
    p += 32;
    if (!std::equal(std::begin(STANDARD_PRIVKEY_CURVE), std::end(STANDARD_PRIVKEY_CURVE), p)) return false;
    p += sizeof(STANDARD_PRIVKEY_CURVE);
    if (p[0] != 0xa1 || p[1] != nPubKey + 3 || p[2] != 0x03 || p[3] != nPubKey + 1 || p[4] != 0x00) return false;
    p += 5;
    // Only the two forms a point is written in; the library reads any other.
    if (nPubKey == 33 ? (p[0] != 0x02 && p[0] != 0x03) : p[0] != 0x04) return false;
    vchSecret.assign(pSecret, pSecret + 32);
    vchPubKey.assign(p, p + nPubKey);
    return true;
}

// Reads the public key and the private key of a plain key record into check and checks that the
// public key the private key's structure carries is the record's. Whether the secret gives that
// public key (a point multiplication: the costly part, which would be paid for every key at every
// start) is left to the key store, which checks it whenever it gives the key out. A structure of
// another form than the standard one is read by the key library and checked in full here. The
// streams are read to their end.
void CheckPlainKeyRecord(CDataStream& ssKey, CDataStream& ssValue, bool fOldForm, CPlainKeyCheck& check)
{
    try {
        ssKey >> check.vchPubKey;
        CPrivKey vchPrivKey;
        if (fOldForm) {
            CWalletKey wkey;
            ssValue >> wkey;
            vchPrivKey = wkey.vchPrivKey;
        } else {
            ssValue >> vchPrivKey;
        }
        CPublicKey vchCarried;
        if (ReadStandardPrivKey(vchPrivKey, check.vchSecret, vchCarried) && IsValidSecret(check.vchSecret)) {
            check.fCompressed = check.vchPubKey.size() == 33;
            check.result = vchCarried == check.vchPubKey ? CPlainKeyCheck::GOOD : CPlainKeyCheck::INCONSISTENT;
            return;
        }
        CKey key;
        key.SetPubKey(check.vchPubKey);
        key.SetPrivKey(vchPrivKey);
        // A secret that is a multiple of the order (once taken by importprivkey) has no public
        // point: asked for one, the key library would throw.
        check.vchSecret = key.GetSecret(check.fCompressed);
        if (!IsValidSecret(check.vchSecret)) {
            check.result = CPlainKeyCheck::NO_PUBLIC_KEY;
            return;
        }
        if (key.GetPubKey() != check.vchPubKey)
            check.result = CPlainKeyCheck::INCONSISTENT;
        else if (!key.IsValid())
            check.result = CPlainKeyCheck::INVALID;
        else
            check.result = CPlainKeyCheck::GOOD;
    } catch (...) {
        check.exception = std::current_exception();
    }
}

// Below this many plain keys the checks run on the loading thread alone.
const size_t PARALLEL_KEY_CHECK_MIN = 64;

// Checks every plain key record of the file ahead of the record pass, spread over the cores; the
// check of record i goes into vChecked[i] (left empty for the other records and when there are
// too few keys to share out). The type text is read from a copy of the key stream, so the records
// stay as they were for the pass.
void CheckPlainKeyRecords(const std::vector<CWalletFileRecord>& vRecords,
                          std::vector<std::optional<CPlainKeyCheck>>& vChecked)
{
    struct CJob
    {
        size_t nRecord;
        bool fOldForm;
    };
    std::vector<CJob> vJobs;
    for (size_t n = 0; n < vRecords.size(); n++) {
        std::string strType;
        try {
            CDataStream ssType(vRecords[n].first);
            ssType >> strType;
        } catch (const std::exception&) {
            continue; // the pass meets the same failure in its own order
        }
        if (strType == "key" || strType == "wkey") vJobs.push_back(CJob{n, strType == "wkey"});
    }
    vChecked.clear();
    vChecked.resize(vRecords.size());
    if (vJobs.size() < PARALLEL_KEY_CHECK_MIN) return;

    // Each check is made in its place by the thread that takes it; nothing is copied after.
    std::atomic<size_t> nNext{0};
    auto work = [&] {
        for (size_t i = nNext++; i < vJobs.size(); i = nNext++) {
            const CJob& job = vJobs[i];
            CDataStream ssKey(vRecords[job.nRecord].first);
            std::string strType;
            ssKey >> strType;
            CDataStream ssValue(vRecords[job.nRecord].second);
            CheckPlainKeyRecord(ssKey, ssValue, job.fOldForm, vChecked[job.nRecord].emplace());
        }
    };
    const size_t nThreads =
        std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), vJobs.size() / (PARALLEL_KEY_CHECK_MIN / 2));
    std::vector<std::thread> vThreads;
    try {
        for (size_t i = 1; i < nThreads; i++)
            vThreads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer helpers than asked for: the loading thread does the rest.
    }
    work();
    for (std::thread& thread : vThreads)
        thread.join();
}

// Hands the records of one file to the wallet, one record at a time, by type. The caller holds
// the wallet's cs_wallet.
class CWalletRecordReader
{
public:
    explicit CWalletRecordReader(CWallet* pwalletIn) : pwallet(pwalletIn) {}

    // Handles one record; false, with the failure logged, when it fails its check. Records of
    // other types are skipped. pChecked, when set, is the check of a plain key record made ahead
    // of the pass (CheckPlainKeyRecords).
    bool ReadRecord(CDataStream& ssKey, CDataStream& ssValue, CPlainKeyCheck* pChecked = nullptr)
    {
        AssertLockHeld(pwallet->cs_wallet);
        std::string strType;
        ssKey >> strType;
        if (strType == "name") return ReadName(ssKey, ssValue);
        if (strType == "tx") return ReadTx(ssKey, ssValue);
        if (strType == "acentry") return ReadAccountingEntry(ssKey);
        if (strType == "key" || strType == "wkey") return LoadCheckedPlainKey(ssKey, ssValue, strType == "wkey", pChecked);
        if (strType == "mkey") return ReadMasterKey(ssKey, ssValue);
        if (strType == "ckey") return ReadCryptedKey(ssKey, ssValue);
        if (strType == "defaultkey") {
            ssValue >> pwallet->vchDefaultPubKey;
            return true;
        }
        if (strType == "pool") {
            int64_t nIndex;
            ssKey >> nIndex;
            pwallet->setKeyPool.insert(nIndex);
            return true;
        }
        if (strType == "version") {
            ssValue >> nFileVersion;
            if (nFileVersion == FILE_VERSION_MISWRITTEN) nFileVersion = 300;
            return true;
        }
        if (strType == "cscript") return ReadScript(ssKey, ssValue);
        return true;
    }

    int nFileVersion = 0;
    bool fIsEncrypted = false;
    // Records loaded although they failed their check.
    int nFailingCheck = 0;
    // Transactions converted in memory, to be written back, in the order met.
    std::vector<uint256> vWalletUpgrade;

private:
    CWallet* const pwallet;

    bool ReadName(CDataStream& ssKey, CDataStream& ssValue) EXCLUSIVE_LOCKS_REQUIRED(pwallet->cs_wallet)
    {
        std::string strAddress;
        ssKey >> strAddress;
        // A text that does not decode, or an address of the other network, gives no destination.
        ssValue >> pwallet->mapAddressBook[CBase58Address(strAddress).GetDestination()];
        return true;
    }

    bool ReadTx(CDataStream& ssKey, CDataStream& ssValue) EXCLUSIVE_LOCKS_REQUIRED(pwallet->cs_wallet)
    {
        uint256 hash;
        ssKey >> hash;
        CWalletTx& wtx = pwallet->mapWallet[hash];
        ssValue >> wtx;
        wtx.AttachToWallet(pwallet);
        if (wtx.GetHash() != hash) {
            WriteDebugLog("Error in wallet.dat, hash mismatch\n");
            nFailingCheck++;
        }

        if (wtx.fTimeFromCreation >= TX_UPGRADE_FIRST && wtx.fTimeFromCreation <= TX_UPGRADE_LAST) {
            if (ssValue.empty()) {
                WriteDebugLog("LoadWallet() repairing tx ver=%d %s\n", (int)wtx.fTimeFromCreation,
                              hash.ToHex().c_str());
                wtx.fTimeFromCreation = 0;
            } else {
                char fTmp;
                char fUnused;
                ssValue >> fTmp >> fUnused >> wtx.strSendingAccount;
                WriteDebugLog("LoadWallet() upgrading tx ver=%d %d '%s' %s\n", (int)wtx.fTimeFromCreation,
                              (int)(signed char)fTmp, wtx.strSendingAccount.c_str(), hash.ToHex().c_str());
                wtx.fTimeFromCreation = (uint32_t)(int32_t)(signed char)fTmp;
            }
            vWalletUpgrade.push_back(hash);
        }
        return true;
    }

    bool ReadAccountingEntry(CDataStream& ssKey)
    {
        std::string strAccount;
        uint64_t nNumber;
        ssKey >> strAccount >> nNumber;
        if (nNumber > nLastAccountingEntry) nLastAccountingEntry = nNumber;
        return true;
    }

    // Loads a plain key record whose check ran before the pass (pChecked); a record that was not
    // checked then is checked here.
    bool LoadCheckedPlainKey(CDataStream& ssKey, CDataStream& ssValue, bool fOldForm, CPlainKeyCheck* pChecked)
    {
        std::optional<CPlainKeyCheck> checkHere;
        if (pChecked == nullptr) {
            pChecked = &checkHere.emplace();
            CheckPlainKeyRecord(ssKey, ssValue, fOldForm, *pChecked);
        }
        const CPlainKeyCheck& check = *pChecked;
        if (check.exception) std::rethrow_exception(check.exception);
        switch (check.result) {
        case CPlainKeyCheck::NO_PUBLIC_KEY:
            // Such a key cannot sign; refusing the file for it would lock the user out of the rest.
            WriteDebugLog("Warning: skipping the key record of %s: its secret gives no public key\n",
                          CBase58Address(CDestination(GetKeyID(check.vchPubKey))).ToString().c_str());
            return true;
        case CPlainKeyCheck::INCONSISTENT:
            WriteDebugLog(fOldForm ? "Error reading wallet database: CWalletKey pubkey inconsistency\n"
                                   : "Error reading wallet database: CPrivKey pubkey inconsistency\n");
            return false;
        case CPlainKeyCheck::INVALID:
            WriteDebugLog(fOldForm ? "Error reading wallet database: invalid CWalletKey\n"
                                   : "Error reading wallet database: invalid CPrivKey\n");
            return false;
        case CPlainKeyCheck::GOOD:
            break;
        }
        if (!pwallet->LoadKey(check.vchPubKey, check.vchSecret, check.fCompressed)) {
            WriteDebugLog("Error reading wallet database: LoadKey failed\n");
            return false;
        }
        return true;
    }

    bool ReadMasterKey(CDataStream& ssKey, CDataStream& ssValue) EXCLUSIVE_LOCKS_REQUIRED(pwallet->cs_wallet)
    {
        uint32_t nID;
        ssKey >> nID;
        CMasterKey kMasterKey;
        ssValue >> kMasterKey;
        if (pwallet->mapMasterKeyRecords.count(nID) != 0) {
            WriteDebugLog("Error reading wallet database: duplicate CMasterKey id %u\n", nID);
            return false;
        }
        pwallet->mapMasterKeyRecords[nID] = kMasterKey;
        if (pwallet->nHighestMasterKeyId < nID) pwallet->nHighestMasterKeyId = nID;
        return true;
    }

    bool ReadCryptedKey(CDataStream& ssKey, CDataStream& ssValue)
    {
        CPublicKey vchPubKey;
        ssKey >> vchPubKey;
        std::vector<unsigned char> vchCryptedSecret;
        ssValue >> vchCryptedSecret;
        if (!pwallet->LoadCryptedKey(vchPubKey, vchCryptedSecret)) {
            WriteDebugLog("Error reading wallet database: LoadCryptedKey failed\n");
            return false;
        }
        fIsEncrypted = true;
        return true;
    }

    bool ReadScript(CDataStream& ssKey, CDataStream& ssValue)
    {
        uint160 hash;
        ssKey >> hash;
        CScript script;
        ssValue >> static_cast<std::vector<unsigned char>&>(script);
        if (!pwallet->LoadCScript(script)) {
            WriteDebugLog("Error reading wallet database: LoadCScript failed\n");
            return false;
        }
        return true;
    }
};

} // namespace

WalletLoadResult CWalletDB::LoadWallet(CWallet* pwallet)
{
    CWalletRecordReader reader(pwallet);

    {
        LOCK(pwallet->cs_wallet);
        pwallet->vchDefaultPubKey.clear();

        int nMinVersion = 0;
        if (Read(std::string("minversion"), nMinVersion)) {
            if (nMinVersion > CLIENT_VERSION_NUMBER) return LOAD_TOO_NEW;
            pwallet->nCurrentVersion = nMinVersion;
            if (pwallet->nMaxAllowedVersion < nMinVersion) pwallet->nMaxAllowedVersion = nMinVersion;
        }

        Dbc* pcursor = GetCursor();
        if (!pcursor) {
            WriteDebugLog("Error getting wallet database cursor\n");
            return LOAD_CORRUPT;
        }
        std::vector<CWalletFileRecord> vRecords;
        if (ReadAllRecords(*this, pcursor, vRecords) != 0) {
            WriteDebugLog("Error reading next record from wallet database\n");
            return LOAD_CORRUPT;
        }

        // Key order puts every plain key ("key") before every encrypted one ("ckey"), and the old
        // plain form ("wkey") after both.
        std::vector<std::optional<CPlainKeyCheck>> vChecked;
        CheckPlainKeyRecords(vRecords, vChecked);
        for (size_t n = 0; n < vRecords.size(); n++) {
            CPlainKeyCheck* pChecked = vChecked[n] ? &*vChecked[n] : nullptr;
            if (!reader.ReadRecord(vRecords[n].first, vRecords[n].second, pChecked)) return LOAD_CORRUPT;
        }
        pwallet->nRecordsFailingCheck = reader.nFailingCheck;
    }
    if (reader.nFailingCheck > 0)
        WriteDebugLog("Warning: %d records of wallet.dat failed their check\n", reader.nFailingCheck);

    for (const uint256& hash : reader.vWalletUpgrade) {
        CWalletTx wtx;
        {
            LOCK(pwallet->cs_wallet);
            wtx = pwallet->mapWallet[hash];
        }
        // A conversion that does not reach the file would be redone, against a file that no
        // longer takes writes, at every start: report it instead.
        if (!WriteTxRecord(hash, wtx)) {
            WriteDebugLog("Error writing wallet database: upgraded tx %s\n", hash.ToHex().c_str());
            return LOAD_CORRUPT;
        }
    }

    WriteDebugLog("nFileVersion = %d\n", reader.nFileVersion);

    if (reader.fIsEncrypted && (reader.nFileVersion == 40000 || reader.nFileVersion == 50000))
        return LOAD_NEEDS_REWRITE;

    if (reader.nFileVersion < CLIENT_VERSION_NUMBER && !WriteVersion(CLIENT_VERSION_NUMBER)) {
        WriteDebugLog("Error writing wallet database: version\n");
        return LOAD_CORRUPT;
    }

    return LOAD_OK;
}
