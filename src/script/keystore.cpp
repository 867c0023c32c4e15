#include "script/keystore.h"

#include "script/base58.h"
#include "util/log.h"

#include <utility>

bool CKeyStore::LookupPubKey(const CKeyID& address, CPublicKey& vchPubKeyOut) const
{
    CKey key;
    if (!LookupKey(address, key)) return false;
    vchPubKeyOut = key.GetPubKey();
    return true;
}

bool CKeyStore::LookupSecret(const CKeyID& address, CKeySecret& vchSecret, bool& fCompressed) const
{
    CKey key;
    if (!LookupKey(address, key)) return false;
    vchSecret = key.GetSecret(fCompressed);
    return true;
}

bool CBasicKeyStore::AddKey(const CKey& key)
{
    // The key is the caller's own: read it before taking the lock. A public-only key throws here,
    // before anything is stored.
    bool fCompressed = false;
    CKeySecret vchSecret = key.GetSecret(fCompressed);
    const CPublicKey vchPubKey = key.GetPubKey();
    const CKeyID keyID = GetKeyID(vchPubKey);
    {
        LOCK(cs_KeyStore);
        std::pair<CKeySecret, bool>& entry = mapKeys[keyID];
        entry.first = std::move(vchSecret);
        entry.second = fCompressed;
    }
    return true;
}

bool CBasicKeyStore::AddStoredKey(const CPublicKey& vchPubKey, const CKeySecret& vchSecret, bool fCompressed)
{
    const CKeyID keyID = GetKeyID(vchPubKey);
    CKeySecret vchCopy = vchSecret;
    LOCK(cs_KeyStore);
    std::pair<CKeySecret, bool>& entry = mapKeys[keyID];
    entry.first = std::move(vchCopy);
    entry.second = fCompressed;
    return true;
}

bool CBasicKeyStore::HasKey(const CKeyID& address) const
{
    LOCK(cs_KeyStore);
    return mapKeys.count(address) > 0;
}

bool CBasicKeyStore::LookupKey(const CKeyID& address, CKey& keyOut) const
{
    LOCK(cs_KeyStore);
    LockedKeyMap::const_iterator mi = mapKeys.find(address);
    if (mi == mapKeys.end()) return false;
    // Cleared first, so that the key's compression follows the stored flag alone.
    keyOut.Clear();
    // The key is derived from its secret here in any case, so the check that it is the key of its
    // id costs only a hash: nothing needs remembering between calls. A damaged key (its secret
    // gives another public key) never signs and its secret is never given out.
    if (!keyOut.SetSecret(mi->second.first, mi->second.second) || GetKeyID(keyOut.GetPubKey()) != address) {
        keyOut.Clear();
        WriteDebugLog("Error: the stored secret of %s does not give its public key; the key is not used\n",
                      CBase58Address(CDestination(CKeyID(address))).ToString().c_str());
        return false;
    }
    return true;
}

void CBasicKeyStore::ListKeyIDs(std::set<CKeyID>& setAddress) const
{
    setAddress.clear();
    LOCK(cs_KeyStore);
    for (const LockedKeyMap::value_type& entry : mapKeys)
        setAddress.insert(CKeyID(entry.first));
}

bool CBasicKeyStore::AddCScript(const CScript& redeemScript)
{
    const CScriptID scriptID = GetScriptID(redeemScript);
    LOCK(cs_KeyStore);
    mapScripts[scriptID] = redeemScript;
    return true;
}

bool CBasicKeyStore::HasCScript(const CScriptID& hash) const
{
    LOCK(cs_KeyStore);
    return mapScripts.count(hash) > 0;
}

bool CBasicKeyStore::LookupCScript(const CScriptID& hash, CScript& redeemScriptOut) const
{
    LOCK(cs_KeyStore);
    std::map<CScriptID, CScript>::const_iterator mi = mapScripts.find(hash);
    if (mi == mapScripts.end()) return false;
    redeemScriptOut = mi->second;
    return true;
}
