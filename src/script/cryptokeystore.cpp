#include "script/cryptokeystore.h"

#include "crypto/hash.h"
#include "key/crypter.h"
#include "script/base58.h"
#include "util/log.h"

namespace {
// The IV source of a key secret: the double SHA-256 of the key's public key.
uint256 KeySecretIVSource(const CPublicKey& vchPubKey)
{
    return DoubleSha256(vchPubKey.begin(), vchPubKey.end());
}
} // namespace

bool CCryptoKeyStore::MarkCrypted()
{
    LOCK(cs_KeyStore);
    if (fUseCrypto) return true;
    if (!mapKeys.empty()) return false;
    fUseCrypto = true;
    return true;
}

bool CCryptoKeyStore::Lock()
{
    if (!MarkCrypted()) return false;
    {
        LOCK(cs_KeyStore);
        // Give the block up at once, so that it is wiped now rather than at the next unlock.
        CSecureBytes().swap(vMasterKey);
    }
    NotifyKeyStoreStatusChanged(this);
    return true;
}

bool CCryptoKeyStore::Unlock(const CSecureBytes& vMasterKeyIn)
{
    {
        LOCK(cs_KeyStore);
        if (!MarkCrypted()) return false;

        // One key tells whether the material is the right one: the first, whose secret must
        // decrypt to the private key of its public key.
        if (!mapCryptedKeys.empty()) {
            const CPublicKey& vchPubKey = mapCryptedKeys.begin()->second.first;
            const std::vector<unsigned char>& vchCryptedSecret = mapCryptedKeys.begin()->second.second;
            CKeySecret vchSecret;
            if (!DecryptKeySecret(vMasterKeyIn, vchCryptedSecret, KeySecretIVSource(vchPubKey), vchSecret))
                return false;
            if (vchSecret.size() != 32) return false;
            CKey key;
            key.SetPubKey(vchPubKey);
            key.SetSecret(vchSecret, false);
            if (key.GetPubKey() != vchPubKey) return false;
        }
        vMasterKey = vMasterKeyIn;
    }
    NotifyKeyStoreStatusChanged(this);
    return true;
}

bool CCryptoKeyStore::EncryptAllKeys(const CSecureBytes& vMasterKeyIn)
{
    LOCK(cs_KeyStore);
    if (!mapCryptedKeys.empty() || IsEncrypted()) return false;

    // Every key is encrypted before the store changes, so that a failure leaves it plain.
    std::vector<std::pair<CPublicKey, std::vector<unsigned char>>> vEncrypted;
    vEncrypted.reserve(mapKeys.size());
    for (const LockedKeyMap::value_type& entry : mapKeys) {
        CKey key;
        key.SetSecret(entry.second.first, entry.second.second);
        const CPublicKey vchPubKey = key.GetPubKey();
        // A key whose secret does not give the public key of its id (a damaged record, loaded
        // unchecked) would be stored under another id: the store stays plain instead.
        if (GetKeyID(vchPubKey) != CKeyID(entry.first)) {
            WriteDebugLog("Error: the stored secret of %s does not give its public key; the keys are not encrypted\n",
                          CBase58Address(CDestination(CKeyID(entry.first))).ToString().c_str());
            return false;
        }
        std::vector<unsigned char> vchCryptedSecret;
        if (!EncryptKeySecret(vMasterKeyIn, entry.second.first, KeySecretIVSource(vchPubKey),
                              vchCryptedSecret))
            return false;
        vEncrypted.emplace_back(vchPubKey, std::move(vchCryptedSecret));
    }

    // A derived store may refuse a key (the wallet, when it cannot write the record): the keys
    // added so far are taken back and the store is plain again, so that the call can be retried.
    fUseCrypto = true;
    for (const auto& encrypted : vEncrypted) {
        bool fAdded = false;
        try {
            fAdded = AddCryptedKey(encrypted.first, encrypted.second);
        } catch (...) {
            mapCryptedKeys.clear();
            fUseCrypto = false;
            throw;
        }
        if (!fAdded) {
            mapCryptedKeys.clear();
            fUseCrypto = false;
            return false;
        }
    }
    mapKeys.clear();
    return true;
}

