/*
 * Maps the wallet's records to database keys: a text tag, followed by an address, hash, number or
 * other identifier where a kind has several records. The methods that write and erase a kind must
 * build its key alike, or the erasure misses the record. Most changes also raise
 * nWalletFileUpdates; those of the minimum version and of accounts do not.
 */
#include "wallet/walletdb.h"

#include "wallet/wallettx.h"

#include <string>
#include <utility>

// Raised before the database is called, so it counts attempts, failed ones included.
std::atomic<unsigned int> nWalletFileUpdates{0};

bool CWalletDB::WriteNameRecord(const std::string& strAddress, const std::string& strName)
{
    ++nWalletFileUpdates;
    // The tag is made a std::string because a bare literal would put a char pointer into the pair
    // instead of text.
    return Write(std::make_pair(std::string("name"), strAddress), strName);
}

bool CWalletDB::EraseNameRecord(const std::string& strAddress)
{
    ++nWalletFileUpdates;
    return Erase(std::make_pair(std::string("name"), strAddress));
}

bool CWalletDB::WriteTxRecord(const uint256& hash, const CWalletTx& wtx)
{
    ++nWalletFileUpdates;
    return Write(std::make_pair(std::string("tx"), hash), wtx);
}

bool CWalletDB::EraseTxRecord(const uint256& hash)
{
    ++nWalletFileUpdates;
    return Erase(std::make_pair(std::string("tx"), hash));
}

bool CWalletDB::WriteKeyRecord(const CPublicKey& vchPubKey, const CPrivKey& vchPrivKey)
{
    ++nWalletFileUpdates;
    // Plain keys, encrypted keys and scripts pass false here, while the other records leave this
    // argument of Write at its default.
    return Write(std::make_pair(std::string("key"), vchPubKey), vchPrivKey, false);
}

bool CWalletDB::WriteCryptedKeyRecord(const CPublicKey& vchPubKey,
                                      const std::vector<unsigned char>& vchCryptedSecret,
                                      bool fEraseUnencryptedKey)
{
    ++nWalletFileUpdates;
    // The encrypted key must be written before the plain records go: if this write fails, the
    // early return leaves them in place and the key is not lost.
    if (!Write(std::make_pair(std::string("ckey"), vchPubKey), vchCryptedSecret, false)) return false;
    if (fEraseUnencryptedKey) {
        Erase(std::make_pair(std::string("key"), vchPubKey));
        Erase(std::make_pair(std::string("wkey"), vchPubKey));
    }
    return true;
}

bool CWalletDB::WriteMasterKeyRecord(uint32_t nID, const CMasterKey& kMasterKey)
{
    ++nWalletFileUpdates;
    return Write(std::make_pair(std::string("mkey"), nID), kMasterKey);
}

bool CWalletDB::WriteScriptRecord(const uint160& hash, const CScript& redeemScript)
{
    ++nWalletFileUpdates;
    // The cast makes Write take the script as a plain byte vector instead of as a CScript.
    return Write(std::make_pair(std::string("cscript"), hash),
                 static_cast<const std::vector<unsigned char>&>(redeemScript), false);
}

bool CWalletDB::WriteBestBlockRecord(const CChainLocator& locator)
{
    ++nWalletFileUpdates;
    return Write(std::string("bestblock"), locator);
}

bool CWalletDB::WriteDefaultKeyRecord(const CPublicKey& vchPubKey)
{
    ++nWalletFileUpdates;
    return Write(std::string("defaultkey"), vchPubKey);
}

bool CWalletDB::WritePoolRecord(int64_t nPool, const CKeyPoolEntry& keypool)
{
    ++nWalletFileUpdates;
    // The number goes into the key as an int64_t, and ErasePoolRecord must use the same type to
    // name the same record.
    return Write(std::make_pair(std::string("pool"), nPool), keypool);
}

bool CWalletDB::ErasePoolRecord(int64_t nPool)
{
    ++nWalletFileUpdates;
    return Erase(std::make_pair(std::string("pool"), nPool));
}

bool CWalletDB::EraseSettingRecord(const std::string& strSetting)
{
    ++nWalletFileUpdates;
    return Erase(std::make_pair(std::string("setting"), strSetting));
}

bool CWalletDB::WriteMinVersionRecord(int nVersion)
{
    // The cast fixes the stored width at 32 bits, whatever the size of int.
    return Write(std::string("minversion"), (int32_t)nVersion);
}

bool CWalletDB::WriteAccountRecord(const std::string& strAccount, const CAccountRecord& account)
{
    return Write(std::make_pair(std::string("acc"), strAccount), account);
}

bool CWalletDB::ReadAccountRecord(const std::string& strAccount, CAccountRecord& account)
{
    // Cleared first, so that a missing record does not leave the caller with what the object held
    // before.
    account.SetNull();
    if (Read(std::make_pair(std::string("acc"), strAccount), account)) return true;
    // A value that failed to decode may have filled part of the record.
    account.SetNull();
    return false;
}
