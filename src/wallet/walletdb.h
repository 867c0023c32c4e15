#ifndef SOLVENAR_WALLET_WALLETDB_H
#define SOLVENAR_WALLET_WALLETDB_H

// The wallet file "wallet.dat": one typed operation per record kind over a keyed-record handle.
//
// Keys and values (SERIAL_DISK, CLIENT_VERSION_NUMBER); a key is its type text, then its fields:
//   ("name", address text)            -> label (string)
//   ("tx", transaction hash)          -> CWalletTx
//   ("acentry", account, uint64 n)    -> CAccountEntry
//   ("acc", account)                  -> CAccountRecord
//   ("key", public key)               -> CPrivKey (DER, as a byte vector)
//   ("wkey", public key)              -> CWalletKey (read only; older files)
//   ("mkey", uint32 id)               -> CMasterKey
//   ("ckey", public key)              -> encrypted secret (byte vector)
//   "defaultkey"                      -> public key (byte vector)
//   ("pool", int64 index)             -> CKeyPoolEntry
//   "version"                         -> int32 file version
//   "minversion"                      -> int32 lowest client version that may read the file
//   ("cscript", uint160 script id)    -> redeem script (byte vector)
//   ("setting", name)                 -> the setting's value
//   "bestblock"                       -> CChainLocator

#include "chain/chainlocator.h"
#include "db/db.h"
#include "key/crypter.h"
#include "key/key.h"
#include "script/script.h"
#include "util/lockedmemory.h"
#include "util/uint256.h"
#include "wallet/keypoolentry.h"
#include "wallet/walletrecords.h"
#include "wallet/walletversion.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <string>
#include <utility>
#include <vector>

class CWallet;
class CWalletTx;

// Changes made to the wallet file, counted by every counting write before it touches the file,
// whatever its outcome. The flush thread only looks for a change in the value.
extern std::atomic<unsigned int> nWalletFileUpdates;

// The number of the last accounting entry written or found in the file; the next entry gets the
// number after it. Guarded by the wallet's cs_wallet.
extern uint64_t nLastAccountingEntry;

// A handle on the wallet file, for one operation of one thread. Mode "cr+" when the wallet loads
// its file (creating it with its "version" record), "r+" otherwise. Every operation returns false
// when the handle has no database.
class CWalletDB : public CDB
{
public:
    explicit CWalletDB(const std::string& strFilename, const char* pszMode = "r+")
        : CDB(strFilename.c_str(), pszMode)
    {
        // Every write of the wallet is committed on its own or in a transaction of its caller's:
        // a synced log makes each durable once its call has returned, without a checkpoint each.
        SyncLogAtRelease();
    }

    // Counting operations: each adds one to nWalletFileUpdates first.

    // ("name", address) = label, replacing an existing label.
    bool WriteNameRecord(const std::string& strAddress, const std::string& strName);
    // True also when the address had no record.
    bool EraseNameRecord(const std::string& strAddress);

    // ("tx", hash) = the transaction, replacing an existing one.
    bool WriteTxRecord(const uint256& hash, const CWalletTx& wtx);
    // True also when the hash had no record.
    bool EraseTxRecord(const uint256& hash);

    // ("key", public key) = private key; false when the public key has a record already.
    bool WriteKeyRecord(const CPublicKey& vchPubKey, const CPrivKey& vchPrivKey);
    // ("ckey", public key) = encrypted secret; false, erasing nothing, when the public key has an
    // encrypted record already. With fEraseUnencryptedKey the plain "key" and "wkey" records of the
    // public key are then erased (their outcome is not looked at). Counts one change.
    bool WriteCryptedKeyRecord(const CPublicKey& vchPubKey,
                               const std::vector<unsigned char>& vchCryptedSecret,
                               bool fEraseUnencryptedKey = true);
    // ("mkey", id) = master key, replacing an existing one.
    bool WriteMasterKeyRecord(uint32_t nID, const CMasterKey& kMasterKey);
    // ("cscript", script id) = script bytes; false when the id has a record already.
    bool WriteScriptRecord(const uint160& hash, const CScript& redeemScript);

    bool WriteBestBlockRecord(const CChainLocator& locator);
    bool WriteDefaultKeyRecord(const CPublicKey& vchPubKey);

    // ("pool", index) = entry, replacing an existing one. The wallet reads it back with
    // Read(std::make_pair(std::string("pool"), nPool), entry).
    bool WritePoolRecord(int64_t nPool, const CKeyPoolEntry& keypool);
    bool ErasePoolRecord(int64_t nPool);

    // ("setting", name) = value, replacing an existing one. Read back with
    // Read(std::make_pair(std::string("setting"), strSetting), value).
    template <typename T> bool WriteSettingRecord(const std::string& strSetting, const T& value)
    {
        ++nWalletFileUpdates;
        return Write(std::make_pair(std::string("setting"), strSetting), value);
    }
    bool EraseSettingRecord(const std::string& strSetting);

    // Operations that do not count.

    bool WriteMinVersionRecord(int nVersion);

    bool WriteAccountRecord(const std::string& strAccount, const CAccountRecord& account);
    // Empties the record's key first; false when the account has no record.
    bool ReadAccountRecord(const std::string& strAccount, CAccountRecord& account);

    // Writes the entry under ("acentry", its account, the next entry number). The number is used up
    // even when the write fails. The caller holds cs_wallet.
    bool WriteAccountingEntryRecord(const CAccountEntry& acentry);
    // Appends the entries of the account ("*": of every account) in key order: for one account by
    // the little-endian bytes of the entry number; across accounts by account, shorter names first.
    // Throws std::runtime_error when no cursor can be had or the scan fails.
    void ListAccountCreditDebit(const std::string& strAccount, std::list<CAccountEntry>& entries);
    // The sum of the amounts of the account's entries (0 for none). Throws as the listing does, and
    // "CWalletDB::SumAccountCreditDebit() : value out of range" when the sum lies outside
    // -MAX_MONEY to MAX_MONEY.
    int64_t SumAccountCreditDebit(const std::string& strAccount);

    // Reads every record of the file into the wallet, once, at start-up: the address book,
    // transactions (converting those of the old layouts and writing them back), keys, master keys,
    // encrypted keys, scripts, the default key and the key-pool indexes, and raises
    // nLastAccountingEntry to the highest entry number found. Takes cs_wallet for the record pass
    // only. The result says why a load failed (WalletLoadResult); the wallet then keeps what was
    // read before the failing record. A conversion or "version" write that the file refuses is
    // LOAD_CORRUPT too. A key or value that ends early throws the stream's failure, and a key
    // record without a public key the key's error. A transaction record whose content does not
    // hash to its key is loaded as it is and counted in pwallet->nRecordsFailingCheck.
    WalletLoadResult LoadWallet(CWallet* pwallet);
};

#endif // SOLVENAR_WALLET_WALLETDB_H