bool CCryptoKeyStore::AddCryptedKey(const CPublicKey& vchPubKey,
                                    const std::vector<unsigned char>& vchCryptedSecret)
{
    LOCK(cs_KeyStore);
    if (!MarkCrypted()) return false;
    const CKeyID keyID = GetKeyID(vchPubKey);
    mapCryptedKeys[keyID] = std::make_pair(vchPubKey, vchCryptedSecret);
    return true;
}

bool CCryptoKeyStore::AddKey(const CKey& key)
{
    LOCK(cs_KeyStore);
    if (!IsEncrypted()) return CBasicKeyStore::AddKey(key);
    if (IsLocked()) return false;

    const CPublicKey vchPubKey = key.GetPubKey();
    bool fCompressed = false;
    const CKeySecret vchSecret = key.GetSecret(fCompressed);
    std::vector<unsigned char> vchCryptedSecret;
    if (!EncryptKeySecret(vMasterKey, vchSecret, KeySecretIVSource(vchPubKey), vchCryptedSecret))
        return false;
    return AddCryptedKey(vchPubKey, vchCryptedSecret);
}

bool CCryptoKeyStore::AddStoredKey(const CPublicKey& vchPubKey, const CKeySecret& vchSecret, bool fCompressed)
{
    LOCK(cs_KeyStore);
    if (!IsEncrypted()) return CBasicKeyStore::AddStoredKey(vchPubKey, vchSecret, fCompressed);
    if (IsLocked()) return false;
    CKey key;
    if (!key.SetSecret(vchSecret, fCompressed) || key.GetPubKey() != vchPubKey) return false;
    return CCryptoKeyStore::AddKey(key);
}

bool CCryptoKeyStore::HasKey(const CKeyID& address) const
{
    LOCK(cs_KeyStore);
    if (!IsEncrypted()) return CBasicKeyStore::HasKey(address);
    return mapCryptedKeys.count(address) > 0;
}

bool CCryptoKeyStore::LookupKey(const CKeyID& address, CKey& keyOut) const
{
    LOCK(cs_KeyStore);
    if (!IsEncrypted()) return CBasicKeyStore::LookupKey(address, keyOut);

    CryptedKeyMap::const_iterator mi = mapCryptedKeys.find(address);
    if (mi == mapCryptedKeys.end()) return false;
    const CPublicKey& vchPubKey = mi->second.first;
    CKeySecret vchSecret;
    if (!DecryptKeySecret(vMasterKey, mi->second.second, KeySecretIVSource(vchPubKey), vchSecret))
        return false;
    if (vchSecret.size() != 32) return false;
    // Cleared first, as the plain store does, so that a reused out key that was compressed does
    // not carry its flag over: the key is compressed exactly when the stored public key is.
    keyOut.Clear();
    keyOut.SetPubKey(vchPubKey);
    keyOut.SetSecret(vchSecret, false);
    return true;
}

void CCryptoKeyStore::ListKeyIDs(std::set<CKeyID>& setAddress) const
{
    LOCK(cs_KeyStore);
    if (!IsEncrypted()) {
        CBasicKeyStore::ListKeyIDs(setAddress);
        return;
    }
    setAddress.clear();
    for (const CryptedKeyMap::value_type& entry : mapCryptedKeys)
        setAddress.insert(entry.first);
}

bool CCryptoKeyStore::LookupPubKey(const CKeyID& address, CPublicKey& vchPubKeyOut) const
{
    LOCK(cs_KeyStore);
    if (!IsEncrypted()) return CKeyStore::LookupPubKey(address, vchPubKeyOut);
    CryptedKeyMap::const_iterator mi = mapCryptedKeys.find(address);
    if (mi == mapCryptedKeys.end()) return false;
    vchPubKeyOut = mi->second.first;
    return true;
}
