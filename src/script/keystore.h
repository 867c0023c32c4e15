#ifndef SOLVENAR_SCRIPT_KEYSTORE_H
#define SOLVENAR_SCRIPT_KEYSTORE_H

// Key stores: which private keys are held (by key id) and which redeem scripts are known (by script
// id). CKeyStore is the interface, CBasicKeyStore keeps both in memory without encryption.

#include "key/key.h"
#include "script/script.h"
#include "script/standard.h"
#include "util/lockedmemory.h"
#include "util/sync.h"

#include <map>
#include <set>

// The interface every key store offers. Users reach the operations through the virtual table, so
// that a derived store (the encrypting store, the wallet) sees every call.
class CKeyStore
{
public:
    // Guards every map of this store and of the stores derived from it.
    mutable CRecursiveMutex cs_KeyStore;

    virtual ~CKeyStore() {}

    // Adds a full key (throws key_error for a public-only key).
    virtual bool AddKey(const CKey& key) = 0;
    virtual bool HasKey(const CKeyID& address) const = 0;
    virtual bool LookupKey(const CKeyID& address, CKey& keyOut) const = 0;
    // Replaces the set's contents by the ids of all keys held.
    virtual void ListKeyIDs(std::set<CKeyID>& setAddress) const = 0;
    // The public key of a held key, in the form its compressed flag gives.
    virtual bool LookupPubKey(const CKeyID& address, CPublicKey& vchPubKeyOut) const;
    virtual bool AddCScript(const CScript& redeemScript) = 0;
    virtual bool HasCScript(const CScriptID& hash) const = 0;
    virtual bool LookupCScript(const CScriptID& hash, CScript& redeemScriptOut) const = 0;
    // The 32-byte secret and compressed flag of a held key.
    virtual bool LookupSecret(const CKeyID& address, CKeySecret& vchSecret, bool& fCompressed) const;
};

// Keys and scripts in memory, unencrypted. Secrets live in locked memory and are wiped when their
// entries go.
class CBasicKeyStore : public CKeyStore
{
public:
    bool AddKey(const CKey& key) override;
    // Adds a key by the parts a wallet file keeps: its public key (whose id it is held under), its
    // secret and its compressed flag. Whether the secret gives that public key is not checked here
    // (it costs a point multiplication, and a wallet of many keys would pay it for every key at
    // every start): LookupKey checks it whenever it gives the key out, and refuses a key whose
    // secret does not give the public key it is held under.
    virtual bool AddStoredKey(const CPublicKey& vchPubKey, const CKeySecret& vchSecret, bool fCompressed);
    bool HasKey(const CKeyID& address) const override;
    bool LookupKey(const CKeyID& address, CKey& keyOut) const override;
    void ListKeyIDs(std::set<CKeyID>& setAddress) const override;
    bool AddCScript(const CScript& redeemScript) override;
    bool HasCScript(const CScriptID& hash) const override;
    bool LookupCScript(const CScriptID& hash, CScript& redeemScriptOut) const override;

protected:
    // key id -> (secret, compressed flag)
    LockedKeyMap mapKeys GUARDED_BY(cs_KeyStore);
    // script id -> redeem script
    std::map<CScriptID, CScript> mapScripts GUARDED_BY(cs_KeyStore);
};

#endif // SOLVENAR_SCRIPT_KEYSTORE_H
